#include "computer/vfs_node_map.hpp"

#include <array>
#include <string>

#include "common/error.hpp"

namespace zl::computer {

namespace {

constexpr uint32_t k_bits = 5;
constexpr uint64_t k_fanout = uint64_t{1} << k_bits;
constexpr uint32_t k_max_height = (64 + k_bits - 1) / k_bits;  // 13 levels cover every u64

size_t slot_of(uint64_t id, uint32_t level) {
  return static_cast<size_t>((id >> (k_bits * level)) & (k_fanout - 1));
}

bool fits(uint64_t id, uint32_t height) {
  return height >= k_max_height || (id >> (k_bits * height)) == 0;
}

}  // namespace

// Slots of the lowest level hold inodes, those above hold lower tries.
struct NodeMap::Trie {
  std::array<std::shared_ptr<const void>, k_fanout> slots{};
};

namespace {

// Makes the object in a slot exclusive to its holder, copying it when it is
// shared, and hands it out for writing. Objects are always created non-const
// by make_shared, so casting the const away is sound.
template <class T>
T& own(std::shared_ptr<const void>& slot) {
  if (slot.use_count() != 1) {
    slot = std::make_shared<T>(*static_cast<const T*>(slot.get()));
  }
  return *const_cast<T*>(static_cast<const T*>(slot.get()));
}

}  // namespace

const Inode* NodeMap::find(uint64_t id) const {
  if (!root_ || !fits(id, height_)) return nullptr;
  const void* at = root_.get();
  for (uint32_t level = height_; level-- > 0;) {
    at = static_cast<const Trie*>(at)->slots[slot_of(id, level)].get();
    if (at == nullptr) return nullptr;
  }
  return static_cast<const Inode*>(at);
}

const Inode& NodeMap::at(uint64_t id) const {
  const Inode* node = find(id);
  if (node == nullptr) panic("file system: inode " + std::to_string(id) + " is missing");
  return *node;
}

Inode& NodeMap::mut(uint64_t id) {
  if (find(id) == nullptr) panic("file system: inode " + std::to_string(id) + " is missing");
  std::shared_ptr<const void>* slot = &root_;
  for (uint32_t level = height_; level-- > 0;) {
    slot = &own<Trie>(*slot).slots[slot_of(id, level)];
  }
  return own<Inode>(*slot);
}

void NodeMap::put(uint64_t id, Inode node) {
  if (!root_) {
    height_ = 1;
    while (!fits(id, height_)) ++height_;
  }
  while (!fits(id, height_)) {
    auto taller = std::make_shared<Trie>();
    taller->slots[0] = std::move(root_);
    root_ = std::move(taller);
    ++height_;
  }
  if (!root_) root_ = std::make_shared<Trie>();
  std::shared_ptr<const void>* slot = &root_;
  for (uint32_t level = height_; level-- > 0;) {
    Trie& trie = own<Trie>(*slot);
    slot = &trie.slots[slot_of(id, level)];
    if (level > 0 && !*slot) *slot = std::make_shared<Trie>();
  }
  if (!*slot) ++size_;
  *slot = std::make_shared<Inode>(std::move(node));
}

namespace {

// Clears the id below this trie (the id is present); answers whether the
// trie is left empty so that its holder drops it.
bool erase_below(std::shared_ptr<const void>& slot, uint64_t id, uint32_t level) {
  auto& trie = own<NodeMap::Trie>(slot);
  auto& child = trie.slots[slot_of(id, level)];
  if (level == 0 || erase_below(child, id, level - 1)) child.reset();
  for (const auto& s : trie.slots)
    if (s) return false;
  return true;
}

}  // namespace

bool NodeMap::erase(uint64_t id) {
  if (find(id) == nullptr) return false;
  if (erase_below(root_, id, height_ - 1)) root_.reset();
  --size_;
  return true;
}

namespace {

void visit_trie(const void* at, uint32_t level, uint64_t base,
                const std::function<void(uint64_t, const Inode&)>& visit) {
  const auto* trie = static_cast<const NodeMap::Trie*>(at);
  for (size_t i = 0; i < k_fanout; ++i) {
    const auto& slot = trie->slots[i];
    if (!slot) continue;
    const uint64_t key = base | (static_cast<uint64_t>(i) << (k_bits * level));
    if (level == 0) {
      visit(key, *static_cast<const Inode*>(slot.get()));
    } else {
      visit_trie(slot.get(), level - 1, key, visit);
    }
  }
}

void count_unshared(const void* mine, const void* theirs, uint32_t level, NodeMap::Unshared& out) {
  if (mine == nullptr || mine == theirs) return;
  ++out.trie_nodes;
  const auto* a = static_cast<const NodeMap::Trie*>(mine);
  const auto* b = static_cast<const NodeMap::Trie*>(theirs);
  for (size_t i = 0; i < k_fanout; ++i) {
    const void* other = b != nullptr ? b->slots[i].get() : nullptr;
    if (level == 0) {
      if (a->slots[i] && a->slots[i].get() != other) ++out.inodes;
    } else {
      count_unshared(a->slots[i].get(), other, level - 1, out);
    }
  }
}

}  // namespace

void NodeMap::for_each(const std::function<void(uint64_t, const Inode&)>& visit) const {
  if (root_) visit_trie(root_.get(), height_ - 1, 0, visit);
}

NodeMap::Unshared NodeMap::unshared_with(const NodeMap& other) const {
  Unshared out;
  const void* mine = root_.get();
  const void* theirs = other.root_.get();
  uint32_t level = height_;
  uint32_t other_level = other.height_;
  // Line the two tries up at the same height: the lower ids sit below slot 0.
  while (other_level > level && theirs != nullptr) {
    theirs = static_cast<const Trie*>(theirs)->slots[0].get();
    --other_level;
  }
  while (level > other_level && mine != nullptr) {
    ++out.trie_nodes;
    const auto* trie = static_cast<const Trie*>(mine);
    for (size_t i = 1; i < k_fanout; ++i)
      count_unshared(trie->slots[i].get(), nullptr, level - 2, out);
    mine = trie->slots[0].get();
    --level;
  }
  if (level > 0) count_unshared(mine, theirs, level - 1, out);
  return out;
}

}  // namespace zl::computer
