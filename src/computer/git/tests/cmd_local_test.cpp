// init, add, commit, config, status, log and diff in one repository.

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "computer/git/tests/cmd_fixture.hpp"

namespace zl::git {
namespace {

using testing::GitShell;

TEST(GitInit, CreatesOnceAndNeverTouchesAnExistingRepository) {
  GitShell sh;
  EXPECT_EQ(sh.ok("git init"), "Initialized repository in /w/.git\n");
  const std::string fresh = sh.state();
  EXPECT_EQ(fresh,
            R"({"branch":"main","refs":{},"commits":{},"index":{},"remotes":{},"config":{}})");
  EXPECT_EQ(fresh.size(), 76u);
  sh.ok("git config user.name Ada");
  const std::string configured = sh.state();
  EXPECT_EQ(sh.ok("git init"), "Reinitialized repository in /w/.git\n");
  EXPECT_EQ(sh.state(), configured);
  EXPECT_EQ(sh.ok("git init sub/inner"), "Initialized repository in /w/sub/inner/.git\n");
  EXPECT_EQ(sh.state("/w/sub/inner"), fresh);
  EXPECT_EQ(sh.fails("git init /x"), "git: permission denied: /\n");
}

TEST(GitCommit, StatusLettersAcrossAFilesLife) {
  GitShell sh;
  sh.ok("git init");
  sh.write("a.txt", "hi\n");
  EXPECT_EQ(sh.ok("git status"), "On branch main\n A a.txt\n");
  sh.ok("git add a.txt");
  EXPECT_EQ(sh.ok("git status"), "On branch main\nA  a.txt\n");
  const std::string out = sh.ok("git commit -m first");
  EXPECT_TRUE(std::regex_match(out, std::regex("\\[main [0-9a-f]{8}\\] first\n"))) << out;
  EXPECT_EQ(sh.ok("git status"), "On branch main\n");
  EXPECT_EQ(sh.fails("git commit -m again"), "git: nothing to commit\n");

  sh.write("a.txt", "edit\n");
  EXPECT_EQ(sh.ok("git status"), "On branch main\n M a.txt\n");
  sh.ok("git add a.txt");
  EXPECT_EQ(sh.ok("git status"), "On branch main\nM  a.txt\n");
  sh.write("a.txt", "again\n");
  sh.write("n.txt", "new\n");
  sh.ok("git add n.txt");
  sh.ok("rm n.txt");
  EXPECT_EQ(sh.ok("git status"), "On branch main\nMM a.txt\nAD n.txt\n");
  sh.ok("git add a.txt n.txt");
  sh.ok("git commit -m second");
  sh.ok("rm a.txt");
  EXPECT_EQ(sh.ok("git status"), "On branch main\n D a.txt\n");
  sh.ok("git add a.txt");
  EXPECT_EQ(sh.ok("git status"), "On branch main\nD  a.txt\n");
  sh.write("a.txt", "back\n");
  EXPECT_EQ(sh.ok("git status"), "On branch main\nDA a.txt\n");
}

TEST(GitCommit, RecordsParentAuthorTickAndAContentIdentifier) {
  GitShell sh;
  sh.ok("git init");
  sh.write("a.txt", "one");
  sh.ok("git add a.txt");
  sh.ok("git commit -m first");
  sh.ok("git config user.name Ada");
  sh.write("a.txt", "two");
  sh.now = 4242;
  const std::string out = sh.ok("git commit -am second");
  const Repository repo = sh.repository();
  ASSERT_EQ(repo.commits.size(), 2u);
  const std::string head = repo.refs.at("main");
  const Commit& second = repo.commits.at(head);
  EXPECT_EQ(out, "[main " + head.substr(0, 8) + "] second\n");
  EXPECT_EQ(commit_id(second).value(), head);
  ASSERT_EQ(second.parents.size(), 1u);
  const Commit& first = repo.commits.at(second.parents[0]);
  EXPECT_TRUE(first.parents.empty());
  EXPECT_EQ(first.author, "alice");  // the machine's user without user.name
  EXPECT_EQ(second.author, "Ada");
  EXPECT_EQ(second.tick, 4242u);
  EXPECT_EQ(second.files, (Tree{{"a.txt", {'t', 'w', 'o'}}}));

  // The same world and the same lines give the same identifiers.
  GitShell replay;
  replay.ok("git init");
  replay.write("a.txt", "one");
  replay.ok("git add a.txt");
  replay.ok("git commit -m first");
  replay.ok("git config user.name Ada");
  replay.write("a.txt", "two");
  replay.now = 4242;
  EXPECT_EQ(replay.ok("git commit -am second"), out);
  EXPECT_EQ(replay.state(), sh.state());
}

TEST(GitCommit, ArgumentErrors) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"git commit", "git: commit requires -m MESSAGE\n"},
      {"git commit -a", "git: commit requires -m MESSAGE\n"},
      {"git commit -m", "git: missing commit message\n"},
      {"git commit x -am", "git: missing commit message\n"},
      {"git commit -m first", "git: nothing to commit\n"},  // empty index, no commit
      {"git add", "git: add requires path\n"},
      {"git add ../elsewhere", "git: path outside repository\n"},
      {"git config", "git: config requires key\n"},
      {"git config missing.key", "git: config key not found\n"},
  };
  for (const auto& [line, err] : cases) {
    GitShell sh;
    sh.ok("git init");
    EXPECT_EQ(sh.fails(line), err) << line;
  }
}

TEST(GitCommit, MessageIsTheWordAfterTheFirstFlagEvenWhenItLooksLikeAnOption) {
  GitShell sh;
  sh.ok("git init");
  sh.write("a", "a");
  sh.ok("git add a");
  const std::string out = sh.ok("git commit -m -m");
  EXPECT_TRUE(out.ends_with("] -m\n")) << out;
}

TEST(GitCommit, CommitAllFollowsTrackedFilesOnly) {
  GitShell sh;
  sh.ok("git init");
  sh.write("a.txt", "a");
  sh.write("gone.txt", "g");
  sh.ok("git add -A");
  sh.ok("git commit -m base");
  sh.write("a.txt", "changed");
  sh.write("new.txt", "untracked");
  sh.ok("rm gone.txt");
  sh.ok("git commit -am msg");
  const Repository repo = sh.repository();
  EXPECT_EQ(repo.commits.at(repo.refs.at("main")).files,
            (Tree{{"a.txt", {'c', 'h', 'a', 'n', 'g', 'e', 'd'}}}));
  EXPECT_EQ(sh.ok("git status"), "On branch main\n A new.txt\n");
}

TEST(GitAdd, CoversWholeComponentsAndStagesDeletions) {
  GitShell sh;
  sh.ok("git init");
  for (const char* path : {"a", "d/b", "d/c", "dx"}) sh.write(path, path);
  EXPECT_EQ(sh.ok("git add nothing-matches"), "");
  EXPECT_TRUE(sh.repository().index.empty());
  sh.ok("git add d");
  EXPECT_EQ(sh.repository().index.size(), 2u);  // d/b and d/c, not dx
  sh.ok("git add -A");
  sh.ok("git commit -m all");
  sh.ok("rm d/b dx");
  sh.ok("cd d");
  sh.ok("git add .");
  EXPECT_EQ(sh.ok("git status"), "On branch main\nD  d/b\n D dx\n");
  sh.ok("git add -A");  // from a subdirectory: the whole repository
  EXPECT_EQ(sh.ok("git status"), "On branch main\nD  d/b\nD  dx\n");
}

TEST(GitCommit, ANonUtf8FileCannotBeCommitted) {
  GitShell sh;
  sh.ok("git init");
  sh.write("bin", "\xff");
  sh.ok("git add bin");
  const std::string staged = sh.state();
  EXPECT_EQ(sh.fails("git commit -m binary"), "git: remote Git supports UTF-8 files\n");
  EXPECT_EQ(sh.state(), staged);
  EXPECT_TRUE(sh.repository().commits.empty());
}

TEST(GitConfig, SetsReplacesAndReads) {
  GitShell sh;
  sh.ok("git init");
  EXPECT_EQ(sh.ok("git config user.name Ada extra"), "");
  EXPECT_EQ(sh.ok("git config user.name"), "Ada\n");
  sh.ok("git config user.name Grace");
  EXPECT_EQ(sh.ok("git config user.name"), "Grace\n");
}

TEST(GitIgnore, IgnoredUntrackedFilesAreNeitherListedNorStaged) {
  GitShell sh;
  sh.ok("git init");
  sh.write(".gitignore", "*.log\n");
  sh.write("a.log", "x");
  sh.write("keep.txt", "k");
  EXPECT_EQ(sh.ok("git status"), "On branch main\n A .gitignore\n A keep.txt\n");
  sh.ok("git add .");
  EXPECT_FALSE(sh.repository().index.contains("a.log"));
}

TEST(GitLog, WalksFirstParentsNewestFirst) {
  GitShell sh;
  sh.ok("git init");
  EXPECT_EQ(sh.ok("git log"), "");
  sh.write("a", "1");
  sh.ok("git add a");
  sh.now = 7;
  sh.ok("git commit -m first");
  sh.write("a", "2");
  sh.ok("git add a");
  sh.now = 8;
  sh.ok("git commit -m 'two\nlines'");
  const Repository repo = sh.repository();
  const std::string second = repo.refs.at("main");
  const std::string first = repo.commits.at(second).parents.at(0);
  EXPECT_EQ(sh.ok("git log"), "commit " + second +
                                  "\nAuthor: alice\nTick: 8\n\n    two\nlines\n\n" + "commit " +
                                  first + "\nAuthor: alice\nTick: 7\n\n    first\n\n");
}

TEST(GitLog, BrokenAncestryIsReported) {
  auto commit = [](std::string parent) {
    Commit c;
    if (!parent.empty()) c.parents.push_back(std::move(parent));
    c.message = "m";
    return c;
  };
  struct Case {
    const char* head;
    const char* err;
  };
  for (const Case& c : {Case{"aaaa", "git: cyclic commit ancestry\n"},
                        Case{"cccc", "git: missing commit object\n"}}) {
    GitShell sh;
    sh.ok("git init");
    Repository repo;
    repo.refs["main"] = c.head;
    repo.commits["aaaa"] = commit("bbbb");
    repo.commits["bbbb"] = commit("aaaa");
    sh.write(".git/state.json", write_repository(repo));
    EXPECT_EQ(sh.fails("git log"), c.err) << c.head;
  }
}

TEST(GitDiff, PrintsWholeOldAndNewLines) {
  GitShell sh;
  sh.ok("git init");
  sh.write("a.txt", "x\n");
  sh.write("gone.txt", "old\nlast");
  sh.ok("git add -A");
  sh.ok("git commit -m base");
  EXPECT_EQ(sh.ok("git diff"), "");
  sh.write("a.txt", "y\r\nz\n");
  sh.write("new.txt", "n\n\n");
  sh.ok("rm gone.txt; git add gone.txt");
  EXPECT_EQ(sh.ok("git diff other-path-args-are-ignored"),
            "--- a/a.txt\n+++ b/a.txt\n-x\n+y\n+z\n--- a/new.txt\n+++ b/new.txt\n+n\n+\n");
  EXPECT_EQ(sh.ok("git diff --cached"), "--- a/gone.txt\n+++ b/gone.txt\n-old\n-last\n");
  EXPECT_EQ(sh.ok("git diff --staged"), sh.ok("git diff --cached"));
}

}  // namespace
}  // namespace zl::git
