// The command-tree executor, end to end through the runner: statuses of
// compound commands, pending control, loops and their budget, subshells,
// chains, redirected compound commands and the nesting limit.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "computer/shell/context.hpp"
#include "computer/shell/tests/shell_fixture.hpp"

namespace zl::shell {
namespace {

using testing::expect_lines;
using testing::LineCase;
using testing::Shell;

TEST(LoopControl, ConsumesWhatALoopMay) {
  struct Case {
    ControlFlow before;
    int answer;
    ControlFlow after;
  };
  using CF = ControlFlow;
  const Case cases[] = {
      {CF{CF::None{}}, 0, CF{CF::None{}}},         {CF{CF::Break{1}}, 1, CF{CF::None{}}},
      {CF{CF::Break{3}}, 1, CF{CF::Break{2}}},     {CF{CF::Continue{1}}, 0, CF{CF::None{}}},
      {CF{CF::Continue{0}}, 0, CF{CF::None{}}},    {CF{CF::Continue{2}}, 1, CF{CF::Continue{1}}},
      {CF{CF::Return{4}}, 2, CF{CF::Return{4}}},   {CF{CF::Exit{1}}, 2, CF{CF::Exit{1}}},
      {CF{CF::Error{"x"}}, 2, CF{CF::Error{"x"}}},
  };
  for (const Case& c : cases) {
    ShellContext context;
    context.control = c.before;
    EXPECT_EQ(context.loop_control(), c.answer) << c.before.value.index();
    EXPECT_EQ(context.control, c.after) << c.before.value.index();
  }
}

TEST(Executor, CompoundStatuses) {
  expect_lines({
      {"if false; then echo a; else echo $?; fi", "0\n", "", 0},
      {"if false; then echo a; fi; echo $?", "0\n", "", 0},
      // An empty condition yields $?.
      {"true; if then echo a; fi", "a\n", "", 0},
      {"false; if then echo a; fi", "", "", 0},
      {"if false; then :; elif true; then echo b; fi", "b\n", "", 0},
      {"while false; do :; done; echo $?", "0\n", "", 0},
      {"until true; do :; done; echo $?", "0\n", "", 0},
      {"for i in a b; do false; done; echo $?", "1\n", "", 0},
      {"for i in; do false; done; echo $?", "0\n", "", 0},
      {"for x in a b; do :; done; echo $x", "b\n", "", 0},
      {"case xyz in 'x*') echo yes;; esac", "yes\n", "", 0},
      {"case b in a) echo a;; b|c) echo bc; false;; esac; echo $?", "bc\n1\n", "", 0},
      {"false; case q in a) :;; esac; echo $?", "0\n", "", 0},
      {"case $((1/0)) in *) :;; esac", "", "case: arithmetic overflow or division by zero\n", 2},
      {"for i in $((1/0)); do :; done", "", "for: arithmetic overflow or division by zero\n", 2},
      {"false; { :; }; true; { }; echo $?", "0\n", "", 0},
  });
}

TEST(Executor, LoopControl) {
  expect_lines({
      {"for i in 1 2 3; do if test $i = 2; then continue; fi; echo $i; done", "1\n3\n", "", 0},
      {"for i in 1 2; do for j in a b; do echo $i$j; break 2; done; done; echo end", "1a\nend\n",
       "", 0},
      {"for i in 1 2; do for j in a b; do continue 2; echo no; done; echo no; done; echo $i$j",
       "2a\n", "", 0},
      // A level left over ends the line, as does a control raised in a
      // loop's condition.
      {"for i in 1; do break 2; done; echo x", "", "", 0},
      {"while break; do :; done; echo x", "", "", 0},
      {"for i in 1 2; do (break); echo $i; done", "1\n2\n",
       "break: not in a loop\nbreak: not in a loop\n", 0},
      {"break", "", "break: not in a loop\n", 2},
      {"for i in 1; do break 0; done", "", "break: numeric argument required\n", 2},
      {"for i in 1; do continue a; done", "", "continue: numeric argument required\n", 2},
      {"for i in 1; do break 1 2; done", "", "break: too many arguments\n", 2},
      {"f() { break; }; for i in 1 2; do f; echo $i; done; echo out", "out\n", "", 0},
  });
}

TEST(Executor, SubshellsRestoreTheirState) {
  Shell sh;
  sh.machine.env["X"] = "old";
  const ExecResult r =
      sh.run("(cd /tmp; X=1; f() { :; }; echo inside > /tmp/kept); pwd; echo $X; f");
  EXPECT_EQ(r.stdout, "/home/alice\nold\n");
  EXPECT_EQ(r.stderr, "f: command not found: f\n");
  EXPECT_EQ(sh.file("/tmp/kept"), "inside\n");
  expect_lines({
      {"(exit 3); echo $?", "3\n", "", 0},
      {"{ exit 3; }; echo x", "", "", 3},
      {"(for i in 1; do break 2; done); echo after", "after\n", "", 0},
  });
}

TEST(Executor, FunctionsLiveForOneLine) {
  Shell sh;
  EXPECT_EQ(sh.run("f() { echo hi; }; f").stdout, "hi\n");
  EXPECT_EQ(sh.run("f").exit_code, 127);
}

TEST(Executor, Chains) {
  expect_lines({
      {"{ echo a; } | cat", "a\n", "", 0},
      {"{ echo a; echo b 1>&2; } | cat", "a\n", "b\n", 0},
      {"{ false; } && echo no; echo $?", "1\n", "", 0},
      {"{ true; } || echo no", "", "", 0},
      {"{ false; } || { echo yes; }", "yes\n", "", 0},
      {"echo a | { cat; cat; }", "a\n", "", 0},
      {"{ exit 5; } | cat; echo no", "", "", 5},
  });
}

TEST(Executor, RedirectedCompoundCommands) {
  Shell sh;
  sh.machine.vfs.write_file("/tmp/in", computer::Bytes{'i', 'n', '\n'}, "alice", 0).value();
  sh.machine.vfs.write_file("/tmp/a", computer::Bytes{'a', '\n'}, "alice", 0).value();
  EXPECT_EQ(sh.out("{ cat; } < /tmp/in"), "in\n");
  EXPECT_EQ(sh.out("{ cat /tmp/a; } < /tmp/in"), "a\n");
  EXPECT_EQ(sh.out("{ cat; cat; } < /tmp/in"), "in\n");
  EXPECT_EQ(sh.out("while read l; do echo got $l; done < /tmp/in"), "got in\n");

  ExecResult r = sh.run("{ cat; } < /tmp/missing; echo $?");
  EXPECT_EQ(r.stderr, "not found: missing\n");
  EXPECT_EQ(r.stdout, "1\n");

  r = sh.run("{ echo out; echo err 1>&2; } > /tmp/both 2>&1");
  EXPECT_EQ(r.stdout + r.stderr, "");
  EXPECT_EQ(sh.file("/tmp/both"), "out\nerr\n");

  // The braces consume a copy of the line's input; the line keeps its own.
  r = sh.run("{ cat; } > /tmp/copy; cat", std::string("x\n"));
  EXPECT_EQ(sh.file("/tmp/copy"), "x\n");
  EXPECT_EQ(r.stdout, "x\n");

  // A failing write keeps the inner status.
  r = sh.run("{ true; } > /proc; echo $?");
  EXPECT_EQ(r.stdout, "0\n");
  EXPECT_FALSE(r.stderr.empty());

  r = sh.run("{ echo no; } > $((1/0)); echo $?");
  EXPECT_EQ(r.stderr, "shell: arithmetic overflow or division by zero\n");
  EXPECT_EQ(r.stdout, "2\n");
}

TEST(Executor, Conditionals) {
  Shell sh;
  EXPECT_EQ(sh.out("[[ a == a ]] && echo yes"), "yes\n");
  EXPECT_EQ(sh.out("[[ -d / && ! -f / ]] && echo dir"), "dir\n");
  EXPECT_EQ(sh.out("x=abc; [[ $x == a* ]] && echo glob; [[ $x == 'a*' ]] || echo literal"),
            "glob\nliteral\n");
  EXPECT_EQ(sh.out("[[ abc =~ ^a.c$ ]]; echo $?"), "0\n");
  ExecResult r = sh.run("[[ a '<' b ]]");
  EXPECT_EQ(r.stderr, "[[: trailing operand\n");
  EXPECT_EQ(r.exit_code, 2);
  r = sh.run("[[ a == $((1/0)) ]]");
  EXPECT_EQ(r.stderr, "[[: arithmetic overflow or division by zero\n");
  r = sh.run("[[ x -eq 1 ]]");
  EXPECT_EQ(r.stderr, "[[: invalid integer\n");
  EXPECT_EQ(r.exit_code, 2);
}

TEST(Executor, NestingLimit) {
  auto nested = [](int levels) {
    std::string line;
    for (int i = 0; i < levels; ++i) line += "(";
    line += "echo deep";
    for (int i = 0; i < levels; ++i) line += ")";
    return line;
  };
  Shell sh;
  EXPECT_EQ(sh.out(nested(32)), "deep\n");
  ExecResult r = sh.run(nested(33));
  EXPECT_EQ(r.stderr, "shell: execution nesting exceeds 32\n");
  EXPECT_EQ(r.exit_code, 2);
  // A line that already runs at depth 31 has one level left.
  EXPECT_EQ(sh.run(nested(1), std::nullopt, 31).stdout, "deep\n");
  EXPECT_EQ(sh.run(nested(2), std::nullopt, 31).exit_code, 2);
}

}  // namespace
}  // namespace zl::shell
