// Taking names out of directories, moving them, and walking the tree.

#include <vector>

#include "common/error.hpp"
#include "computer/path.hpp"
#include "computer/vfs.hpp"

namespace zl::computer {

namespace {
using K = VfsError::Kind;
}  // namespace

void Vfs::remove_entry(uint64_t dir, std::string_view name) {
  if (const auto stored = find_entry_name(node(dir).dir()->entries, case_sensitive, name)) {
    nodes.mut(dir).dir()->entries.erase(*stored);
  }
}

VfsResult<void> Vfs::unlink(std::string_view path, bool recursive) {
  const auto [parent, name] = ZL_TRY(parent_of(path));
  const uint64_t id = ZL_TRY(lookup_child(parent, name));
  if (!recursive) {
    if (const InodeDirectory* dir = node(id).dir(); dir != nullptr && !dir->entries.empty()) {
      return vfs_fail(K::DirectoryNotEmpty, path);
    }
  }
  remove_entry(parent, name);
  release(id);
  return {};
}

void Vfs::release(uint64_t id) {
  // An explicit stack: a deep tree must not exhaust the call stack.
  std::vector<uint64_t> pending{id};
  while (!pending.empty()) {
    const uint64_t next = pending.back();
    pending.pop_back();
    const Inode* n = nodes.find(next);
    if (n == nullptr) continue;  // only a damaged tree names a node twice over
    if (n->links > 1) {
      --nodes.mut(next).links;
      continue;
    }
    std::vector<uint64_t> children;
    if (const InodeDirectory* dir = n->dir()) {
      for (const auto& [name, child] : dir->entries) children.push_back(child);
    }
    nodes.erase(next);
    // Pushed in reverse so that entries are released in their stored order.
    pending.insert(pending.end(), children.rbegin(), children.rend());
  }
}

VfsResult<void> Vfs::move_node(std::string_view source, std::string_view destination) {
  const std::string from = normalize_path("/", source);
  const std::string to = normalize_path("/", destination);
  if (from == to) return {};
  const auto [from_parent, from_name] = ZL_TRY(parent_of(source));
  const uint64_t moved = ZL_TRY(lookup_child(from_parent, from_name));
  const bool moved_is_dir = node(moved).is_dir();
  if (moved_is_dir && fold_name(to).starts_with(fold_name(from) + "/")) {
    return vfs_fail(K::InvalidPath, destination);
  }
  const auto [to_parent, to_name] = ZL_TRY(parent_of(destination));
  // Catches moves below itself that pass through symbolic links.
  if (is_within(moved, to_parent)) return vfs_fail(K::InvalidPath, destination);

  const auto existing = lookup_child(to_parent, to_name);
  if (existing) {
    if (*existing == moved) {
      if (from_parent == to_parent && from_name != to_name &&
          fold_name(from_name) == fold_name(to_name)) {
        remove_entry(from_parent, from_name);
        nodes.mut(to_parent).dir()->entries.emplace(to_name, moved);
      }
      return {};
    }
    if (node(*existing).is_dir() != moved_is_dir) return vfs_fail(K::InvalidPath, destination);
    ZL_TRY(unlink(to, false));
  } else if (existing.error().kind != K::NotFound) {
    // The destination's parent is no directory: nothing can be put there.
    return std::unexpected(existing.error());
  } else if (!storable_name(to_name)) {
    return vfs_fail(K::InvalidPath, destination);
  }
  remove_entry(from_parent, from_name);
  nodes.mut(to_parent).dir()->entries.emplace(to_name, moved);
  return {};
}

bool Vfs::is_within(uint64_t ancestor, uint64_t id) const {
  if (ancestor == id) return true;
  std::vector<uint64_t> pending{ancestor};
  std::set<uint64_t> seen{ancestor};
  while (!pending.empty()) {
    const Inode* n = nodes.find(pending.back());
    pending.pop_back();
    const InodeDirectory* dir = n != nullptr ? n->dir() : nullptr;
    if (dir == nullptr) continue;
    for (const auto& [name, child] : dir->entries) {
      const Inode* c = nodes.find(child);
      if (c == nullptr || !c->is_dir()) continue;
      if (child == id) return true;
      if (seen.insert(child).second) pending.push_back(child);
    }
  }
  return false;
}

void Vfs::collect_files(uint64_t id, const std::string& path, std::map<std::string, Bytes>& out,
                        std::set<uint64_t>& walked) const {
  // Depth first in stored name order, on an explicit stack: a deep tree read
  // from outside must not exhaust the call stack.
  std::vector<std::pair<uint64_t, std::string>> pending{{id, path}};
  while (!pending.empty()) {
    auto [next, at] = std::move(pending.back());
    pending.pop_back();
    const Inode& n = node(next);
    if (const auto* file = std::get_if<InodeKind::File>(&n.kind.value)) {
      out.insert_or_assign(at, *file->content);
    } else if (const InodeDirectory* dir = n.dir()) {
      if (!walked.insert(next).second) continue;
      for (auto it = dir->entries.rbegin(); it != dir->entries.rend(); ++it) {
        pending.emplace_back(it->second, normalize_path(at, it->first));
      }
    }
  }
}

std::map<std::string, Bytes> Vfs::all_files() const {
  std::map<std::string, Bytes> out;
  std::set<uint64_t> walked;
  collect_files(k_root, "/", out, walked);
  return out;
}

VfsResult<void> Vfs::walk_directories(uint64_t id, std::set<uint64_t>& reached) const {
  std::vector<uint64_t> pending{id};
  while (!pending.empty()) {
    const uint64_t next = pending.back();
    pending.pop_back();
    const InodeDirectory* dir = node(next).dir();
    if (dir == nullptr) continue;
    if (!reached.insert(next).second) {
      return vfs_fail(K::InvalidPath, "directory cycle or hardlink");
    }
    for (auto it = dir->entries.rbegin(); it != dir->entries.rend(); ++it) {
      pending.push_back(it->second);
    }
  }
  return {};
}

uint64_t Vfs::count_directories() const {
  uint64_t count = 0;
  nodes.for_each([&](uint64_t, const Inode& n) { count += n.is_dir() ? 1 : 0; });
  return count;
}

VfsResult<void> Vfs::validate() const {
  const Inode* root = nodes.find(k_root);
  if (root == nullptr || !root->is_dir()) return vfs_fail(K::InvalidPath, "missing root directory");

  std::map<uint64_t, uint64_t> expected{{k_root, 1}};
  const char* failure = nullptr;  // the first breach found
  nodes.for_each([&](uint64_t key, const Inode& n) {
    if (failure != nullptr) return;
    if (n.id != key || key >= next_inode) {
      failure = "inode identity/counter";
      return;
    }
    const InodeDirectory* dir = n.dir();
    if (dir == nullptr) return;
    std::set<std::string> folded;
    for (const auto& [name, child] : dir->entries) {
      const bool bad_name = name.empty() || name.find('/') != std::string::npos || name == "." ||
                            name == ".." || !storable_name(name);
      if (bad_name || !folded.insert(fold_name(name)).second || !nodes.contains(child)) {
        failure = "invalid directory entry";
        return;
      }
      ++expected[child];
    }
  });
  if (failure != nullptr) return vfs_fail(K::InvalidPath, failure);

  nodes.for_each([&](uint64_t key, const Inode& n) {
    if (failure != nullptr) return;
    const auto it = expected.find(key);
    if (it == expected.end() || it->second != n.links) {
      failure = "invalid link count";
    }
  });
  if (failure != nullptr) return vfs_fail(K::InvalidPath, failure);

  std::set<uint64_t> reached;
  ZL_TRY(walk_directories(k_root, reached));
  if (reached.size() != count_directories())
    return vfs_fail(K::InvalidPath, "unreachable directory");
  return {};
}

}  // namespace zl::computer
