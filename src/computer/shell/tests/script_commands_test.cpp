#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "computer/shell/tests/shell_fixture.hpp"

namespace zl::shell {
namespace {

using testing::failed;
using testing::Outcome;
using testing::plain;

void put_script(computer::Computer& m, const std::string& path, std::string_view text) {
  ASSERT_TRUE(m.vfs.put_file(path, computer::Bytes(text.begin(), text.end()), "alice", 0));
  ASSERT_TRUE(m.vfs.set_mode(path, 0755, "alice"));
}

// --- sudo ------------------------------------------------------------------

TEST(Sudo, RunsOneCommandAsAnotherUser) {
  testing::Shell sh;
  EXPECT_EQ(sh.dispatch({"sudo", "whoami"}), plain("root\n"));
  EXPECT_EQ(sh.dispatch({"sudo", "-n", "-E", "-u", "bob", "--", "whoami"}), plain("bob\n"));
  EXPECT_EQ(sh.dispatch({"sudo", "--user", "alice", "whoami"}), plain("alice\n"));
  EXPECT_EQ(sh.machine.user, "alice");
  // Other changes of the nested command stay.
  EXPECT_EQ(sh.dispatch({"sudo", "cd", "/tmp"}), plain(""));
  EXPECT_EQ(sh.machine.cwd, "/tmp");
}

TEST(Sudo, FilesItWritesBelongToTheTargetUser) {
  testing::Shell sh;
  protocol::HttpResponse page;
  page.body = {'o', 'k'};
  sh.host.pages["http://site.test/"] = page;
  ASSERT_TRUE(sh.machine.vfs.put_dir_all("/root", "root", 0));
  EXPECT_EQ(sh.dispatch({"curl", "-o", "/root/x", "http://site.test/"}).code, 1u);
  EXPECT_EQ(sh.dispatch({"sudo", "curl", "-o", "/root/x", "http://site.test/"}), plain(""));
  EXPECT_EQ(sh.file("/root/x"), "ok");
  EXPECT_EQ(sh.machine.vfs.metadata("/root/x", false)->owner, "root");
  EXPECT_EQ(sh.machine.user, "alice");
}

TEST(Sudo, OptionsAndRefusals) {
  testing::Shell sh;
  EXPECT_EQ(sh.dispatch({"sudo", "-v", "kill", "1"}), plain(""));
  EXPECT_EQ(sh.dispatch({"sudo", "--reset-timestamp", "curl", "x"}), plain(""));
  EXPECT_TRUE(sh.host.sent.empty());
  EXPECT_EQ(sh.dispatch({"sudo"}), failed(2, "sudo: missing command"));
  EXPECT_EQ(sh.dispatch({"sudo", "-n", "--"}), failed(2, "sudo: missing command"));
  EXPECT_EQ(sh.dispatch({"sudo", "-u"}), failed(2, "sudo: option `-u` requires a user"));
  EXPECT_EQ(sh.dispatch({"sudo", "-i", "ls"}), failed(2, "sudo: unsupported option `-i`"));
  EXPECT_EQ(sh.dispatch({"sudo", "--user=bob", "ls"}),
            failed(2, "sudo: unsupported option `--user=bob`"));
  // Only the dispatcher's names: the executor's own words are not found.
  EXPECT_EQ(sh.dispatch({"sudo", "read", "x"}), failed(127, "command not found: read"));
  EXPECT_EQ(sh.machine.user, "alice");
}

TEST(Sudo, NestingIsBounded) {
  testing::Shell sh;
  std::vector<std::string> args(33, "sudo");
  args.push_back("whoami");
  EXPECT_EQ(sh.dispatch(args), plain("root\n"));
  args.insert(args.begin(), "sudo");
  EXPECT_EQ(sh.dispatch(args), failed(1, "sudo: execution nesting exceeds 32"));
  EXPECT_EQ(sh.machine.user, "alice");
}

// --- bash and sh -------------------------------------------------------------

TEST(NestedShell, PositionalParameters) {
  testing::Shell sh;
  EXPECT_EQ(sh.dispatch({"bash", "-c", "echo $0 $1 $#", "a", "b"}), plain("a b 1\n"));
  EXPECT_EQ(sh.dispatch({"sh", "-c", "echo $#"}), plain("0\n"));
  // Only the names given are set; higher ones of an enclosing script show through.
  sh.machine.env["3"] = "outer";
  EXPECT_EQ(sh.dispatch({"sh", "-c", "echo $0 $3", "n"}), plain("n outer\n"));
  EXPECT_EQ(sh.machine.env.at("3"), "outer");
  EXPECT_FALSE(sh.machine.env.contains("0"));
  EXPECT_FALSE(sh.machine.env.contains("#"));

  put_script(sh.machine, "/home/alice/s", "#!/bin/bash\necho $0 $1 $2 $#\n");
  EXPECT_EQ(sh.dispatch({"./s", "a", "b"}), plain("./s a b 2\n"));
  EXPECT_EQ(sh.dispatch({"bash", "s", "x"}), plain("s x 1\n"));
}

TEST(NestedShell, ActsAsASubshell) {
  testing::Shell sh;
  EXPECT_EQ(sh.dispatch({"bash", "-c", "cd /tmp; export X=1; echo made > /tmp/f"}), plain(""));
  EXPECT_EQ(sh.machine.cwd, "/home/alice");
  EXPECT_FALSE(sh.machine.env.contains("X"));
  EXPECT_EQ(sh.file("/tmp/f"), "made\n");
}

TEST(NestedShell, StandardInputReachesTheScript) {
  testing::Shell sh;
  const ExecResult r = sh.run("echo hi | bash -c cat");
  EXPECT_EQ(r.stdout, "hi\n");
  EXPECT_EQ(r.stderr, "");
}

TEST(NestedShell, FailuresPassThroughUnprefixed) {
  testing::Shell sh;
  put_script(sh.machine, "/home/alice/bad", "#!/bin/sh\necho out\nnosuch\n");
  EXPECT_EQ(sh.dispatch({"./bad"}),
            (Outcome{127, "out\n", "nosuch: command not found: nosuch\n", false, true, {}}));
  const ExecResult r = sh.run("./bad");
  EXPECT_EQ(r.stderr, "nosuch: command not found: nosuch\n");
  EXPECT_EQ(r.exit_code, 127);

  EXPECT_EQ(sh.dispatch({"bash"}), failed(1, "missing operand"));
  EXPECT_EQ(sh.dispatch({"sh", "-c"}), failed(1, "missing operand"));
  EXPECT_EQ(sh.dispatch({"bash", "-x", "bad"}), failed(1, "not found: -x"));
  ASSERT_TRUE(sh.machine.vfs.put_file("/home/alice/bin", {0x65, 0xff}, "alice", 0));
  EXPECT_EQ(sh.dispatch({"sh", "bin"}), failed(1, "script is not UTF-8"));
  // The runner bounds the nesting: a script that runs itself stops there.
  put_script(sh.machine, "/home/alice/loop", "#!/bin/sh\n./loop\n");
  const ExecResult deep = sh.run("./loop");
  EXPECT_EQ(deep.exit_code, 2);
  EXPECT_EQ(deep.stderr, "shell: execution nesting exceeds 32\n");
}

}  // namespace
}  // namespace zl::shell
