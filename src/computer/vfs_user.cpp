// Changing the tree on a user's behalf: the checks come first, in a fixed
// order, because that order decides which error a caller sees when several
// things are wrong at once.

#include "common/error.hpp"
#include "computer/path.hpp"
#include "computer/permissions.hpp"
#include "computer/vfs.hpp"

namespace zl::computer {

namespace {

using K = VfsError::Kind;

std::string without_trailing_slash(const std::string& normalized) {
  return normalized == "/" ? std::string() : normalized;
}

}  // namespace

VfsResult<void> Vfs::write_file(std::string_view path, Bytes content, std::string_view user,
                                uint64_t now) {
  return write_content(path, std::make_shared<const Bytes>(std::move(content)), user, now);
}

VfsResult<void> Vfs::write_content(std::string_view path, std::shared_ptr<const Bytes> content,
                                   std::string_view user, uint64_t now) {
  if (resolve(path, true)) {
    ZL_TRY(check_access(path, user, false, true, false));
  } else {
    // Whatever kept the path from resolving, the parent decides.
    ZL_TRY(check_parent_writable(path, user));
  }
  return put_content(path, std::move(content), user, now);
}

VfsResult<void> Vfs::append_as_user(std::string_view path, const Bytes& content,
                                    std::string_view user, uint64_t now) {
  if (resolve(path, true)) {
    ZL_TRY(check_access(path, user, false, true, false));
  } else {
    ZL_TRY(check_parent_writable(path, user));
  }
  return append_file(path, content, user, now);
}

VfsResult<void> Vfs::hard_link(std::string_view target, std::string_view link) {
  const uint64_t id = ZL_TRY(resolve(target, true));
  if (node(id).is_dir()) return vfs_fail(K::IsADirectory, target);
  const auto [parent, name] = ZL_TRY(parent_of(link));
  if (lookup_child(parent, name)) return vfs_fail(K::AlreadyExists, link);
  if (!node(parent).is_dir()) return vfs_fail(K::NotADirectory, link);
  if (!storable_name(name)) return vfs_fail(K::InvalidPath, link);
  nodes.mut(parent).dir()->entries.emplace(name, id);
  // u32 links: every link is a directory entry held in memory, so the count
  // cannot reach 2^32 before memory runs out.
  ++nodes.mut(id).links;
  return {};
}

VfsResult<void> Vfs::put_dir_all(std::string_view path, std::string_view owner, uint64_t now) {
  std::string current = "/";
  for (const std::string& part : split_path(normalize_path("/", path))) {
    current = normalize_path(current, part);
    const auto found = resolve(current, true);
    if (found) {
      if (!node(*found).is_dir()) return vfs_fail(K::NotADirectory, current);
      continue;
    }
    if (found.error().kind != K::NotFound) return std::unexpected(found.error());
    ZL_TRY(insert_node(current, InodeKind{InodeKind::Directory{}}, owner, now));
  }
  return {};
}

VfsResult<std::string> Vfs::read_link(std::string_view path) const {
  const uint64_t id = ZL_TRY(resolve(path, false));
  const auto* link = std::get_if<InodeKind::Symlink>(&node(id).kind.value);
  if (link == nullptr) return vfs_fail(K::InvalidPath, path);
  return link->target;
}

VfsResult<void> Vfs::remove(std::string_view path, bool recursive, std::string_view user) {
  ZL_TRY(check_parent_writable(path, user));
  const Metadata parent = ZL_TRY(metadata(parent_path(path), true));
  const Metadata self = ZL_TRY(metadata(path, false));
  if ((parent.mode & 01000) != 0 && !is_superuser(user) && parent.owner != user &&
      self.owner != user) {
    return vfs_fail(K::PermissionDenied, path);
  }
  return unlink(path, recursive);
}

VfsResult<void> Vfs::rename(std::string_view from, std::string_view to, std::string_view user) {
  ZL_TRY(check_parent_writable(from, user));
  ZL_TRY(check_parent_writable(to, user));
  for (const std::string_view path : {from, to}) {
    const auto self = metadata(path, false);
    if (!self) continue;  // a destination that does not exist yet needs nothing more
    const Metadata parent = ZL_TRY(metadata(parent_path(path), true));
    if ((parent.mode & 01000) != 0 && !is_superuser(user) && parent.owner != user &&
        self->owner != user) {
      return vfs_fail(K::PermissionDenied, path);
    }
  }
  return move_node(from, to);
}

VfsResult<void> Vfs::copy_tree(std::string_view source, std::string_view destination,
                               std::string_view user, uint64_t now) {
  const std::string from = normalize_path("/", source);
  const std::string to = normalize_path("/", destination);
  if (resolve(to, true)) return vfs_fail(K::AlreadyExists, to);
  if (from == to) return vfs_fail(K::InvalidPath, to);
  if (to.starts_with(without_trailing_slash(from) + "/")) return vfs_fail(K::InvalidPath, to);
  const Metadata meta = ZL_TRY(metadata(from, false));

  if (meta.is_dir) {
    // A destination whose existing part leads back into the source through a
    // symbolic link would list each new copy as more source to copy, without
    // end; such a copy is refused before anything is made.
    // The deepest existing directory of the destination decides; the root
    // always exists, so the walk ends there at the latest.
    for (std::string above = parent_path(to);; above = parent_path(above)) {
      if (const auto reached = resolve(above, true)) {
        if (is_within(meta.inode, *reached)) return vfs_fail(K::InvalidPath, to);
        break;
      }
    }
    ZL_TRY(create_dir_all(to, user, now));
    ZL_TRY(check_access(from, user, true, false, true));
    const std::vector<std::string> entries = ZL_TRY(read_dir(from));
    for (const std::string& name : entries) {
      ZL_TRY(copy_tree(without_trailing_slash(from) + "/" + name,
                       without_trailing_slash(to) + "/" + name, user, now));
    }
    return {};
  }
  ZL_TRY(check_access(from, user, true, false, false));
  Bytes content = ZL_TRY(read_file(from));
  return write_file(to, std::move(content), user, now);
}

}  // namespace zl::computer
