#include "computer/permissions.hpp"

#include "common/error.hpp"
#include "computer/path.hpp"
#include "computer/vfs.hpp"

namespace zl::computer {

namespace {
using K = VfsError::Kind;
}  // namespace

uint16_t class_bits(const Inode& node, std::string_view user) {
  if (node.owner == user) return (node.mode >> 6) & 7;
  if (node.group == user || node.group == "users") return (node.mode >> 3) & 7;
  return node.mode & 7;
}

VfsResult<void> Vfs::check_access(std::string_view path, std::string_view user, bool read,
                                  bool write, bool execute) const {
  if (is_superuser(user)) return {};
  const std::vector<std::string> names = split_path(normalize_path("/", path));
  const uint16_t need = requested_bits(read, write, execute);
  // Without symbolic links every prefix names the node one step below the
  // previous one: walk down once. A link, or a missing name, takes the
  // general form below, which resolves each prefix as written.
  {
    uint64_t current = k_root;
    std::string walked;
    bool direct = true;
    for (size_t i = 0; i < names.size() && direct; ++i) {
      const auto child = lookup_child(current, names[i]);
      if (!child || std::holds_alternative<InodeKind::Symlink>(node(*child).kind.value)) {
        direct = false;
        break;
      }
      walked += '/';
      walked += names[i];
      if (i + 1 < names.size() && (class_bits(node(*child), user) & 1) == 0) {
        return vfs_fail(K::PermissionDenied, walked);
      }
      current = *child;
    }
    if (direct) {
      if ((class_bits(node(current), user) & need) != need) return vfs_fail(K::PermissionDenied, path);
      return {};
    }
  }
  std::string prefix;
  // Every directory named by the path's own prefixes must allow search; the
  // root itself is never tested.
  for (size_t i = 0; i + 1 < names.size(); ++i) {
    prefix += '/';
    prefix += names[i];
    const uint64_t id = ZL_TRY(resolve(prefix, true));
    if ((class_bits(node(id), user) & 1) == 0) return vfs_fail(K::PermissionDenied, prefix);
  }
  const uint64_t id = ZL_TRY(resolve(path, true));
  if ((class_bits(node(id), user) & need) != need) return vfs_fail(K::PermissionDenied, path);
  return {};
}

VfsResult<void> Vfs::check_parent_writable(std::string_view path, std::string_view user) const {
  return check_access(parent_path(path), user, false, true, true);
}

VfsResult<void> Vfs::set_mode(std::string_view path, uint16_t mode, std::string_view user) {
  if (!is_superuser(user)) {
    const Metadata meta = ZL_TRY(metadata(path, true));
    if (meta.owner != user) return vfs_fail(K::PermissionDenied, path);
  }
  node_mut(ZL_TRY(resolve(path, true))).mode = mode & 07777;
  return {};
}

VfsResult<void> Vfs::set_owner(std::string_view path, const std::optional<std::string>& owner,
                               const std::optional<std::string>& group, std::string_view user,
                               uint64_t now, bool follow) {
  const Metadata meta = ZL_TRY(metadata(path, follow));
  if (owner && *owner != meta.owner && !is_superuser(user)) {
    return vfs_fail(K::PermissionDenied, path);
  }
  if (group && !is_superuser(user) && meta.owner != user) {
    return vfs_fail(K::PermissionDenied, path);
  }
  Inode& n = node_mut(ZL_TRY(resolve(path, follow)));
  if (owner) n.owner = *owner;
  if (group) n.group = *group;
  n.changed = now;
  return {};
}

}  // namespace zl::computer
