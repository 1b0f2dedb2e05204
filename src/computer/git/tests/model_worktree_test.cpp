#include <gtest/gtest.h>

#include <string>

#include "computer/git/ignore.hpp"
#include "computer/git/pathspec.hpp"
#include "computer/git/worktree.hpp"
#include "computer/shell/tests/shell_fixture.hpp"
#include "computer/vfs.hpp"

namespace zl::git {
namespace {

std::vector<uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

std::vector<std::string> paths_of(const Tree& tree) {
  std::vector<std::string> out;
  for (const auto& [path, content] : tree) out.push_back(path);
  return out;
}

using Paths = std::vector<std::string>;
const std::string k_root = "/home/alice/repo";

struct Machine {
  shell::testing::Shell sh;
  computer::Computer& m = sh.machine;
  void put(std::string_view path, std::string_view content = "") {
    const std::string full = k_root + "/" + std::string(path);
    ASSERT_TRUE(m.vfs.create_dir_all(full.substr(0, full.rfind('/')), "alice", 1));
    ASSERT_TRUE(m.vfs.write_file(full, bytes(content), "alice", 1));
  }
};

TEST(GitWorktree, SnapshotKeepsReadableFilesBelowTheRootWithoutTheStateDirectory) {
  Machine w;
  w.put("a", "1");
  w.put("sub/b", "2");
  w.put(".git/state.json", "{}");
  w.put("sub/.git/x", "3");
  w.put("secret", "4");
  ASSERT_TRUE(w.m.vfs.set_mode(k_root + "/secret", 0, "alice"));
  ASSERT_TRUE(w.m.vfs.create_dir_all("/home/alice/elsewhere", "alice", 1));
  ASSERT_TRUE(w.m.vfs.write_file("/home/alice/elsewhere/e", bytes("5"), "alice", 1));
  ASSERT_TRUE(
      computer::create_symlink(w.m.vfs, "/home/alice/elsewhere", k_root + "/dirlink", "alice", 1));
  ASSERT_TRUE(computer::create_symlink(w.m.vfs, k_root + "/a", k_root + "/filelink", "alice", 1));
  ASSERT_TRUE(computer::create_symlink(w.m.vfs, k_root, "/home/alice/alias", "alice", 1));
  // A sibling whose name extends the root's is not below it.
  ASSERT_TRUE(w.m.vfs.create_dir_all("/home/alice/repo2", "alice", 1));
  ASSERT_TRUE(w.m.vfs.write_file("/home/alice/repo2/c", bytes("6"), "alice", 1));

  const Tree snap = scan_worktree(w.m, k_root);
  EXPECT_EQ(paths_of(snap), (Paths{"a", "sub/.git/x", "sub/b"}));
  EXPECT_EQ(snap.at("sub/b"), bytes("2"));
  EXPECT_EQ(scan_worktree(w.m, k_root + "//"), snap);
  EXPECT_TRUE(scan_worktree(w.m, "/home/alice/alias").empty());
  EXPECT_TRUE(scan_worktree(w.m, "/home/alice/missing").empty());

  w.m.user = "root";
  EXPECT_EQ(paths_of(scan_worktree(w.m, k_root)), (Paths{"a", "secret", "sub/.git/x", "sub/b"}));
  const Tree whole = scan_worktree(w.m, "/");
  EXPECT_TRUE(whole.contains("home/alice/repo/a"));
  EXPECT_TRUE(whole.contains("home/alice/repo/.git/state.json"));  // only "/.git" is left out

  // A plain file named ".git" in the root is part of the tree.
  Machine f;
  f.put(".git", "not a directory");
  EXPECT_EQ(paths_of(scan_worktree(f.m, k_root)), (Paths{".git"}));
}

TEST(GitWorktree, ChangesAndResetReport) {
  const Tree base{{"a", bytes("1")}, {"b", bytes("2")}};
  const Tree other{{"a", bytes("1")}, {"b", bytes("3")}, {"c", {}}};
  EXPECT_EQ(tree_changes(base, other), (ChangeMap{{"b", 'M'}, {"c", 'A'}}));
  EXPECT_EQ(tree_changes(other, base), (ChangeMap{{"b", 'M'}, {"c", 'D'}}));
  EXPECT_EQ(reset_report(base, base), "");
  EXPECT_EQ(reset_report(Tree{{"a", bytes("x")}}, Tree{}), "Unstaged changes after reset:\nD\ta\n");
  EXPECT_EQ(reset_report(Tree{{"b", {}}, {"z", {}}}, Tree{{"a", {}}, {"b", {1}}}),
            "Unstaged changes after reset:\nA\ta\nM\tb\nD\tz\n");
}

TEST(GitWorktree, WriteRemovesThenWritesAndStopsAtTheFirstFailure) {
  Machine w;
  w.put("keep", "old");
  w.put("gone/x", "x");
  const Tree old_tree{{"gone/x", bytes("x")}, {"keep", bytes("old")}};
  const Tree new_tree{{"keep", bytes("new")}, {"n/deep/y", bytes("y")}};
  ASSERT_TRUE(write_worktree(w.m, k_root, old_tree, new_tree, 9));
  EXPECT_FALSE(w.m.vfs.exists(k_root + "/gone/x"));
  EXPECT_TRUE(w.m.vfs.metadata(k_root + "/gone", false)->is_dir);  // emptied, kept
  EXPECT_EQ(w.sh.file(k_root + "/keep"), "new");
  EXPECT_EQ(w.sh.file(k_root + "/n/deep/y"), "y");
  EXPECT_EQ(w.m.vfs.metadata(k_root + "/n/deep/y", false)->modified, 9u);

  // Removal failures are ignored; a write failure ends the pass.
  ASSERT_TRUE(w.m.vfs.set_mode(k_root + "/keep", 0444, "alice"));
  const Tree blocked{{"a", bytes("a")}, {"keep", bytes("x")}, {"z", bytes("z")}};
  EXPECT_EQ(write_worktree(w.m, k_root, Tree{{"never", {}}}, blocked, 10),
            std::unexpected(std::string("permission denied: /home/alice/repo/keep")));
  EXPECT_EQ(w.sh.file(k_root + "/a"), "a");
  EXPECT_EQ(w.sh.file(k_root + "/keep"), "new");
  EXPECT_FALSE(w.m.vfs.exists(k_root + "/z"));
}

TEST(GitWorktree, SafeTreePaths) {
  for (const char* ok : {"a/b", "a/.gitignore", ".forge/x", "a.git", ".gitx/y", "...", "é"}) {
    EXPECT_TRUE(is_safe_tree_path(ok)) << ok;
  }
  for (const char* bad : {"", "/a", "a//b", "a/", "./a", "a/../b", "..", ".GIT/config", "x/.Git",
                          ".git", "a:b", "a\\b"}) {
    EXPECT_FALSE(is_safe_tree_path(bad)) << bad;
  }
  EXPECT_FALSE(is_safe_tree_path(std::string_view("a\0b", 3)));
}

// A repository with one commit on main ({src/a, src/b, notes.txt}), an index
// that also holds staged/s, and a working tree without src/b but with new/n.
struct Selection : Machine {
  Repository repo;
  std::string head_id = "abcd" + std::string(60, '1');
  Selection() {
    repo.commits[head_id].files = {{"notes.txt", {}}, {"src/a", {}}, {"src/b", {}}, {"srcx", {}}};
    repo.refs["main"] = head_id;
    repo.index = {{"staged/s", {}}};
    put("src/a");
    put("new/n");
    put("notes.txt");
    m.cwd = k_root;
  }
  GitResult<PathSelection> select(std::vector<std::string> args) {
    return select_paths(args, repo, k_root, m, "HEAD");
  }
};

TEST(GitPathSelection, RevisionAndPathArguments) {
  Selection s;
  struct Case {
    std::vector<std::string> args;
    std::string revision;
    Paths paths;
  };
  const Case cases[] = {
      {{"main", "src"}, "main", {"src/a", "src/b"}},
      {{"--", "main", "src"}, "HEAD", {"src/a", "src/b"}},
      {{"notes.txt"}, "HEAD", {"notes.txt"}},
      {{"--", "src/a", "--", "new"}, "HEAD", {"new/n", "src/a"}},
      {{"", "src/", "-p", "staged"}, "", {"src/a", "src/b", "staged/s"}},
      {{"abcd", "srcx"}, "abcd", {"srcx"}},
      {{"--", "abcd"}, "HEAD", {}},
      {{"sr"}, "HEAD", {}},
      {{"mian", "src"}, "HEAD", {"src/a", "src/b"}},  // a misspelt branch selects nothing
      {{"--", "-x"}, "HEAD", {}},
      {{"-S"}, "HEAD", {}},
      // The revision's own tree is a source: src/b exists only at HEAD.
      {{"main~1", "src"}, "main~1", {"src/a"}},
  };
  for (const Case& c : cases) {
    auto got = s.select(c.args);
    ASSERT_TRUE(got) << c.args.size() << ": " << got.error();
    EXPECT_EQ(got->revision, c.revision) << testing::PrintToString(c.args);
    EXPECT_EQ(got->paths, c.paths) << testing::PrintToString(c.args);
  }
}

TEST(GitPathSelection, DirectoriesAndErrors) {
  Selection s;
  const Paths every{"new/n", "notes.txt", "src/a", "src/b", "srcx", "staged/s"};
  EXPECT_EQ(s.select({"."})->paths, every);
  s.m.cwd = k_root + "/src";
  EXPECT_EQ(s.select({"."})->paths, (Paths{"src/a", "src/b"}));
  EXPECT_EQ(s.select({"../new"})->paths, (Paths{"new/n"}));
  s.m.cwd = k_root;
  EXPECT_EQ(s.select({"src", "../other"}),
            GitResult<PathSelection>(std::unexpected(std::string("path outside repository"))));
  s.repo.refs["broken"] = std::string(64, 'f');
  EXPECT_EQ(select_paths({"src"}, s.repo, k_root, s.m, "broken"),
            GitResult<PathSelection>(std::unexpected(std::string("missing commit object"))));
}

}  // namespace
}  // namespace zl::git
