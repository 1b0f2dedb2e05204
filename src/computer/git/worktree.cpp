#include "computer/git/worktree.hpp"

#include <set>

#include "common/ascii.hpp"
#include "computer/computer.hpp"

namespace zl::git {

namespace {

// The directory at exactly this path, reached through stored names only:
// no symbolic link is followed and no case folding applies, as in a walk of
// the whole file system from "/".
std::optional<uint64_t> exact_directory(const computer::Vfs& vfs, std::string_view path) {
  uint64_t at = computer::Vfs::k_root;
  while (!path.empty()) {
    if (path.front() != '/') return std::nullopt;
    path.remove_prefix(1);
    const size_t end = path.find('/');
    const std::string_view name = path.substr(0, end);
    path = end == std::string_view::npos ? std::string_view() : path.substr(end);
    const computer::InodeDirectory* dir = vfs.node(at).dir();
    if (dir == nullptr) return std::nullopt;
    const auto it = dir->entries.find(std::string(name));
    if (it == dir->entries.end()) return std::nullopt;
    at = it->second;
  }
  if (!vfs.node(at).is_dir()) return std::nullopt;
  return at;
}

std::string join(std::string_view root, std::string_view path) {
  std::string out;
  out.reserve(root.size() + 1 + path.size());
  out.append(root).append("/").append(path);
  return out;
}

}  // namespace

Tree scan_worktree(const computer::Computer& machine, std::string_view root) {
  while (!root.empty() && root.back() == '/') root.remove_suffix(1);
  const std::string prefix = std::string(root) + "/";
  // Only the subtree below the root can hold its files, so the walk starts
  // there instead of at "/".
  const std::optional<uint64_t> start = exact_directory(machine.vfs, root);
  if (!start) return {};
  Tree found;
  std::set<uint64_t> walked;
  machine.vfs.collect_files(*start, root.empty() ? std::string("/") : std::string(root), found,
                            walked);
  const bool superuser = machine.user == "root";
  Tree out;
  while (!found.empty()) {
    auto node = found.extract(found.begin());
    const std::string& absolute = node.key();
    if (!absolute.starts_with(prefix)) continue;
    std::string relative = absolute.substr(prefix.size());
    if (relative.starts_with(".git/")) continue;
    if (!superuser && !machine.vfs.check_access(absolute, machine.user, true, false, false))
      continue;
    node.key() = std::move(relative);
    out.insert(out.end(), std::move(node));
  }
  return out;
}

ChangeMap tree_changes(const Tree& base, const Tree& other) {
  ChangeMap out;
  for (const auto& [path, content] : other) {
    const auto it = base.find(path);
    if (it == base.end()) {
      out.emplace_hint(out.end(), path, 'A');
    } else if (it->second != content) {
      out.emplace_hint(out.end(), path, 'M');
    }
  }
  for (const auto& [path, content] : base) {
    if (!other.contains(path)) out.emplace(path, 'D');
  }
  return out;
}

GitResult<void> write_worktree(computer::Computer& machine, std::string_view root,
                               const Tree& old_tree, const Tree& new_tree, uint64_t time) {
  for (const auto& [path, content] : old_tree) {
    if (new_tree.contains(path)) continue;
    // The file may be gone already or replaced by a directory; either way
    // there is nothing left to undo.
    (void)machine.vfs.remove(join(root, path), false, machine.user);
  }
  for (const auto& [path, content] : new_tree) {
    const std::string target = join(root, path);
    const std::string parent = target.substr(0, target.rfind('/'));
    if (!parent.empty()) {
      if (auto made = machine.vfs.create_dir_all(parent, machine.user, time); !made) {
        return std::unexpected(made.error().display());
      }
    }
    if (auto written = machine.vfs.write_file(target, content, machine.user, time); !written) {
      return std::unexpected(written.error().display());
    }
  }
  return {};
}

std::string reset_report(const Tree& base, const Tree& other) {
  const ChangeMap changes = tree_changes(base, other);
  if (changes.empty()) return {};
  std::string out = "Unstaged changes after reset:\n";
  for (const auto& [path, letter] : changes) {
    out += letter;
    out += '\t';
    out += path;
    out += '\n';
  }
  return out;
}

bool is_safe_tree_path(std::string_view path) {
  if (path.empty() || path.front() == '/') return false;
  if (path.find_first_of(std::string_view("\0:\\", 3)) != std::string_view::npos) return false;
  size_t start = 0;
  for (;;) {
    const size_t end = path.find('/', start);
    const std::string_view part = path.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    if (part.size() == 4 && ascii_lower(part) == ".git") return false;
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}

}  // namespace zl::git
