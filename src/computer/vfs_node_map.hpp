#pragma once
// The node table of a file system: inode id -> Inode, iterated in ascending
// id order. A persistent 32-way trie over the id bits: copies share every
// trie node and every inode, and a change copies only the trie nodes on the
// way to the changed id plus that one inode. A snapshot of a tree with tens
// of thousands of nodes therefore pays a handful of small copies for its
// first write instead of the whole table.

#include <cstdint>
#include <functional>
#include <memory>

#include "computer/vfs_inode.hpp"

namespace zl::computer {

class NodeMap {
 public:
  NodeMap() = default;

  const Inode* find(uint64_t id) const;
  bool contains(uint64_t id) const { return find(id) != nullptr; }
  // The node with this id; a missing id is a broken invariant (panic).
  const Inode& at(uint64_t id) const;
  // The node made exclusive to this map for writing; a missing id panics.
  Inode& mut(uint64_t id);
  // Inserts the node under the key, replacing what the key held. Only a
  // table read from outside may hold a node under a key other than its id.
  void put(uint64_t key, Inode node);
  void put(Inode node) { put(node.id, std::move(node)); }
  // Removes the id; false when it was absent.
  bool erase(uint64_t id);
  uint64_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  // Visits every key and node in ascending key order.
  void for_each(const std::function<void(uint64_t, const Inode&)>& visit) const;

  // True when the two maps are the same shared table (a fresh copy).
  bool shares_with(const NodeMap& other) const { return root_ == other.root_; }

  // How much of this map's storage is its own rather than shared with
  // another map: trie nodes and inodes that the other map does not hold.
  struct Unshared {
    uint64_t trie_nodes = 0;
    uint64_t inodes = 0;
  };
  Unshared unshared_with(const NodeMap& other) const;

  struct Trie;  // defined and used by the implementation only

 private:
  std::shared_ptr<const void> root_;  // a Trie, or null when empty
  uint32_t height_ = 1;               // trie levels; inodes hang below the last
  uint64_t size_ = 0;
};

}  // namespace zl::computer
