// Redirections of simple commands and the routing of output to streams
// and files.

#include <gtest/gtest.h>

#include <string>

#include "computer/shell/execute.hpp"
#include "computer/shell/tests/shell_fixture.hpp"

namespace zl::shell {
namespace {

using testing::Shell;

Shell with_file() {
  Shell sh;
  sh.machine.vfs.write_file("/tmp/a", computer::Bytes{'a', '\n'}, "alice", 0).value();
  return sh;
}

TEST(Redirect, StreamsAndFiles) {
  struct Case {
    const char* line;
    const char* file;  // content of /tmp/f afterwards, "<missing>" when none
    const char* stdout;
    const char* stderr;
  };
  // f writes "o" to stdout and "e" to stderr.
  const Case cases[] = {
      {"echo a > /tmp/f b", "a b\n", "", ""},
      {"f > /tmp/f 2>&1", "o\ne\n", "", ""},
      {"f &> /tmp/f", "o\ne\n", "", ""},
      {"f > /tmp/f 2> /tmp/f", "o\ne\n", "", ""},
      // Order matters: stderr goes where stdout went before stdout moved.
      {"f 2>&1 > /tmp/f", "o\n", "e\n", ""},
      {"f 1>&2", "<missing>", "", "o\ne\n"},
      {"f 2>&1 1>&2", "<missing>", "o\ne\n", ""},
      {"f 2> /tmp/f", "e\n", "o\n", ""},
      // Two modes are two writes, stdout's first.
      {"f > /tmp/f 2>> /tmp/f", "o\ne\n", "", ""},
      {"f >> /tmp/f 2> /tmp/f", "e\n", "", ""},
      {"echo a > /dev/null", "<missing>", "", ""},
      {"f 2> /dev/null", "<missing>", "o\n", ""},
      {"true > /tmp/f", "", "", ""},
      {"> /tmp/f", "", "", ""},
      {"X=1 > /tmp/f; echo $X", "", "1\n", ""},
      {"echo a >> /tmp/f; echo b >> /tmp/f", "a\nb\n", "", ""},
      {"cat < /tmp/a > /tmp/f", "a\n", "", ""},
      {"cat <<END > /tmp/f\nhi $((1+1))\nEND\n", "hi 2\n", "", ""},
      {"cat <<'END' > /tmp/f\nhi $((1+1))\nEND\n", "hi $((1+1))\n", "", ""},
      {"echo a | cat < /tmp/a", "<missing>", "a\n", ""},  // a file replaces the pipe
  };
  for (const Case& c : cases) {
    Shell sh = with_file();
    const ExecResult r = sh.run("f() { echo o; echo e 1>&2; }; " + std::string(c.line));
    EXPECT_EQ(sh.file("/tmp/f"), c.file) << c.line;
    EXPECT_EQ(r.stdout, c.stdout) << c.line;
    EXPECT_EQ(r.stderr, c.stderr) << c.line;
  }
}

TEST(Redirect, FailuresSkipTheCommand) {
  struct Case {
    const char* line;
    const char* stderr;
    int32_t status;
  };
  const Case cases[] = {
      {"echo a > /tmp/f >", "shell: missing redirection target\n", 2},
      {"echo a > /tmp/f > $((1/0))", "shell: invalid target\n", 2},
      {"echo a > /tmp/f; echo b > /tmp/f < /tmp/missing", "not found: missing", 1},
      {"echo $((1/0)) > /tmp/f", "arithmetic overflow or division by zero", 1},
  };
  for (const Case& c : cases) {
    Shell sh;
    const ExecResult r = sh.run(std::string(c.line) + "; echo $?");
    EXPECT_EQ(r.stderr, c.stderr) << c.line;
    EXPECT_EQ(r.stdout, std::to_string(c.status) + "\n") << c.line;
    // Nothing after the first redirection of the failing command was written.
    EXPECT_TRUE(sh.file("/tmp/f") == "<missing>" || sh.file("/tmp/f") == "a\n") << c.line;
  }
}

TEST(Redirect, AFailedWriteLosesTheOutputAndFails) {
  Shell sh;
  const ExecResult r = sh.run("echo a > /f; echo $?; echo b >> /etc; echo $?");
  EXPECT_EQ(r.stdout, "1\n1\n");
  EXPECT_EQ(r.stderr, "permission denied: /\nis a directory: /etc\n");
}

TEST(Redirect, WriteRoutingMergesOneFileOnce) {
  Shell sh;
  ExecResult result;
  result.stdout = "out\n";
  result.stderr = "err\n";
  RedirectTargets targets;
  targets.stdout = RedirectTarget{RedirectTarget::File{"/tmp/x", false}};
  targets.stderr = RedirectTarget{RedirectTarget::File{"/nope/y", true}};
  write_redirected_output(sh.machine, result, targets, 5);
  EXPECT_EQ(sh.file("/tmp/x"), "out\n");
  EXPECT_EQ(result.stdout, "");
  EXPECT_EQ(result.stderr.substr(0, 11), "not found: ");
  EXPECT_EQ(result.exit_code, 1);

  // Swapped streams.
  result = ExecResult{};
  result.stdout = "o";
  result.stderr = "e";
  targets.stdout = RedirectTarget{RedirectTarget::Stream::Stderr};
  targets.stderr = RedirectTarget{RedirectTarget::Stream::Stdout};
  write_redirected_output(sh.machine, result, targets, 5);
  EXPECT_EQ(result.stdout, "e");
  EXPECT_EQ(result.stderr, "o");
}

}  // namespace
}  // namespace zl::shell
