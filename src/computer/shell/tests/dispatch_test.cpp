#include "computer/shell/dispatch.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/ascii.hpp"
#include "computer/runtimes.hpp"
#include "computer/shell/tests/shell_fixture.hpp"

namespace zl::shell {
namespace {

using testing::failed;
using testing::plain;

void put_file(computer::Computer& m, const std::string& path, std::string_view text,
              uint16_t mode = 0755) {
  ASSERT_TRUE(m.vfs.put_dir_all(computer::parent_path(path), "alice", 0));
  ASSERT_TRUE(m.vfs.put_file(path, computer::Bytes(text.begin(), text.end()), "alice", 0));
  ASSERT_TRUE(m.vfs.set_mode(path, mode, "root"));
}

// Stands in for the Python interpreter: prints its arguments and input.
runtimes::RuntimeOutput echo_python(computer::HostInterface&,
                                    const runtimes::RuntimeInvocation& invocation,
                                    runtimes::DebugHook*) {
  runtimes::RuntimeOutput out;
  out.stdout = "py";
  for (const std::string& arg : invocation.args) out.stdout += " " + arg;
  out.stdout += "|" + std::string(invocation.input.begin(), invocation.input.end());
  return out;
}

class FakePython {
 public:
  FakePython() : saved_(runtimes::runtime_table()) {
    runtimes::runtime_table().python = echo_python;
  }
  ~FakePython() { runtimes::runtime_table() = saved_; }

 private:
  runtimes::RuntimeTable saved_;
};

TEST(CommandTable, RowsAreSortedUniqueLowerCaseAndFound) {
  const auto table = command_table();
  ASSERT_FALSE(table.empty());
  for (size_t i = 0; i < table.size(); ++i) {
    const std::string_view name = table[i].name;
    EXPECT_EQ(ascii_lower(name), name);
    if (i > 0) {
      EXPECT_LT(table[i - 1].name, name);
    }
    EXPECT_EQ(find_command(name), &table[i]) << name;
  }
  EXPECT_EQ(find_command("Echo"), nullptr);
  EXPECT_EQ(find_command("no-such-command"), nullptr);
}

TEST(CommandTable, KnownNamesAreAFixedListSeparateFromTheRows) {
  const auto known = known_commands();
  ASSERT_EQ(known.size(), 130u);
  EXPECT_EQ(known.front(), ":");
  EXPECT_EQ(known.back(), "zip");
  for (const std::string_view name : known) EXPECT_TRUE(is_known_command(name)) << name;
  EXPECT_TRUE(is_known_command("[["));     // answered by the grammar, still installed
  EXPECT_FALSE(is_known_command("jobs"));  // a refused row, not an installed command
  EXPECT_FALSE(is_known_command("dir"));
  EXPECT_FALSE(is_known_command("LS"));  // callers lower-case first
}

TEST(Dispatch, NamesMatchInLowerCaseButRuntimesKeepTheirCase) {
  testing::Shell sh;
  EXPECT_EQ(sh.dispatch({"ECHO", "hi"}), plain("hi\n"));
  EXPECT_EQ(sh.dispatch({"Python3", "-c", "1"}), failed(127, "command not found: Python3"));
  EXPECT_EQ(sh.dispatch({"frobnicate"}), failed(127, "command not found: frobnicate"));
}

TEST(Dispatch, WinShellNamesExistOnlyOnWinShellMachines) {
  testing::Shell posix;
  put_file(posix.machine, "/home/alice/f", "text\n", 0644);
  EXPECT_EQ(posix.dispatch({"Get-Content", "f"}), failed(127, "command not found: Get-Content"));
  EXPECT_EQ(posix.dispatch({"stop-process", "5"}), failed(127, "command not found: stop-process"));

  testing::Shell win;
  win.machine = testing::make_machine({{"f", "text\n"}}, "winshell");
  EXPECT_EQ(win.dispatch({"Get-Content", "f"}), plain("text\n"));
  EXPECT_EQ(win.dispatch({"echo", "posix names stay"}), plain("posix names stay\n"));
}

TEST(Dispatch, RuntimesGetTheOperandsAndStandardInput) {
  const FakePython python;
  testing::Shell sh;
  EXPECT_EQ(sh.dispatch({"python3", "-c", "x"}, "in"), plain("py -c x|in"));
  EXPECT_EQ(sh.dispatch({"/usr/local/bin/python", "a"}), plain("py a|"));
}

TEST(Dispatch, ScriptsNamingARuntimeGetTheirPathAsTyped) {
  const FakePython python;
  testing::Shell sh;
  put_file(sh.machine, "/home/alice/tool", "#!/usr/bin/env python3\nprint(1)\n");
  put_file(sh.machine, "/usr/bin/tool", "#!/usr/bin/env -S python3\nprint(1)\n");
  EXPECT_EQ(sh.dispatch({"./tool", "a"}), plain("py ./tool a|"));
  EXPECT_EQ(sh.dispatch({"tool", "a"}), plain("py /usr/bin/tool a|"));
}

TEST(Dispatch, ExecutableFileFailures) {
  testing::Shell sh;
  computer::Computer& m = sh.machine;
  put_file(m, "/usr/bin/private", "#!/bin/sh\necho hi\n", 0600);
  put_file(m, "/usr/bin/blob", std::string("#!/bin/sh\n\xff\xfe", 12));
  put_file(m, "/usr/bin/perlish", "#!/usr/bin/perl\n");
  put_file(m, "/usr/bin/envbash", "#!/usr/bin/env bash\necho hi\n");
  put_file(m, "/usr/bin/tiny", "#!/b");
  ASSERT_TRUE(m.vfs.put_dir_all("/usr/bin/folder", "alice", 0));

  EXPECT_EQ(sh.dispatch({"private"}), failed(126, "permission denied: /usr/bin/private"));
  EXPECT_EQ(sh.dispatch({"blob"}), failed(126, "unsupported binary executable"));
  EXPECT_EQ(sh.dispatch({"perlish"}), failed(126, "unsupported executable interpreter"));
  EXPECT_EQ(sh.dispatch({"envbash"}), failed(126, "unsupported executable interpreter"));
  EXPECT_EQ(sh.dispatch({"tiny"}), failed(126, "unsupported executable interpreter"));
  // A directory found on PATH passes the access test and fails on reading.
  EXPECT_EQ(sh.dispatch({"folder"}), failed(1, "is a directory: /usr/bin/folder"));
  EXPECT_EQ(sh.dispatch({"./missing"}), failed(127, "command not found: ./missing"));
}

TEST(Dispatch, PathSearchOrderAndSeparators) {
  testing::Shell sh;
  computer::Computer& m = sh.machine;
  put_file(m, "/opt/a/tool", "#!/usr/bin/env python3\n");
  put_file(m, "/opt/b/tool", "#!qx-package\nfrom-b\n");
  put_file(m, "/rooted", "#!qx-package\nrooted\n");
  m.env["PATH"] = "/opt/b:/opt/a";
  EXPECT_EQ(sh.dispatch({"tool"}),
            failed(126, "from-b: no synthetic program implementation registered"));
  m.env["PATH"] = "";  // one empty piece: the name below the root
  EXPECT_EQ(sh.dispatch({"rooted"}),
            failed(126, "rooted: no synthetic program implementation registered"));
  m.env.erase("PATH");  // default /bin:/usr/bin
  EXPECT_EQ(sh.dispatch({"tool"}), failed(127, "command not found: tool"));
}

TEST(Dispatch, PackageStubs) {
  testing::Shell sh;
  computer::Computer& m = sh.machine;
  m.packages.installed["grepkit"] = "2.1.0";
  put_file(m, "/usr/bin/gk", "#!qx-package\ngrepkit\ngk\n");
  put_file(m, "/usr/bin/crlf", "#!qx-package\r\ngrepkit\r\n");  // no marker line
  put_file(m, "/usr/bin/gone", "#!qx-package\nold\nold\n");
  put_file(m, "/usr/bin/bare", "#!qx-package\n");
  put_file(m, "/usr/bin/winline", "#!qx-package\ngrepkit\r\n");

  EXPECT_EQ(sh.dispatch({"gk", "x", "--version"}), plain("grepkit 2.1.0\n"));
  EXPECT_EQ(sh.dispatch({"gk", "-V"}), plain("grepkit 2.1.0\n"));
  EXPECT_EQ(sh.dispatch({"winline", "-V"}), plain("grepkit 2.1.0\n"));
  EXPECT_EQ(sh.dispatch({"gk", "run"}),
            failed(126, "grepkit: no synthetic program implementation registered"));
  EXPECT_EQ(sh.dispatch({"gone", "--version"}), failed(1, "package is not installed"));
  EXPECT_EQ(sh.dispatch({"bare"}), failed(1, "invalid package executable"));
  EXPECT_EQ(sh.dispatch({"crlf"}), failed(126, "unsupported executable interpreter"));
}

TEST(FindInPath, BuiltinsPathsAndPathPieces) {
  computer::Computer m = testing::make_machine();
  put_file(m, "/usr/bin/tool", "x");
  put_file(m, "/usr/local/bin/mine", "x");
  put_file(m, "/rooted", "x");
  ASSERT_TRUE(m.vfs.put_dir_all("/home/alice/dir", "alice", 0));

  EXPECT_TRUE(find_in_path(m, "LS"));  // known without a file
  EXPECT_TRUE(find_in_path(m, "tool"));
  EXPECT_FALSE(find_in_path(m, "mine"));
  EXPECT_TRUE(find_in_path(m, "./dir"));  // any kind of node counts
  EXPECT_TRUE(find_in_path(m, "../alice/dir"));
  EXPECT_FALSE(find_in_path(m, "./nothing"));
  EXPECT_FALSE(find_in_path(m, "Tool"));  // files keep their case

  m.env.erase("PATH");
  EXPECT_TRUE(find_in_path(m, "tool"));
  EXPECT_FALSE(find_in_path(m, "mine"));
  m.env["PATH"] = "/opt:";
  EXPECT_TRUE(find_in_path(m, "rooted"));

  computer::Computer w = testing::make_machine({}, "winshell");
  put_file(w, "/usr/local/bin/mine", "x");
  w.env["PATH"] = "/bin:/usr/local/bin";  // one piece on a WinShell machine
  EXPECT_FALSE(find_in_path(w, "mine"));
  w.env["PATH"] = "/bin;/usr/local/bin";
  EXPECT_TRUE(find_in_path(w, "mine"));
}

TEST(Dispatch, WinShellSwitches) {
  const std::vector<std::string> in = {"-Force", "-force", "a", "-Recurse", "-r", "-Force=1"};
  EXPECT_EQ(map_winshell_switches(in),
            (std::vector<std::string>{"-f", "-force", "a", "-r", "-r", "-Force=1"}));
}

TEST(Dispatch, NestedResultsBecomeOutcomes) {
  ExecResult quiet{"out", "", {}, 9, 0, false};
  EXPECT_EQ(testing::flatten(to_command_outcome(quiet)), plain("out"));
  ExecResult opened{"out", "", {"/a.png"}, 9, 0, false};
  testing::Outcome kept{0, "out", "", false, true, {"/a.png"}};
  EXPECT_EQ(testing::flatten(to_command_outcome(opened)), kept);
  ExecResult failing{"o", "e\n", {}, 9, 3, false};
  EXPECT_EQ(testing::flatten(to_command_outcome(failing)),
            (testing::Outcome{3, "o", "e\n", false, true, {}}));
}

}  // namespace
}  // namespace zl::shell
