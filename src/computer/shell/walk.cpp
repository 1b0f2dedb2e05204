#include "computer/shell/walk.hpp"

#include <algorithm>
#include <unordered_set>
#include <utility>

namespace zl::shell {

namespace {

constexpr uint64_t k_directory_size = 4096;

std::string_view without_trailing_slashes(std::string_view path) {
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  return path;
}

}  // namespace

std::vector<TreeEntry> walk_tree(const computer::Computer& machine, std::string_view root) {
  const computer::Vfs& vfs = machine.vfs;
  std::vector<TreeEntry> entries;
  // Visited paths only decide membership; their order never reaches the result.
  std::unordered_set<std::string> visited;
  std::vector<std::string> pending{std::string(without_trailing_slashes(root))};
  while (!pending.empty()) {
    std::string path = std::move(pending.back());
    pending.pop_back();
    if (path.empty()) path.push_back('/');
    const auto meta = vfs.metadata(path, false);
    if (!meta) continue;
    if (!visited.insert(path).second) continue;
    if (!meta->is_dir) {
      entries.push_back(TreeEntry{std::move(path), meta->size, false});
      continue;
    }
    if (const auto names = vfs.read_dir(path)) {
      const std::string_view parent = without_trailing_slashes(path);
      for (const std::string& name : *names) {
        std::string child;
        child.reserve(parent.size() + 1 + name.size());
        child.append(parent).append("/").append(name);
        pending.push_back(std::move(child));
      }
    }
    entries.push_back(TreeEntry{std::move(path), k_directory_size, true});
  }
  std::stable_sort(entries.begin(), entries.end(), [](const TreeEntry& a, const TreeEntry& b) {
    if (a.path != b.path) return a.path < b.path;
    if (a.size != b.size) return a.size < b.size;
    return a.is_dir < b.is_dir;
  });
  return entries;
}

}  // namespace zl::shell
