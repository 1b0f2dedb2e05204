#include <gtest/gtest.h>

#include "computer/vfs.hpp"

namespace zl::computer {
namespace {

Bytes bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

// 100 directories of 100 files each below /data.
Vfs big_tree() {
  Vfs vfs;
  for (int d = 0; d < 100; ++d) {
    const std::string dir = "/data/d" + std::to_string(d);
    EXPECT_TRUE(vfs.put_dir_all(dir, "u", 0).has_value());
    for (int f = 0; f < 100; ++f) {
      EXPECT_TRUE(vfs.put_file(dir + "/f" + std::to_string(f), bytes("x"), "u", 0).has_value());
    }
  }
  return vfs;
}

TEST(VfsCopyOnWrite, OneWriteCopiesOnlyItsPath) {
  const Vfs snapshot = big_tree();
  ASSERT_EQ(snapshot.nodes.size(), 1u + 1u + 100u + 10000u);
  Vfs live = snapshot;
  EXPECT_TRUE(live.nodes.shares_with(snapshot.nodes));

  ASSERT_TRUE(live.write_file("/data/d57/f33", bytes("changed"), "u", 9).has_value());
  const NodeMap::Unshared rewrite = live.nodes.unshared_with(snapshot.nodes);
  EXPECT_EQ(rewrite.inodes, 1u);
  EXPECT_LE(rewrite.trie_nodes, 3u);  // ids below 32^3 sit three levels deep
  EXPECT_EQ(*snapshot.read_file("/data/d57/f33"), bytes("x"));
  EXPECT_EQ(*live.read_file("/data/d57/f33"), bytes("changed"));

  // Creating a file changes its directory and adds one node.
  Vfs other = snapshot;
  ASSERT_TRUE(other.write_file("/data/d3/new", bytes("n"), "u", 9).has_value());
  const NodeMap::Unshared create = other.nodes.unshared_with(snapshot.nodes);
  EXPECT_EQ(create.inodes, 2u);
  EXPECT_LE(create.trie_nodes, 6u);
  EXPECT_FALSE(snapshot.exists("/data/d3/new"));

  // Removing a subtree leaves the snapshot whole.
  Vfs pruned = snapshot;
  ASSERT_TRUE(pruned.remove("/data/d9", true, "u").has_value());
  EXPECT_EQ(pruned.nodes.size(), snapshot.nodes.size() - 101);
  EXPECT_TRUE(snapshot.exists("/data/d9/f99"));
  EXPECT_TRUE(snapshot.validate().has_value());
  EXPECT_TRUE(pruned.validate().has_value());
}

TEST(VfsCopyOnWrite, NodeMapOrderAndGrowth) {
  NodeMap map;
  for (const uint64_t id :
       {uint64_t{5}, uint64_t{1} << 40, uint64_t{1}, ~uint64_t{0}, uint64_t{33}}) {
    Inode n;
    n.id = id;
    map.put(n);
  }
  const NodeMap before = map;
  std::vector<uint64_t> seen;
  map.for_each([&](uint64_t key, const Inode& n) {
    EXPECT_EQ(key, n.id);
    seen.push_back(key);
  });
  EXPECT_EQ(seen, (std::vector<uint64_t>{1, 5, 33, uint64_t{1} << 40, ~uint64_t{0}}));
  EXPECT_TRUE(map.erase(33));
  EXPECT_FALSE(map.erase(33));
  EXPECT_FALSE(map.contains(33));
  EXPECT_TRUE(before.contains(33));
  EXPECT_EQ(map.size(), 4u);
  map.mut(5).owner = "changed";
  EXPECT_EQ(before.at(5).owner, "");
  for (const uint64_t id : {uint64_t{1}, uint64_t{5}, uint64_t{1} << 40, ~uint64_t{0}}) {
    EXPECT_TRUE(map.erase(id));
  }
  EXPECT_TRUE(map.empty());
  EXPECT_EQ(before.size(), 5u);
}

}  // namespace
}  // namespace zl::computer
