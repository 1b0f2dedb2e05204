#include "computer/shell/builtins.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "computer/shell/tests/shell_fixture.hpp"

namespace zl::shell {
namespace {

using testing::make_machine;
using testing::RecordingHost;
using testing::Shell;

// One line's context, for calling the context builtins directly.
struct Direct {
  computer::Computer machine = make_machine();
  RecordingHost host;
  ShellContext context;

  std::optional<ExecResult> run(std::vector<std::string> args, std::string_view stdin = {}) {
    const RunEnv env{machine, context, 1000, host, 0};
    return run_context_builtin(env, args, stdin);
  }
  std::string var(const std::string& name) const {
    const auto it = machine.env.find(name);
    return it == machine.env.end() ? "<unset>" : it->second;
  }
};

ExecResult status(int32_t code, std::string stderr = {}) {
  ExecResult r;
  r.exit_code = code;
  r.stderr = std::move(stderr);
  return r;
}

// ---- routing -----------------------------------------------------------------

TEST(ContextBuiltins, RoutingDependsOnExactNameAndMachine) {
  Direct d;
  d.machine.installed_apps.insert("viewer");
  EXPECT_FALSE(d.run({"Read", "x"}));  // case matters
  EXPECT_FALSE(d.run({"echo", "x"}));
  EXPECT_FALSE(d.run({"open", "/tmp"}));   // only on macos
  EXPECT_FALSE(d.run({"start", "/tmp"}));  // only on winshell
  EXPECT_FALSE(d.run({"gio", "trash", "x"}));
  EXPECT_TRUE(d.run({"gio", "open", "/tmp"}));

  d.machine.os_family = "macos";
  ASSERT_TRUE(d.run({"open", "/tmp"}));
  EXPECT_EQ(d.run({"open", "/tmp"})->open, std::vector<std::string>{"/tmp"});
  d.machine.dialect = "winshell";
  EXPECT_TRUE(d.run({"start", "/tmp"}));
}

TEST(ContextBuiltins, CompressionNamesReachTheToolAndSqlAnswersAsMissing) {
  Direct d;
  for (const std::string name : {"gzip", "gunzip", "zcat"}) {
    const auto r = d.run({name, "-h"}, "input");
    ASSERT_TRUE(r) << name;
    EXPECT_EQ(*r, status(2, name + ": invalid option -- 'h'\n"));
  }
  const auto r = d.run({"sqlbox3", "-h"}, "input");
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, status(127, "sqlbox3: command not found: sqlbox3\n"));
}

// ---- read ----------------------------------------------------------------------

TEST(Read, SplitsTheLineOverTheNames) {
  struct Case {
    std::vector<std::string> args;
    std::string input;
    std::vector<std::pair<std::string, std::string>> vars;
    int32_t status;
  };
  const std::vector<Case> cases = {
      {{"read", "x", "y", "z"}, "a b  c d\n", {{"x", "a"}, {"y", "b"}, {"z", "c d"}}, 0},
      {{"read", "x"}, "  a b  \nnext\n", {{"x", "a b"}}, 0},
      {{"read"}, " \t a b \n", {{"REPLY", "a b"}}, 0},
      {{"read", "-r", "x", "y", "z"}, "a\\b\n", {{"x", "a\\b"}, {"y", ""}, {"z", ""}}, 0},
      // Unicode white space separates too; the last line may lack its feed.
      {{"read", "x", "y"}, "a\u3000b", {{"x", "a"}, {"y", "b"}}, 1},
  };
  for (const Case& c : cases) {
    Direct d;
    d.context.stdin = c.input;
    const auto r = d.run(c.args);
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, status(c.status)) << c.input;
    for (const auto& [name, value] : c.vars) EXPECT_EQ(d.var(name), value) << c.input;
  }
}

TEST(Read, SharedInputIsConsumedLineByLineAndOwnInputIsNot) {
  Direct d;
  d.context.stdin = "one\ntwo\n";
  EXPECT_EQ(*d.run({"read", "x"}), status(0));
  EXPECT_EQ(*d.run({"read", "y"}), status(0));
  EXPECT_EQ(*d.run({"read", "z"}), status(1));  // exhausted: nothing set
  EXPECT_EQ(d.var("x"), "one");
  EXPECT_EQ(d.var("y"), "two");
  EXPECT_EQ(d.var("z"), "<unset>");

  // Input of its own is read from a copy; the shared input stays.
  d.context.stdin = "shared\n";
  EXPECT_EQ(*d.run({"read", "x"}, "own\nmore\n"), status(0));
  EXPECT_EQ(*d.run({"read", "y"}, "own\nmore\n"), status(0));
  EXPECT_EQ(d.var("x"), "own");
  EXPECT_EQ(d.var("y"), "own");
  EXPECT_EQ(d.context.stdin, "shared\n");
}

TEST(Read, RefusesBadOperandsBeforeReading) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"read", "-x"}, "read: invalid option -- 'x'\nUsage: read [OPTION]... [FILE]...\n"},
      {{"read", "-rq", "v"}, "read: invalid option -- 'q'\nUsage: read [OPTION]... [FILE]...\n"},
      {{"read", "--", "v"}, "read: invalid option -- '-'\nUsage: read [OPTION]... [FILE]...\n"},
      {{"read", "--raw"}, "read: unrecognized option '--raw'\nUsage: read [OPTION]... [FILE]...\n"},
      {{"read", "ok", "1x"}, "read: `1x` is not a valid name\n"},
      {{"read", "-"}, "read: `-` is not a valid name\n"},
  };
  for (const auto& [args, message] : cases) {
    Direct d;
    d.context.stdin = "line\n";
    EXPECT_EQ(*d.run(args), status(2, message));
    EXPECT_EQ(d.var("ok"), "<unset>");
    EXPECT_EQ(d.context.stdin, "line\n");
  }
}

TEST(Read, LoopsAndGroupsOfALineShareItsInput) {
  Shell sh;
  EXPECT_EQ(sh.run("while read l; do echo \"[$l]\"; done", "a\nb c\n").stdout, "[a]\n[b c]\n");
  EXPECT_EQ(sh.run("read x; read y; echo $y$x", "1\n2\n").stdout, "21\n");
  // An empty pipe counts as no input of its own.
  EXPECT_EQ(sh.run("true | read x; echo $x", "outer\n").stdout, "outer\n");
  EXPECT_EQ(sh.run("echo piped | read x; echo $x", "outer\n").stdout, "piped\n");
}

// ---- local ---------------------------------------------------------------------

TEST(Local, NeedsAFunctionAndAName) {
  Direct d;
  EXPECT_EQ(*d.run({"local"}), status(2, "local: not in a function\n"));
  d.context.local_frames.emplace_back();
  EXPECT_EQ(*d.run({"local"}), status(2, "local: missing name\n"));
}

TEST(Local, SavesEachNameOnceAndStopsAtABadName) {
  Direct d;
  d.machine.env["a"] = "old";
  d.context.local_frames.emplace_back();
  EXPECT_EQ(*d.run({"local", "a=1", "a=2", "2b=3", "c=4"}),
            status(2, "local: `2b` is not a valid name\n"));
  EXPECT_EQ(d.var("a"), "2");
  EXPECT_EQ(d.var("c"), "<unset>");
  EXPECT_EQ(*d.run({"local", "u"}), status(0));
  const std::vector<SavedVariable> frame = {{"a", "old"}, {"u", std::nullopt}};
  EXPECT_EQ(d.context.local_frames.back(), frame);
}

TEST(Local, InsideAFunctionLastsUntilItReturns) {
  Shell sh;
  EXPECT_EQ(sh.out("x=5; f() { local x; echo \"[$x]\"; local x=in; echo $x; }; f; echo $x"),
            "[]\nin\n5\n");
}

// ---- getopts -------------------------------------------------------------------

struct Step {
  int32_t status;
  std::string name;
  std::string optind;
  std::string optarg;
  std::string stderr;
};

void run_steps(Direct& d, const std::vector<std::string>& args, const std::vector<Step>& steps) {
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& s = steps[i];
    const auto r = d.run(args);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->exit_code, s.status) << "call " << i;
    EXPECT_EQ(r->stderr, s.stderr) << "call " << i;
    EXPECT_EQ(d.var("opt"), s.name) << "call " << i;
    EXPECT_EQ(d.var("OPTIND"), s.optind) << "call " << i;
    EXPECT_EQ(d.var("OPTARG"), s.optarg) << "call " << i;
  }
}

TEST(Getopts, WalksGroupsArgumentsAndTheEnd) {
  Direct d;
  run_steps(d, {"getopts", "abc:", "opt", "-ab", "-c", "val", "file"},
            {{0, "a", "1", "<unset>", ""},
             {0, "b", "2", "<unset>", ""},
             {0, "c", "4", "val", ""},
             {1, "?", "4", "val", ""}});

  Direct glued;
  run_steps(glued, {"getopts", "c:", "opt", "-cval", "x"}, {{0, "c", "2", "val", ""}});

  Direct dashes;
  run_steps(dashes, {"getopts", "a", "opt", "-a", "--", "-a"},
            {{0, "a", "2", "<unset>", ""}, {1, "?", "3", "<unset>", ""}});

  for (const std::string stop : {"-", "word"}) {
    Direct plain;
    run_steps(plain, {"getopts", "a", "opt", stop, "-a"}, {{1, "?", "1", "<unset>", ""}});
  }
}

TEST(Getopts, ReportsBadOptionsLoudlyOrSilently) {
  Direct loud;
  run_steps(loud, {"getopts", "ab:", "opt", "-x", "-:", "-b"},
            {{0, "?", "2", "<unset>", "getopts: illegal option -- x\n"},
             {0, "?", "3", "<unset>", "getopts: illegal option -- :\n"},
             {0, "?", "4", "<unset>", "getopts: option requires an argument -- b\n"}});

  // Leading colons make it silent; "::a" is silent with the one option a.
  Direct silent;
  run_steps(silent, {"getopts", "::ab:", "opt", "-x", "-b"},
            {{0, "?", "2", "x", ""}, {0, ":", "3", "b", ""}});
}

TEST(Getopts, UnreadableOptindStartsOverAndUsageIsChecked) {
  for (const std::string optind : {"0", "-3", "x", "+1"}) {
    Direct d;
    d.machine.env["OPTIND"] = optind;
    run_steps(d, {"getopts", "a", "opt", "-a"}, {{0, "a", "2", "<unset>", ""}});
  }
  Direct d;
  EXPECT_EQ(*d.run({"getopts", "a"}),
            status(2, "getopts: usage: getopts OPTSTRING NAME [ARG\u2026]\n"));
  EXPECT_EQ(*d.run({"getopts", "a", "9v"}), status(2, "getopts: `9v` is not a valid name\n"));
}

TEST(Getopts, ParsesThePositionalParametersWithoutArguments) {
  Direct d;
  d.machine.env["#"] = "2";
  d.machine.env["1"] = "-q";
  d.machine.env["2"] = "-v";
  run_steps(
      d, {"getopts", "qv", "opt"},
      {{0, "q", "2", "<unset>", ""}, {0, "v", "3", "<unset>", ""}, {1, "?", "3", "<unset>", ""}});
}

TEST(Getopts, ScriptLoopSeesEachOption) {
  Shell sh;
  EXPECT_EQ(
      sh.out("while getopts ab:c opt -a -b x -c rest; do echo $opt$OPTARG; done; echo $OPTIND"),
      "a\nbx\nc\n5\n");
}

// ---- positional parameters -------------------------------------------------------

TEST(Positionals, CountComesFromHashAndMissingValuesAreSkipped) {
  auto m = make_machine();
  EXPECT_EQ(positional_params(m), (std::pair<uint64_t, std::string>{0, ""}));
  m.env["#"] = "3";
  m.env["1"] = "a";
  m.env["3"] = "c";
  m.env["4"] = "beyond";
  EXPECT_EQ(positional_params(m), (std::pair<uint64_t, std::string>{3, "a c"}));
  for (const std::string bad : {"+", "x", "-1", "99999999999999999999"}) {
    m.env["#"] = bad;
    EXPECT_EQ(positional_params(m).first, 0u) << bad;
  }
  // A count far beyond the variables does not walk every number.
  m.env["#"] = "18446744073709551615";
  EXPECT_EQ(positional_params(m).second, "a c beyond");
}

TEST(Positionals, SetAndRestoreSwapEveryPositionalKey) {
  auto m = make_machine();
  m.env = {{"#", "2"}, {"0", "sh"}, {"1", "a"}, {"007", "z"}, {"1a", "keep"}, {"X", "keep"}};
  const std::vector<std::string> texts = {"s.sh", "p", "q"};
  const SavedPositionals saved = set_positional_params(m, texts);
  EXPECT_EQ(saved, (SavedPositionals{{"#", "2"}, {"0", "sh"}, {"007", "z"}, {"1", "a"}}));
  EXPECT_EQ(m.env,
            (std::map<std::string, std::string>{
                {"#", "2"}, {"0", "s.sh"}, {"1", "p"}, {"1a", "keep"}, {"2", "q"}, {"X", "keep"}}));
  restore_positional_params(m, saved);
  EXPECT_EQ(m.env,
            (std::map<std::string, std::string>{
                {"#", "2"}, {"0", "sh"}, {"007", "z"}, {"1", "a"}, {"1a", "keep"}, {"X", "keep"}}));
}

// ---- source ----------------------------------------------------------------------

TEST(Source, RunsTheFileWithItsOwnParametersInTheCurrentLine) {
  Shell sh;
  sh.machine =
      make_machine({{"/home/alice/s.sh", "echo $0 $1 $2 $#\ncd /tmp\nX=1\ng() { echo in-g; }\n"}});
  sh.machine.env["#"] = "1";
  sh.machine.env["1"] = "outer";
  const ExecResult r = sh.run("source s.sh a b; echo $# $1 $X; pwd; g");
  EXPECT_EQ(r.stdout, "s.sh a b 2\n1 outer 1\n/tmp\nin-g\n");
  EXPECT_EQ(r.exit_code, 0);
}

TEST(Source, ReturnEndsTheScriptWithItsStatusAndExitEndsTheLine) {
  Shell sh;
  sh.machine = make_machine({{"/home/alice/r.sh", "echo before\nreturn 3\necho after\n"},
                             {"/home/alice/e.sh", "exit 4\n"}});
  const ExecResult r = sh.run(". r.sh; echo status $?");
  EXPECT_EQ(r.stdout, "before\nstatus 3\n");
  const ExecResult e = sh.run("source e.sh; echo never");
  EXPECT_EQ(e.stdout, "");
  EXPECT_EQ(e.exit_code, 4);
}

TEST(Source, FailuresNameTheCommand) {
  Direct d;
  d.machine = make_machine({{"/home/alice/bad.sh", "echo 'open\n"}});
  ASSERT_TRUE(d.machine.vfs.put_file("/home/alice/bin.sh", {0xff, 0xfe}, "alice", 0));
  ASSERT_TRUE(d.machine.vfs.put_file("/home/alice/secret.sh", {'x'}, "alice", 0));
  ASSERT_TRUE(d.machine.vfs.set_mode("/home/alice/secret.sh", 0, "alice"));
  EXPECT_EQ(*d.run({"."}), status(2, ".: missing file\n"));
  EXPECT_EQ(*d.run({"source", "nope.sh"}), status(1, "source: not found: nope.sh\n"));
  EXPECT_EQ(*d.run({"source", "secret.sh"}),
            status(1, "source: permission denied: /home/alice/secret.sh\n"));
  EXPECT_EQ(*d.run({"source", "bin.sh"}), status(2, "source: file is not UTF-8\n"));
  EXPECT_EQ(*d.run({"source", "bad.sh"}), status(2, "source: unterminated quote\n"));
  // The positional parameters are untouched when the script never starts.
  EXPECT_EQ(d.machine.env.count("#"), 0u);

  const RunEnv deep{d.machine, d.context, 0, d.host, 32};
  const std::vector<std::string> args = {"source", "nope.sh"};
  EXPECT_EQ(*run_context_builtin(deep, args, {}),
            status(2, "shell: execution nesting exceeds 32\n"));
}

// ---- open ------------------------------------------------------------------------

TEST(OpenTarget, ChecksTheOneTargetAndRecordsIt) {
  auto m = make_machine({{"/home/alice/notes.txt", "n"}});
  m.installed_apps.insert("editor");
  using Args = std::vector<std::string>;
  const auto opened = [](std::string what) {
    ExecResult r;
    r.open = {std::move(what)};
    return r;
  };
  EXPECT_EQ(open_target(m, Args{"xdg-open", "notes.txt"}), opened("/home/alice/notes.txt"));
  EXPECT_EQ(open_target(m, Args{"desktop-open", "https://x.test/a?b"}),
            opened("https://x.test/a?b"));
  EXPECT_EQ(open_target(m, Args{"gio", "open", "file:///nowhere"}), opened("file:///nowhere"));

  const std::vector<std::pair<Args, ExecResult>> failures = {
      {{"xdg-open", "ftp://x"}, status(2, "xdg-open: no such file or directory: ftp://x\n")},
      {{"xdg-open", "a", "b"}, status(2, "xdg-open: expected exactly one file or URL\n")},
      {{"xdg-open"}, status(2, "xdg-open: expected exactly one file or URL\n")},
      {{"gio"}, status(2, "gio: expected exactly one file or URL\n")},
      {{"open", "-a", "Viewer", "x"},
       status(2, "open: unsupported option `-a`; open takes one target and no options\n")},
      {{"gio", "copy", "a", "b"},
       status(
           2,
           "gio: unsupported subcommand `copy`; this world models `gio open` and `gio trash`\n")},
  };
  for (const auto& [args, expected] : failures)
    EXPECT_EQ(open_target(m, args), expected) << args[0];

  m.installed_apps.clear();
  EXPECT_EQ(open_target(m, Args{"xdg-open", "notes.txt"}),
            status(3, "xdg-open: no application is installed on this machine to open it with\n"));
}

TEST(OpenTarget, ReachesTheLineResult) {
  Shell sh;
  sh.machine.installed_apps.insert("files");
  const ExecResult r = sh.run("xdg-open /tmp; echo done");
  EXPECT_EQ(r.open, std::vector<std::string>{"/tmp"});
  EXPECT_EQ(r.stdout, "done\n");
}

}  // namespace
}  // namespace zl::shell
