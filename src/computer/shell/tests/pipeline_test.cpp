// Plain command runs: run decisions, pipes, assignments, the control
// builtins, shell functions, the line's standard input, how tool errors are
// shown, and the budgets that stop runaway and self-multiplying lines.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "computer/shell/execute.hpp"
#include "computer/shell/tests/shell_fixture.hpp"

namespace zl::shell {
namespace {

using testing::expect_lines;
using testing::LineCase;
using testing::Shell;

TEST(Pipeline, RunDecisionsAndPipes) {
  expect_lines({
      {"false && echo a | cat; echo $?", "1\n", "", 0},
      {"true && false | cat; echo $?", "0\n", "", 0},
      {"false || echo a && echo b", "a\nb\n", "", 0},
      {"true || echo a | cat && echo b", "b\n", "", 0},
      {"echo a | ; echo b", "b\n", "shell: missing pipeline command\n", 0},
      {"echo a |; echo $?", "2\n", "shell: missing pipeline command\n", 0},
      {"echo a | cat | cat", "a\n", "", 0},
      // Standard error is never piped; standard output after "|" is.
      {"cat /nope | cat", "", "cat: /nope: No such file or directory\n", 0},
      {"echo a & echo b", "a\nb\n", "", 0},
      {"echo a (", "", "shell: unexpected `(`\n", 2},
  });
}

TEST(Pipeline, Assignments) {
  Shell sh;
  sh.machine.env["X"] = "old";
  EXPECT_EQ(sh.out("X=1 echo $X"), "old\n");
  EXPECT_EQ(sh.machine.env["X"], "old");
  EXPECT_EQ(sh.out("X=1; echo $X"), "1\n");
  EXPECT_EQ(sh.out("X=2 Y=$X; echo $Y"), "1\n");
  EXPECT_EQ(sh.out("f() { echo in $X; }; X=3 f; echo $X"), "in 3\n2\n");
  sh.run("X=5 X=6 true");
  EXPECT_EQ(sh.machine.env["X"], "2");
  sh.run("NEW=1 NEW=2 true");
  EXPECT_FALSE(sh.machine.env.contains("NEW"));
  // Names may be Unicode letters and start with a digit; anything else is
  // a command word.
  sh.run("\xC3\xA9t\xC3\xA9=summer 9x=1");
  EXPECT_EQ(sh.machine.env["\xC3\xA9t\xC3\xA9"], "summer");
  EXPECT_EQ(sh.machine.env["9x"], "1");
  EXPECT_EQ(sh.run("a-b=1").exit_code, 127);
  EXPECT_EQ(sh.run("=1").exit_code, 127);
}

TEST(Pipeline, ControlBuiltins) {
  expect_lines({
      {"exit 3 | cat; echo no", "", "", 3},
      {"echo a | exit 4", "", "", 4},
      {"exit abc; echo $?", "2\n", "exit: numeric argument required\n", 0},
      {"exit 1 2; echo $?", "2\n", "exit: too many arguments\n", 0},
      {"exit 2147483648", "", "exit: numeric argument required\n", 2},
      {"exit +7", "", "", 7},
      {"return", "", "return: not in a function\n", 2},
      {"f() { return x; }; f", "", "return: numeric argument required\n", 2},
      {"continue", "", "continue: not in a loop\n", 2},
      {"Exit 3", "", "Exit: command not found: Exit\n", 127},
  });
}

TEST(Pipeline, Functions) {
  Shell sh;
  sh.machine.env["1"] = "outer";
  sh.machine.env["0"] = "zero";
  EXPECT_EQ(sh.out("f() { echo $1 $# $0; }; f a b; echo $1 $#"), "a 2 zero\nouter 0\n");
  EXPECT_EQ(sh.machine.env["1"], "outer");
  EXPECT_FALSE(sh.machine.env.contains("2"));
  EXPECT_EQ(sh.out("f() { return 4; echo no; }; f; echo $?"), "4\n");
  EXPECT_EQ(sh.out("f() { local v=in; echo $v; }; v=out; f; echo $v"), "in\nout\n");
  // A function may redefine itself while it runs.
  EXPECT_EQ(sh.out("f() { f() { echo new; }; echo old; }; f; f"), "old\nnew\n");

  const ExecResult r = sh.run("f() { f; }; f");
  EXPECT_EQ(r.stderr, "shell: execution nesting exceeds 32\n");
  EXPECT_EQ(r.exit_code, 2);
}

TEST(Pipeline, TheLineInputGoesToTheFirstReader) {
  Shell sh;
  sh.machine.vfs.write_file("/tmp/a", computer::Bytes{'a', '\n'}, "alice", 0).value();
  struct Case {
    const char* line;
    const char* stdout;
  };
  const Case cases[] = {
      {"echo hi; cat", "hi\nin1\nin2\n"},
      {"cat /tmp/a; cat", "a\nin1\nin2\n"},
      {"expand -t 4; cat", "in1\nin2\n"},
      {"expand -t 4 /tmp/a; cat", "a\nin1\nin2\n"},
      {"expand ''; cat", "in1\nin2\n"},  // an empty operand names the directory
      {"X=1 cat; cat", "in1\nin2\n"},    // the assignment word is looked up
      {"echo piped | cat; cat", "piped\nin1\nin2\n"},
      {"cat < /tmp/a; cat", "a\nin1\nin2\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sh.run(c.line, std::string("in1\nin2\n")).stdout, c.stdout) << c.line;
  }
}

TEST(Pipeline, ToolErrorText) {
  struct Case {
    const char* text;
    bool final;
    const char* shown;
  };
  const Case cases[] = {
      {"", false, ""},
      {"", true, ""},
      {"boom", false, "cp: boom\n"},
      {"boom\n\n\n", false, "cp: boom\n"},
      {"cp: boom\n", false, "cp: boom\n"},
      {"cp:boom", false, "cp: cp:boom\n"},
      {"cpx: boom", false, "cp: cpx: boom\n"},
      {"boom\n", true, "boom\n"},
      {"\n", false, "cp: \n"},
  };
  for (const Case& c : cases) {
    std::string out = "before\n";
    append_tool_stderr(out, "cp", c.text, c.final);
    EXPECT_EQ(out, std::string("before\n") + c.shown) << c.text;
  }
}

TEST(Pipeline, ToolErrorsAreNamedOnce) {
  Shell sh;
  ExecResult r = sh.run("cd /nowhere");
  EXPECT_EQ(r.stderr.rfind("cd: ", 0), 0u) << r.stderr;
  EXPECT_EQ(r.stderr.find("cd: ", 1), std::string::npos) << r.stderr;
  EXPECT_EQ(r.stderr.back(), '\n');
  r = sh.run("expand -Z");
  EXPECT_EQ(r.stderr.rfind("expand: invalid option", 0), 0u) << r.stderr;
  EXPECT_NE(r.stderr.substr(r.stderr.size() - 2), "\n\n");
}

TEST(Budgets, StopRunawayLinesQuickly) {
  struct Case {
    std::string line;
    const char* stderr_end;
  };
  std::string many;
  for (int i = 0; i < 20000; ++i) many += ":;";
  const Case cases[] = {
      {"while true; do :; done", "shell: command budget exhausted after 10000 commands\n"},
      {"while [[ a ]]; do [[ b ]]; done", "shell: loops exceeded 10000 total iterations\n"},
      {"for i in {1..6000}; do [[ a ]]; done; for i in {1..6000}; do [[ a ]]; done; echo no",
       "shell: loops exceeded 10000 total iterations\n"},
      {many, "shell: command budget exhausted after 10000 commands\n"},
      // Self-multiplying functions spend the same budget at every call.
      {"f() { f | f; }; f", "shell: command budget exhausted after 10000 commands\n"},
      {"f() { f; f; }; f", "shell: command budget exhausted after 10000 commands\n"},
      {"f() { while true; do f; done; }; f",
       "shell: command budget exhausted after 10000 commands\n"},
  };
  for (const Case& c : cases) {
    Shell sh;
    const ExecResult r = sh.run(c.line);
    EXPECT_TRUE(r.stderr.ends_with(c.stderr_end)) << c.line.substr(0, 60) << "\n"
                                                  << r.stderr.substr(0, 300);
    EXPECT_EQ(r.stdout, "") << c.line.substr(0, 60);
    EXPECT_EQ(r.exit_code, 2);
  }
  // The classic form does not even parse: ":" is no function name.
  Shell sh;
  EXPECT_EQ(sh.run(":(){ :|:& };:").exit_code, 2);
}

TEST(Budgets, LinesNestedUnderOneLineShareAPool) {
  Shell sh;
  // A script that starts itself twice would otherwise run 2^32 lines.
  sh.machine.vfs
      .write_file("/tmp/bomb.sh",
                  computer::Bytes{'s', 'h', ' ', '/', 't', 'm', 'p', '/', 'b', 'o', 'm',
                                  'b', '.', 's', 'h', ';', 's', 'h', ' ', '/', 't', 'm',
                                  'p', '/', 'b', 'o', 'm', 'b', '.', 's', 'h', '\n'},
                  "alice", 0)
      .value();
  ExecResult r = sh.run("sh /tmp/bomb.sh; echo after");
  EXPECT_EQ(r.stdout, "");
  EXPECT_TRUE(r.stderr.ends_with("shell: command budget exhausted after 100000 commands\n"))
      << r.stderr.substr(r.stderr.size() > 300 ? r.stderr.size() - 300 : 0);
  EXPECT_EQ(r.exit_code, 2);

  // Loops nested in such scripts share a pool too.
  const std::string loop =
      "for i in {1..9000}; do [[ a ]]; done; sh /tmp/loop.sh; sh /tmp/loop.sh\n";
  sh.machine.vfs.write_file("/tmp/loop.sh", computer::Bytes(loop.begin(), loop.end()), "alice", 0)
      .value();
  r = sh.run("for i in 1 2; do sh /tmp/loop.sh; done; echo after");
  EXPECT_EQ(r.stdout, "");
  EXPECT_TRUE(r.stderr.ends_with("shell: loops exceeded 100000 total iterations\n"))
      << r.stderr.substr(r.stderr.size() > 300 ? r.stderr.size() - 300 : 0);

  // Each new outer line starts with a full pool.
  EXPECT_EQ(sh.out("echo fresh"), "fresh\n");
}

}  // namespace
}  // namespace zl::shell
