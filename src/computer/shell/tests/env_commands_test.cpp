#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "computer/shell/dispatch.hpp"
#include "computer/shell/support.hpp"
#include "computer/shell/tests/shell_fixture.hpp"

namespace zl::shell {
namespace {

using testing::make_machine;
using testing::RecordingHost;
using testing::Shell;

// Runs one row of the environment table directly.
struct Env {
  computer::Computer machine = make_machine();
  RecordingHost host;

  CommandOutcome run(std::vector<std::string> args) {
    const auto table = environment_commands();
    const std::string lname = args[0];
    const auto row = std::find_if(table.begin(), table.end(),
                                  [&](const CommandEntry& e) { return e.name == lname; });
    EXPECT_NE(row, table.end()) << lname;
    const std::span<const std::string> all = args;
    const CommandCall call{machine, args[0], lname, all, all.subspan(1), {}, 1000, host, 0};
    return row->run(call);
  }
};

CommandOutcome out(std::string text) { return CommandOutcome::output(std::move(text)); }
CommandOutcome finished(uint32_t status, std::string stderr = {}) {
  ToolOutput t;
  t.exit_code = status;
  t.stderr = std::move(stderr);
  return CommandOutcome::finished(std::move(t));
}

TEST(EnvironmentCommands, IdentityAndStatusCommands) {
  Env e;
  e.machine.os_family = "ubuntu";
  e.machine.hardware.cpus = 6;
  EXPECT_EQ(e.run({":", "ignored"}), out(""));
  EXPECT_EQ(e.run({"true", "-x"}), out(""));
  EXPECT_EQ(e.run({"false", "x"}), finished(1));
  EXPECT_EQ(e.run({"pwd", "-P"}), out("/home/alice\n"));
  EXPECT_EQ(e.run({"get-location"}), out("/home/alice\n"));
  EXPECT_EQ(e.run({"hostname"}), out("pc1\n"));
  EXPECT_EQ(e.run({"whoami"}), out("alice\n"));
  EXPECT_EQ(e.run({"uname", "-a"}), out("ubuntu\n"));
  EXPECT_EQ(e.run({"nproc"}), out("6\n"));
  EXPECT_EQ(e.run({"nproc", "--all"}), out("6\n"));
  EXPECT_EQ(e.run({"nproc", "4"}), finished(2, "nproc: takes no operands"));
  EXPECT_EQ(e.run({"nproc", "-a"}), CommandOutcome::finished(invalid_option_error("nproc", U'a')));
}

TEST(EnvironmentCommands, CdChecksTheDirectoryAndKeepsCwdOnFailure) {
  Env e;
  ASSERT_TRUE(e.machine.vfs.put_file("/home/alice/f", {}, "alice", 0));
  EXPECT_EQ(e.run({"cd", "/tmp", "ignored"}), out(""));
  EXPECT_EQ(e.machine.cwd, "/tmp");
  EXPECT_EQ(e.run({"cd"}), out(""));
  EXPECT_EQ(e.machine.cwd, "/home/alice");
  EXPECT_EQ(e.run({"set-location", ".."}), out(""));
  EXPECT_EQ(e.machine.cwd, "/home");

  // The folder check asks for read and search rights first.
  EXPECT_EQ(e.run({"cd", "alice/f"}), finished(1, "permission denied: /home/alice/f"));
  EXPECT_EQ(e.run({"cd", "nowhere"}).value.index(), 1u);
  EXPECT_EQ(e.machine.cwd, "/home");

  e.machine.env.erase("HOME");
  EXPECT_EQ(e.run({"cd"}), out(""));
  EXPECT_EQ(e.machine.cwd, "/");
}

TEST(EnvironmentCommands, EnvPrintsOneOrAllVariables) {
  Env e;
  e.machine.env = {{"B", "2"}, {"A", "1"}};
  EXPECT_EQ(e.run({"env"}), out("A=1\nB=2\n"));
  EXPECT_EQ(e.run({"printenv", "B"}), out("2\n"));
  EXPECT_EQ(e.run({"printenv", "UNSET"}), out("\n"));
  EXPECT_EQ(e.run({"env", "A=1", "ls"}),
            finished(2,
                     "env: extra operand 'ls'; this world prints the environment or one "
                     "variable, it does not run a command in a modified one"));
  EXPECT_EQ(e.run({"env", "-i"}), CommandOutcome::finished(invalid_option_error("env", U'i')));
}

TEST(EnvironmentCommands, ExportAndUnset) {
  Env e;
  e.machine.env = {{"K", "v"}};
  EXPECT_EQ(e.run({"export", "A=1=2", "plain", "=empty"}), out(""));
  EXPECT_EQ(e.machine.env,
            (std::map<std::string, std::string>{{"", "empty"}, {"A", "1=2"}, {"K", "v"}}));
  EXPECT_EQ(e.run({"unset", "A", "missing", ""}), out(""));
  EXPECT_EQ(e.machine.env, (std::map<std::string, std::string>{{"K", "v"}}));
  EXPECT_EQ(e.run({"unset", "-f", "K"}).value.index(), 1u);
  EXPECT_EQ(e.machine.env.count("K"), 1u);
}

TEST(EnvironmentCommands, ShiftMovesTheParameters) {
  Env e;
  EXPECT_EQ(e.run({"shift"}), finished(1));  // no "#": no parameters
  e.machine.env = {{"#", "3"}, {"0", "s"}, {"1", "a"}, {"2", "b"}, {"3", "c"}, {"X", "x"}};
  EXPECT_EQ(e.run({"shift", "2"}), out(""));
  EXPECT_EQ(e.machine.env,
            (std::map<std::string, std::string>{{"#", "1"}, {"0", "s"}, {"1", "c"}, {"X", "x"}}));
  EXPECT_EQ(e.run({"shift", "2"}), finished(1));
  EXPECT_EQ(e.machine.env.at("#"), "1");

  // A gap is filled with an empty value.
  e.machine.env = {{"#", "+3"}, {"1", "a"}, {"3", "c"}};
  EXPECT_EQ(e.run({"shift"}), out(""));
  EXPECT_EQ(e.machine.env, (std::map<std::string, std::string>{{"#", "2"}, {"1", ""}, {"2", "c"}}));

  EXPECT_EQ(e.run({"shift", "1", "2"}), finished(2, "shift: too many arguments"));
  for (const std::string bad : {"x", "-1", "+", "99999999999999999999"}) {
    EXPECT_EQ(e.run({"shift", bad}), finished(2, "shift: numeric argument required")) << bad;
  }
}

TEST(EnvironmentCommands, ShiftOfAHugeCountMovesOnlyWhatExists) {
  Env e;
  e.machine.env = {{"#", "1000000000000"},
                   {"1", "a"},
                   {"2", "b"},
                   {"999999999999", "y"},
                   {"1000000000000", "z"}};
  EXPECT_EQ(e.run({"shift"}), out(""));
  EXPECT_EQ(e.machine.env,
            (std::map<std::string, std::string>{
                {"#", "999999999999"}, {"1", "b"}, {"999999999998", "y"}, {"999999999999", "z"}}));
  // A huge count with a huge shift leaves few parameters to fill.
  EXPECT_EQ(e.run({"shift", "999999999998"}), out(""));
  EXPECT_EQ(e.machine.env, (std::map<std::string, std::string>{{"#", "1"}, {"1", "z"}}));
}

TEST(EnvironmentCommands, TestBracketAndTestPath) {
  Env e;
  EXPECT_EQ(e.run({"test", "1", "-eq", "1"}), out(""));
  EXPECT_EQ(e.run({"test", "-z", "x"}), finished(1));
  EXPECT_EQ(e.run({"test", "a", "-eq", "1"}), finished(1, "invalid integer"));
  EXPECT_EQ(e.run({"[", "a", "=", "a", "]"}), out(""));
  EXPECT_EQ(e.run({"[", "]"}), finished(1));
  EXPECT_EQ(e.run({"[", "1", "-eq", "1"}), finished(1, "missing ]"));
  EXPECT_EQ(e.run({"["}), finished(1, "missing ]"));
  EXPECT_EQ(e.run({"[", "-q", "x", "]"}), finished(2, "unsupported test operator `-q`"));

  EXPECT_EQ(e.run({"test-path", "/tmp"}), out("True\n"));
  EXPECT_EQ(e.run({"test-path", "missing"}), out("False\n"));
  EXPECT_EQ(e.run({"test-path"}), out("False\n"));
  EXPECT_EQ(e.run({"test-path", "-d", "/tmp"}), out("True\n"));
  EXPECT_EQ(e.run({"test-path", "-q", "x"}), finished(2, "unsupported test operator `-q`"));
}

TEST(EnvironmentCommands, ThroughTheShell) {
  Shell sh;
  EXPECT_EQ(sh.out("cd /tmp; pwd; export A=1; echo $A; unset A; echo \"[$A]\""), "/tmp\n1\n[]\n");
  const ExecResult r = sh.run("[ 1 -eq 1");
  EXPECT_EQ(r.stderr, "[: missing ]\n");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(sh.run("cd /nowhere").stderr, "cd: not found: nowhere\n");
}

}  // namespace
}  // namespace zl::shell
