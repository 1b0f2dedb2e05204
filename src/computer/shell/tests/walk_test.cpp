#include "computer/shell/walk.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "computer/shell/tests/shell_fixture.hpp"

namespace zl::shell {
namespace {

using testing::make_machine;

std::vector<std::string> paths(const std::vector<TreeEntry>& entries) {
  std::vector<std::string> out;
  for (const TreeEntry& e : entries) out.push_back(e.path);
  return out;
}

TEST(WalkTree, ListsInByteOrderOfWholePaths) {
  computer::Computer m =
      make_machine({{"/w/d/x", "xx"}, {"/w/d.txt", "hello"}, {"/w/d0", ""}, {"/w/a/b/c", "c"}});
  ASSERT_TRUE(m.vfs.put_dir_all("/w/empty", "alice", 0));
  // "." sorts before "/" and "/" before "0": not a depth-first listing.
  const std::vector<TreeEntry> expected = {
      {"/w", 4096, true},     {"/w/a", 4096, true}, {"/w/a/b", 4096, true},
      {"/w/a/b/c", 1, false}, {"/w/d", 4096, true}, {"/w/d.txt", 5, false},
      {"/w/d/x", 2, false},   {"/w/d0", 0, false},  {"/w/empty", 4096, true},
  };
  EXPECT_EQ(walk_tree(m, "/w"), expected);
  // Trailing slashes never double a slash in the listed paths.
  EXPECT_EQ(walk_tree(m, "/w//"), expected);
}

TEST(WalkTree, RootsThatAreFilesLinksOrMissing) {
  computer::Computer m = make_machine({{"/w/sub/f", "abc"}});
  ASSERT_TRUE(computer::create_symlink(m.vfs, "/w/sub", "/w/link", "alice", 0));
  ASSERT_TRUE(computer::create_symlink(m.vfs, "/w", "/w/sub/loop", "alice", 0));
  EXPECT_EQ(walk_tree(m, "/w/sub/f"), (std::vector<TreeEntry>{{"/w/sub/f", 3, false}}));
  EXPECT_EQ(walk_tree(m, "/nowhere"), std::vector<TreeEntry>{});
  // A link is one entry sized by its target text; nothing is listed through it,
  // so a link back up the tree cannot loop.
  EXPECT_EQ(walk_tree(m, "/w"), (std::vector<TreeEntry>{{"/w", 4096, true},
                                                        {"/w/link", 6, false},
                                                        {"/w/sub", 4096, true},
                                                        {"/w/sub/f", 3, false},
                                                        {"/w/sub/loop", 2, false}}));
  EXPECT_EQ(walk_tree(m, "/w/link"), (std::vector<TreeEntry>{{"/w/link", 6, false}}));
}

TEST(WalkTree, WholeMachineFromTheRoot) {
  computer::Computer m = make_machine({{"/w/f", "x"}});
  const std::vector<std::string> all = paths(walk_tree(m, "/"));
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all.front(), "/");
  EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
  EXPECT_NE(std::find(all.begin(), all.end(), "/w/f"), all.end());
  EXPECT_NE(std::find(all.begin(), all.end(), "/home/alice"), all.end());
  EXPECT_EQ(std::find(all.begin(), all.end(), "//w"), all.end());
}

}  // namespace
}  // namespace zl::shell
