// The git command frame: "-C", exit statuses and error wrapping, the load
// and check of the state file, and the rule that a failure writes nothing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "computer/git/command.hpp"
#include "computer/git/tests/cmd_fixture.hpp"

namespace zl::git {
namespace {

using testing::GitShell;

TEST(GitFrame, RefusalsAndTheirStatuses) {
  struct Case {
    bool in_repository;
    const char* line;
    const char* stderr;
    int32_t status;
  };
  const std::vector<Case> cases = {
      {false, "git status", "git: not a git repository\n", 1},
      {false, "git frobnicate", "git: not a git repository\n", 1},
      {false, "git -x", "git: unknown option: -x\nusage: git [-C <path>] <command> [<args>]\n", 2},
      {true, "git --version",
       "git: unknown option: --version\nusage: git [-C <path>] <command> [<args>]\n", 2},
      {true, "git frobnicate", "git: unsupported command: frobnicate\n", 2},
      {true, "git Status", "git: unsupported command: Status\n", 2},
      {true, "git ''", "git: unsupported command: \n", 2},
      {true, "git merge dev", "git: unsupported command: merge\n", 2},
      {true, "git rm a.txt", "git: unsupported command: rm\n", 2},
      {true, "git -C nowhere status", "git: invalid -C directory\n", 1},
  };
  for (const Case& c : cases) {
    GitShell sh;
    if (c.in_repository) sh.ok("git init");
    EXPECT_EQ(sh.fails(c.line, c.status), c.stderr) << c.line;
  }
}

TEST(GitFrame, DashCRefusalsHaveNoFinalNewline) {
  GitShell sh;
  sh.write("file", "x");
  const std::vector<std::string> alone = {"-C"};
  const shell::ToolOutput a = command(sh.machine, alone, sh.now, sh.host);
  EXPECT_EQ(a.stderr, "git: -C requires path");
  EXPECT_EQ(a.exit_code, 1u);
  const std::vector<std::string> not_dir = {"-C", "file", "status"};
  const shell::ToolOutput b = command(sh.machine, not_dir, sh.now, sh.host);
  EXPECT_EQ(b.stderr, "git: invalid -C directory");
  EXPECT_EQ(b.exit_code, 1u);
}

TEST(GitFrame, DashCWorksThereAndPutsTheWorkingDirectoryBack) {
  GitShell sh;
  sh.ok("mkdir -p sub/deeper");
  EXPECT_EQ(sh.ok("git -C sub init"), "Initialized repository in /w/sub/.git\n");
  EXPECT_EQ(sh.ok("pwd"), "/w\n");
  // Repeated, each relative to the one before; the search runs upward from there.
  EXPECT_EQ(sh.ok("git -C sub -C deeper status"), "On branch main\n");
  EXPECT_EQ(sh.fails("git -C sub frobnicate", 2), "git: unsupported command: frobnicate\n");
  EXPECT_EQ(sh.ok("pwd"), "/w\n");
  EXPECT_EQ(sh.machine.cwd, "/w");
}

TEST(GitFrame, NoArgumentsIsStatusAndRewritesTheStateFileCompactly) {
  GitShell sh;
  sh.ok("git init");
  sh.write(".git/state.json",
           "{ \"branch\": \"main\",\n \"refs\": {}, \"commits\": {}, \"index\": {},\n"
           "  \"remotes\": {}, \"extra\": [1] }\n");
  EXPECT_EQ(sh.ok("git"), "On branch main\n");
  EXPECT_EQ(sh.state(),
            R"({"branch":"main","refs":{},"commits":{},"index":{},"remotes":{},"config":{}})");
}

TEST(GitFrame, AFailedSubcommandLeavesTheStateFileAsItWas) {
  GitShell sh;
  sh.ok("git init");
  sh.write("a.txt", "a");
  sh.write("b.txt", "b");
  sh.ok("git add a.txt");
  const std::string before = sh.state();
  EXPECT_EQ(sh.fails("git add b.txt ../outside"), "git: path outside repository\n");
  EXPECT_EQ(sh.state(), before);
  // commit -a stages before it finds that there is no message: dropped too.
  sh.write("a.txt", "changed");
  EXPECT_EQ(sh.fails("git commit -a"), "git: commit requires -m MESSAGE\n");
  EXPECT_EQ(sh.state(), before);
}

TEST(GitFrame, StoredStateIsCheckedBeforeAnySubcommand) {
  GitShell sh;
  sh.ok("git init");
  sh.write(".git/state.json",
           R"({"branch":"main","refs":{},"commits":{},"index":{"../x":[]},"remotes":{}})");
  for (const char* line : {"git status", "git log", "git frobnicate"}) {
    EXPECT_EQ(sh.fails(line), "git: unsafe repository tree path\n") << line;
  }
  // init does not load the record.
  EXPECT_EQ(sh.ok("git init"), "Reinitialized repository in /w/.git\n");

  sh.write(".git/state.json", R"({"branch":"main","refs":{}})");
  const std::string err = sh.fails("git status");
  EXPECT_TRUE(err.starts_with("git: missing field")) << err;
  EXPECT_NE(err.find(" at line 1 column "), std::string::npos) << err;
}

TEST(GitFrame, ASaveThatFailsDropsTheOutput) {
  GitShell sh;
  sh.ok("git init");
  ASSERT_TRUE(sh.machine.vfs.set_mode("/w/.git/state.json", 0444, "alice"));
  EXPECT_EQ(sh.fails("git status"), "git: permission denied: /w/.git/state.json\n");
}

}  // namespace
}  // namespace zl::git
