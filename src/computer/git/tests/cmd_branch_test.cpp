// branch, switch and checkout; restore and reset.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "computer/git/tests/cmd_fixture.hpp"

namespace zl::git {
namespace {

using testing::GitShell;

// A repository with one commit holding a.txt ("one\n") and dir/b.txt.
struct OneCommit : GitShell {
  OneCommit() {
    ok("git init");
    write("a.txt", "one\n");
    write("dir/b.txt", "b\n");
    ok("git add -A");
    ok("git commit -m first");
  }
  std::string head() { return repository().refs.at(repository().branch); }
};

TEST(GitBranch, ListsAndCreatesRefs) {
  GitShell empty;
  empty.ok("git init");
  EXPECT_EQ(empty.ok("git branch"), "");
  EXPECT_EQ(empty.fails("git branch dev"), "git: no commits\n");

  OneCommit sh;
  EXPECT_EQ(sh.ok("git branch dev"), "");
  EXPECT_EQ(sh.ok("git branch"), "  dev\n* main\n");  // name order
  EXPECT_EQ(sh.fails("git branch dev"), "git: branch already exists\n");
  EXPECT_EQ(sh.repository().refs.at("dev"), sh.head());
  EXPECT_EQ(sh.repository().branch, "main");
}

TEST(GitSwitch, MovesFilesIndexAndBranch) {
  OneCommit sh;
  EXPECT_EQ(sh.ok("git switch -c topic"), "Switched to branch topic\n");
  sh.ok("rm a.txt");
  sh.write("c.txt", "c\n");
  sh.ok("git add -A");
  sh.ok("git commit -m topic");
  EXPECT_EQ(sh.ok("git checkout main"), "Switched to branch main\n");
  EXPECT_EQ(sh.file("/w/a.txt"), "one\n");
  EXPECT_FALSE(sh.exists("/w/c.txt"));
  EXPECT_EQ(sh.ok("git status"), "On branch main\n");
  EXPECT_EQ(sh.ok("git switch topic"), "Switched to branch topic\n");
  EXPECT_FALSE(sh.exists("/w/a.txt"));
  EXPECT_EQ(sh.file("/w/c.txt"), "c\n");
  EXPECT_EQ(sh.ok("git status"), "On branch topic\n");
  EXPECT_EQ(sh.ok("git checkout -b again"), "Switched to branch again\n");
  EXPECT_EQ(sh.repository().refs.at("again"), sh.repository().refs.at("topic"));
}

TEST(GitSwitch, RefusalsInTheirOrder) {
  struct Case {
    const char* setup;  // a shell line run first, or ""
    const char* line;
    const char* err;
  };
  const std::vector<Case> cases = {
      {"", "git switch", "git: missing branch\n"},
      {"", "git switch -c", "git: missing branch\n"},
      {"", "git switch nope", "git: unknown branch\n"},
      {"", "git checkout a.txt", "git: unknown branch\n"},  // no "--": a branch name
      {"", "git switch -c main", "git: branch exists\n"},
      // Local changes are reported before the name is looked at.
      {"echo x > a.txt", "git switch nope",
       "git: commit or discard local changes before checkout\n"},
      {"echo x > new.txt", "git switch main",
       "git: commit or discard local changes before checkout\n"},
      {"echo x > a.txt; git add a.txt; echo one > a.txt", "git switch main",
       "git: commit or discard local changes before checkout\n"},
  };
  for (const Case& c : cases) {
    OneCommit sh;
    if (*c.setup) sh.ok(c.setup);
    const std::string before = sh.state();
    EXPECT_EQ(sh.fails(c.line), c.err) << c.line;
    EXPECT_EQ(sh.state(), before) << c.line;
  }
}

TEST(GitSwitch, AnIgnoredFileDoesNotBlockAndANewRepositoryGetsNoRef) {
  OneCommit sh;
  sh.write(".gitignore", "*.tmp\n");
  sh.ok("git add .gitignore; git commit -m ignore");
  sh.write("scratch.tmp", "x");
  sh.ok("git branch dev");
  EXPECT_EQ(sh.ok("git switch dev"), "Switched to branch dev\n");
  EXPECT_EQ(sh.file("/w/scratch.tmp"), "x");

  GitShell fresh;
  fresh.ok("git init");
  EXPECT_EQ(fresh.ok("git switch -c topic"), "Switched to branch topic\n");
  const Repository repo = fresh.repository();
  EXPECT_EQ(repo.branch, "topic");
  EXPECT_TRUE(repo.refs.empty());
}

TEST(GitRestore, CopiesFromTheIndexOrARevision) {
  OneCommit sh;
  sh.write("a.txt", "two\n");
  sh.ok("git commit -am second");
  sh.write("a.txt", "edited\n");
  EXPECT_EQ(sh.ok("git restore a.txt"), "");
  EXPECT_EQ(sh.file("/w/a.txt"), "two\n");
  sh.write("a.txt", "edited\n");
  EXPECT_EQ(sh.ok("git checkout -- a.txt"), "");
  EXPECT_EQ(sh.file("/w/a.txt"), "two\n");

  EXPECT_EQ(sh.ok("git checkout HEAD~1 -- a.txt"), "");  // files only, index kept
  EXPECT_EQ(sh.file("/w/a.txt"), "one\n");
  EXPECT_EQ(sh.ok("git status"), "On branch main\n M a.txt\n");
  sh.ok("git restore a.txt");

  sh.ok("git restore --source=HEAD~1 a.txt");  // work tree only
  EXPECT_EQ(sh.file("/w/a.txt"), "one\n");
  EXPECT_EQ(sh.repository().index.at("a.txt"), (std::vector<uint8_t>{'t', 'w', 'o', '\n'}));
  sh.ok("git restore a.txt");
  sh.ok("git restore -S --source=HEAD~1 a.txt");  // index only
  EXPECT_EQ(sh.file("/w/a.txt"), "two\n");
  EXPECT_EQ(sh.ok("git status"), "On branch main\nMM a.txt\n");
  sh.ok("git restore --staged a.txt");  // index back to HEAD
  EXPECT_EQ(sh.ok("git status"), "On branch main\n");
  sh.ok("git restore -S -W --source=HEAD~1 a.txt");  // both
  EXPECT_EQ(sh.file("/w/a.txt"), "one\n");
  EXPECT_EQ(sh.ok("git status"), "On branch main\nM  a.txt\n");
}

TEST(GitRestore, UnstagesNewFilesAndRemovesUntrackedSelections) {
  OneCommit sh;
  sh.write("new.txt", "n");
  sh.ok("git add new.txt");
  sh.ok("git restore --staged new.txt");
  EXPECT_EQ(sh.ok("git status"), "On branch main\n A new.txt\n");
  EXPECT_EQ(sh.ok("git checkout -- new.txt"), "");  // neither staged nor committed: deleted
  EXPECT_FALSE(sh.exists("/w/new.txt"));
  const std::vector<std::pair<const char*, const char*>> refusals = {
      {"git restore", "git: you must specify path(s) to restore\n"},
      {"git restore nothing-here", "git: you must specify path(s) to restore\n"},
      {"git checkout --", "git: you must specify path(s) to check out\n"},
      {"git restore ../x", "git: path outside repository\n"},
      {"git restore --source=HEAD~5 a.txt", "git: HEAD~5 is before the first commit\n"},
  };
  for (const auto& [line, err] : refusals) EXPECT_EQ(sh.fails(line), err) << line;
}

TEST(GitReset, ModesMoveTheBranchIndexAndFiles) {
  OneCommit sh;
  const std::string first = sh.head();
  sh.write("a.txt", "two\n");
  sh.ok("git commit -am second");
  const std::string second = sh.head();

  EXPECT_EQ(sh.ok("git reset --soft HEAD~1"), "");
  EXPECT_EQ(sh.head(), first);
  EXPECT_EQ(sh.ok("git status"), "On branch main\nM  a.txt\n");

  sh.ok("git reset --soft " + second.substr(0, 6));
  EXPECT_EQ(sh.ok("git reset HEAD~1"), "Unstaged changes after reset:\nM\ta.txt\n");
  EXPECT_EQ(sh.ok("git status"), "On branch main\n M a.txt\n");

  sh.write("untracked.txt", "u");
  EXPECT_EQ(sh.ok("git reset --hard"), "");
  EXPECT_EQ(sh.file("/w/a.txt"), "one\n");
  EXPECT_FALSE(sh.exists("/w/untracked.txt"));
  EXPECT_EQ(sh.ok("git status"), "On branch main\n");
}

TEST(GitReset, BeforeTheFirstCommitAndWithPaths) {
  OneCommit sh;
  EXPECT_EQ(sh.ok("git reset HEAD~1"), "Unstaged changes after reset:\nA\ta.txt\nA\tdir/b.txt\n");
  EXPECT_FALSE(sh.repository().refs.contains("main"));
  EXPECT_EQ(sh.ok("git status"), "On branch main\n A a.txt\n A dir/b.txt\n");
  EXPECT_EQ(sh.ok("git log"), "");

  OneCommit paths;
  paths.write("a.txt", "x\n");
  paths.write("dir/b.txt", "y\n");
  paths.ok("git add -A");
  EXPECT_EQ(paths.ok("git reset a.txt"), "Unstaged changes after reset:\nM\ta.txt\n");
  EXPECT_EQ(paths.ok("git status"), "On branch main\n M a.txt\nM  dir/b.txt\n");
  EXPECT_EQ(paths.fails("git reset --hard a.txt"), "git: cannot do a hard reset with paths\n");
  EXPECT_EQ(paths.fails("git reset --soft main a.txt"), "git: cannot do a soft reset with paths\n");
}

TEST(GitReset, HardKeepsIgnoredFiles) {
  OneCommit sh;
  sh.write(".gitignore", "*.log\n");
  sh.ok("git add .gitignore; git commit -m ignore");
  sh.write("run.log", "l");
  sh.write("loose.txt", "t");
  sh.ok("git reset --hard");
  EXPECT_TRUE(sh.exists("/w/run.log"));
  EXPECT_FALSE(sh.exists("/w/loose.txt"));
}

}  // namespace
}  // namespace zl::git
