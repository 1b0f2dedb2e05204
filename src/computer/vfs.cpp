#include "computer/vfs.hpp"

#include "common/error.hpp"
#include "computer/path.hpp"
#include "computer/permissions.hpp"
#include "protocol/unicode_text.hpp"

namespace zl::computer {

namespace {

using K = VfsError::Kind;

std::string unicode_lower(std::string_view text) { return protocol::to_lower_full(text); }

uint16_t new_mode(const InodeKind& kind, uint16_t umask) {
  if (std::holds_alternative<InodeKind::Symlink>(kind.value)) return 0777;
  const uint16_t base = std::holds_alternative<InodeKind::Directory>(kind.value) ? 0777 : 0666;
  return static_cast<uint16_t>(base & ~umask);
}

}  // namespace

Vfs::Vfs(bool case_sensitive_) : case_sensitive(case_sensitive_) {
  Inode root;
  root.id = k_root;
  root.kind.value = InodeKind::Directory{};
  root.owner = "root";
  root.group = "root";
  root.mode = 0755;
  nodes.put(std::move(root));
}

bool Vfs::storable_name(std::string_view name) {
  // A NUL byte would end the name for every tool that hands it on as a C
  // string, and longer names exceed what any tool expects of one name.
  return name.size() <= k_max_name_bytes && name.find('\0') == std::string_view::npos;
}

std::string Vfs::fold_name(std::string_view name) const {
  return case_sensitive ? std::string(name) : unicode_lower(name);
}

VfsResult<uint64_t> Vfs::lookup_child(uint64_t dir, std::string_view name) const {
  const InodeDirectory* entries = node(dir).dir();
  if (entries == nullptr) return vfs_fail(K::NotADirectory, name);
  if (case_sensitive) {
    // The common case stays one map search, without copying the stored name.
    const auto it = entries->entries.find(std::string(name));
    if (it != entries->entries.end()) return it->second;
  } else if (const auto stored = find_entry_name(entries->entries, false, name)) {
    return entries->entries.at(*stored);
  }
  return vfs_fail(K::NotFound, name);
}

VfsResult<uint64_t> Vfs::resolve(std::string_view path, bool follow, int depth) const {
  if (depth > k_max_link_depth) return vfs_fail(K::TooManySymlinks, "");
  const std::vector<std::string> names = split_path(normalize_path("/", path));
  uint64_t current = k_root;
  std::string current_path = "/";
  for (size_t i = 0; i < names.size(); ++i) {
    const uint64_t child = ZL_TRY(lookup_child(current, names[i]));
    const auto* link = std::get_if<InodeKind::Symlink>(&node(child).kind.value);
    const bool last = i + 1 == names.size();
    if (link != nullptr && (follow || !last)) {
      std::string next = normalize_path(current_path, link->target);
      for (size_t j = i + 1; j < names.size(); ++j) {
        next += '/';
        next += names[j];
      }
      return resolve(next, follow, depth + 1);
    }
    current = child;
    if (current_path.size() > 1) current_path += '/';
    current_path += names[i];
  }
  return current;
}

VfsResult<std::pair<uint64_t, std::string>> Vfs::parent_of(std::string_view path) const {
  const std::string normalized = normalize_path("/", path);
  if (normalized == "/") return vfs_fail(K::InvalidPath, "/");
  const size_t slash = normalized.rfind('/');
  const uint64_t parent = ZL_TRY(resolve(parent_path(normalized), true));
  return std::pair<uint64_t, std::string>{parent, normalized.substr(slash + 1)};
}

VfsResult<Metadata> Vfs::metadata(std::string_view path, bool follow) const {
  const Inode& n = node(ZL_TRY(resolve(path, follow)));
  Metadata meta;
  meta.inode = n.id;
  meta.owner = n.owner;
  meta.group = n.group;
  meta.mode = n.mode;
  meta.links = n.links;
  meta.created = n.created;
  meta.accessed = n.accessed;
  meta.modified = n.modified;
  meta.changed = n.changed;
  if (const auto* file = std::get_if<InodeKind::File>(&n.kind.value)) {
    meta.size = file->content->size();
  } else if (const InodeDirectory* dir = n.dir()) {
    meta.is_dir = true;
    meta.size = dir->entries.size();
    uint32_t subdirs = 0;
    for (const auto& [name, id] : dir->entries) {
      if (node(id).is_dir()) ++subdirs;
    }
    meta.links = 2 + subdirs;
  } else {
    const auto& link = std::get<InodeKind::Symlink>(n.kind.value);
    meta.is_symlink = true;
    meta.size = link.target.size();
    meta.target = link.target;
  }
  return meta;
}

VfsResult<uint64_t> Vfs::insert_node(std::string_view path, InodeKind kind, std::string_view user,
                                     uint64_t now) {
  const auto [parent, name] = ZL_TRY(parent_of(path));
  return insert_child(parent, name, path, std::move(kind), user, now);
}

VfsResult<uint64_t> Vfs::insert_child(uint64_t parent, std::string_view name,
                                      std::string_view path, InodeKind kind,
                                      std::string_view user, uint64_t now) {
  if (lookup_child(parent, name)) return vfs_fail(K::AlreadyExists, path);
  // Every walk over a path costs its length, and every tree walk the depth
  // times that: a bound on the length keeps a tree built from one 64 KiB
  // command line from making later commands quadratic in it.
  if (path.size() > k_max_path_bytes) return vfs_fail(K::InvalidPath, path);
  const Inode& parent_node = node(parent);
  if (!parent_node.is_dir()) return vfs_fail(K::NotADirectory, path);
  if (!storable_name(name)) return vfs_fail(K::InvalidPath, path);

  Inode created;
  created.id = next_inode;
  created.mode = new_mode(kind, umask);
  created.kind = std::move(kind);
  created.owner = std::string(user);
  created.group = (parent_node.mode & 02000) != 0 ? parent_node.group : std::string(user);
  created.created = created.accessed = created.modified = created.changed = now;
  // Ids are u64 and only ever counted up by one per node: they cannot run out.
  ++next_inode;

  const uint64_t id = created.id;
  nodes.mut(parent).dir()->entries.emplace(name, id);
  nodes.put(std::move(created));
  return id;
}

// ---- reading and creating ----------------------------------------------------

VfsResult<Bytes> Vfs::read_file(std::string_view path) const {
  const uint64_t id = ZL_TRY(resolve(path, true));
  const auto* file = std::get_if<InodeKind::File>(&node(id).kind.value);
  if (file == nullptr) return vfs_fail(K::IsADirectory, path);
  return *file->content;
}

VfsResult<Bytes> Vfs::read_file_checked(std::string_view path, std::string_view user) const {
  ZL_TRY(check_access(path, user, true, false, false));
  return read_file(path);
}

bool Vfs::exists(std::string_view path) const { return resolve(path, true).has_value(); }

VfsResult<std::vector<std::string>> Vfs::read_dir(std::string_view path) const {
  const uint64_t id = ZL_TRY(resolve(path, true));
  const InodeDirectory* dir = node(id).dir();
  if (dir == nullptr) return vfs_fail(K::NotADirectory, path);
  std::vector<std::string> names;
  names.reserve(dir->entries.size());
  for (const auto& [name, child] : dir->entries) names.push_back(name);
  return names;
}

VfsResult<std::vector<std::string>> Vfs::read_dir_checked(std::string_view path,
                                                          std::string_view user) const {
  ZL_TRY(check_access(path, user, true, false, true));
  return read_dir(path);
}

VfsResult<void> Vfs::put_file(std::string_view path, Bytes content, std::string_view user,
                              uint64_t now, int depth) {
  return put_content(path, std::make_shared<const Bytes>(std::move(content)), user, now, depth);
}

VfsResult<void> Vfs::put_content(std::string_view path, std::shared_ptr<const Bytes> content,
                                 std::string_view user, uint64_t now, int depth) {
  if (depth > k_max_link_depth) return vfs_fail(K::TooManySymlinks, "");
  if (const auto self = resolve(path, false)) {
    if (const auto* link = std::get_if<InodeKind::Symlink>(&node(*self).kind.value)) {
      const std::string target = normalize_path(parent_path(path), link->target);
      return put_content(target, std::move(content), user, now, depth + 1);
    }
  }
  const auto found = resolve(path, true);
  if (found) {
    if (!node(*found).is_file()) return vfs_fail(K::IsADirectory, path);
    Inode& file = node_mut(*found);
    file.kind.value = InodeKind::File{std::move(content)};
    file.modified = file.changed = now;
    return {};
  }
  if (found.error().kind != K::NotFound) return std::unexpected(found.error());
  ZL_TRY(insert_node(path, InodeKind{InodeKind::File{std::move(content)}}, user, now));
  return {};
}

VfsResult<void> Vfs::append_file(std::string_view path, const Bytes& content, std::string_view user,
                                 uint64_t now) {
  Bytes joined;
  if (auto old = read_file(path)) {
    joined = std::move(*old);
  } else if (old.error().kind != K::NotFound) {
    return std::unexpected(old.error());
  }
  joined.insert(joined.end(), content.begin(), content.end());
  return put_file(path, std::move(joined), user, now);
}

VfsResult<void> Vfs::create_dir_all(std::string_view path, std::string_view user, uint64_t now) {
  const bool superuser = is_superuser(user);
  std::string prefix;
  // While no symbolic link has been met, the walk goes on from the node the
  // prefix names instead of resolving every prefix again from the root:
  // each step then checks only what the per-prefix checks would add (the
  // earlier prefixes were checked by the earlier steps), so a deep path costs
  // one pass. A link hands the rest to the general per-prefix form.
  uint64_t current = k_root;
  bool direct = true;
  for (const std::string& name : split_path(normalize_path("/", path))) {
    const size_t parent_size = prefix.size();
    prefix += '/';
    prefix += name;
    if (direct) {
      const auto child = lookup_child(current, name);
      const Inode* found = child ? &node(*child) : nullptr;
      if (found && !std::holds_alternative<InodeKind::Symlink>(found->kind.value)) {
        if (!superuser && (class_bits(*found, user) & 1) == 0) {
          return vfs_fail(K::PermissionDenied, prefix);
        }
        if (!found->is_dir()) return vfs_fail(K::NotADirectory, prefix);
        current = *child;
        continue;
      }
      if (!found) {
        if (!superuser && (class_bits(node(current), user) & 3) != 3) {
          return vfs_fail(K::PermissionDenied,
                          parent_size == 0 ? std::string_view("/")
                                           : std::string_view(prefix).substr(0, parent_size));
        }
        current = ZL_TRY(
            insert_child(current, name, prefix, InodeKind{InodeKind::Directory{}}, user, now));
        continue;
      }
      direct = false;
    }
    if (resolve(prefix, true)) {
      ZL_TRY(check_access(prefix, user, false, false, true));
      const Metadata meta = ZL_TRY(metadata(prefix, true));
      if (!meta.is_dir) return vfs_fail(K::NotADirectory, prefix);
      continue;
    }
    ZL_TRY(check_parent_writable(prefix, user));
    ZL_TRY(insert_node(prefix, InodeKind{InodeKind::Directory{}}, user, now));
  }
  return {};
}

VfsResult<void> Vfs::set_times(std::string_view path, std::optional<uint64_t> accessed,
                               std::optional<uint64_t> modified, std::string_view user,
                               uint64_t now, bool follow) {
  ZL_TRY(check_access(path, user, false, true, false));
  Inode& n = node_mut(ZL_TRY(resolve(path, follow)));
  if (accessed) n.accessed = *accessed;
  if (modified) n.modified = *modified;
  n.changed = now;
  return {};
}

VfsResult<void> Vfs::copy_metadata(std::string_view source, std::string_view destination,
                                   std::string_view user) {
  const Metadata from = ZL_TRY(metadata(source, false));
  Inode& to = node_mut(ZL_TRY(resolve(destination, false)));
  to.mode = from.mode;
  to.accessed = from.accessed;
  to.modified = from.modified;
  to.changed = from.changed;
  if (user == "root") {
    to.owner = from.owner;
    to.group = from.group;
  }
  return {};
}

VfsResult<void> create_symlink(Vfs& vfs, std::string_view target, std::string_view path,
                               std::string_view user, uint64_t now) {
  ZL_TRY(vfs.check_parent_writable(path, user));
  ZL_TRY(vfs.insert_node(path, InodeKind{InodeKind::Symlink{std::string(target)}}, user, now));
  return {};
}

std::optional<std::string> find_entry_name(const std::map<std::string, uint64_t>& entries,
                                           bool case_sensitive, std::string_view name) {
  if (case_sensitive) {
    // Names are unique byte for byte, so the map's own search finds the one match.
    const auto it = entries.find(std::string(name));
    if (it == entries.end()) return std::nullopt;
    return it->first;
  }
  const std::string folded = unicode_lower(name);
  for (const auto& entry : entries) {
    if (unicode_lower(entry.first) == folded) return entry.first;
  }
  return std::nullopt;
}

}  // namespace zl::computer
