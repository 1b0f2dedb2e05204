#pragma once
// A machine's file system: numbered nodes (files, directories, symbolic
// links) reached from the root directory, with owners, permission bits and
// four time stamps each. Times are ticks of the world clock passed in by the
// caller. Copies share the node table and file contents until one of them
// changes them, and then copy only what they change.
//
// Two kinds of operation: unchecked primitives the system uses itself
// (building machines, installing packages) and user operations that check
// the acting user's rights first. Every path is taken from the root; callers
// holding a working directory normalise first. The user "root" passes every
// permission check.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "computer/fs_errors.hpp"
#include "computer/vfs_inode.hpp"
#include "computer/vfs_node_map.hpp"

namespace zl::computer {

// What a stat of one node reports.
struct Metadata {
  uint64_t inode = 0;
  std::string owner;
  std::string group;
  uint16_t mode = 0;
  uint32_t links = 0;  // a directory: 2 plus its subdirectories
  uint64_t size = 0;   // bytes of a file or link target; entries of a directory
  bool is_dir = false;
  bool is_symlink = false;
  uint64_t created = 0;
  uint64_t accessed = 0;
  uint64_t modified = 0;
  uint64_t changed = 0;
  std::optional<std::string> target;  // a symbolic link's target
  bool operator==(const Metadata&) const = default;
};

// The longest absolute path a new node may have, in bytes.
inline constexpr size_t k_max_path_bytes = 4096;

class Vfs {
 public:
  static constexpr uint64_t k_root = 1;
  static constexpr int k_max_link_depth = 40;  // links followed in one resolution
  static constexpr size_t k_max_name_bytes = 255;

  // A file system holding only the root (owner and group "root", mode 0o755).
  Vfs() : Vfs(true) {}
  explicit Vfs(bool case_sensitive);

  bool case_sensitive = true;
  uint64_t next_inode = 2;
  NodeMap nodes;
  uint16_t umask = 0022;

  // ---- the tree --------------------------------------------------------
  // The name as lookups compare it: itself, or its Unicode lower case when
  // the machine ignores case.
  std::string fold_name(std::string_view name) const;
  // Errors carry the name looked up: NotADirectory when dir is not one.
  VfsResult<uint64_t> lookup_child(uint64_t dir, std::string_view name) const;
  // Follows links before the last name always, at the last name when asked;
  // at most 40 links in one resolution.
  VfsResult<uint64_t> resolve(std::string_view path, bool follow, int depth = 0) const;
  // The parent directory's id and the last name of a path other than "/".
  VfsResult<std::pair<uint64_t, std::string>> parent_of(std::string_view path) const;
  VfsResult<Metadata> metadata(std::string_view path, bool follow) const;
  // Creates a node below an existing directory; modes follow the umask, the
  // group follows a setgid parent.
  VfsResult<uint64_t> insert_node(std::string_view path, InodeKind kind, std::string_view user,
                                  uint64_t now);
  // The same under a parent already found; `path` names the new node in errors.
  VfsResult<uint64_t> insert_child(uint64_t parent, std::string_view name, std::string_view path,
                                   InodeKind kind, std::string_view user, uint64_t now);

  // ---- permissions (permissions.cpp) -----------------------------------------
  // Search on every directory prefix, then the requested rights on the node.
  VfsResult<void> check_access(std::string_view path, std::string_view user, bool read, bool write,
                               bool execute) const;
  // Write and search on the path's parent directory.
  VfsResult<void> check_parent_writable(std::string_view path, std::string_view user) const;
  VfsResult<void> set_mode(std::string_view path, uint16_t mode, std::string_view user);
  VfsResult<void> set_owner(std::string_view path, const std::optional<std::string>& owner,
                            const std::optional<std::string>& group, std::string_view user,
                            uint64_t now, bool follow);

  // ---- reading and creating --------------------------------------------
  VfsResult<Bytes> read_file(std::string_view path) const;
  VfsResult<Bytes> read_file_checked(std::string_view path, std::string_view user) const;
  bool exists(std::string_view path) const;
  VfsResult<std::vector<std::string>> read_dir(std::string_view path) const;
  VfsResult<std::vector<std::string>> read_dir_checked(std::string_view path,
                                                       std::string_view user) const;
  // Creates or replaces a file without permission checks; writing through a
  // symbolic link writes (and if need be creates) its target.
  VfsResult<void> put_file(std::string_view path, Bytes content, std::string_view user,
                           uint64_t now, int depth = 0);
  // The same with content held elsewhere too (a journal record): the file
  // shares the buffer instead of copying it.
  VfsResult<void> put_content(std::string_view path, std::shared_ptr<const Bytes> content,
                              std::string_view user, uint64_t now, int depth = 0);
  VfsResult<void> append_file(std::string_view path, const Bytes& content, std::string_view user,
                              uint64_t now);
  // A directory and its missing parents, as a user.
  VfsResult<void> create_dir_all(std::string_view path, std::string_view user, uint64_t now);
  VfsResult<void> set_times(std::string_view path, std::optional<uint64_t> accessed,
                            std::optional<uint64_t> modified, std::string_view user, uint64_t now,
                            bool follow);
  // Mode and times; owner and group too when the user is root.
  VfsResult<void> copy_metadata(std::string_view source, std::string_view destination,
                                std::string_view user);

  // ---- unlinking and moving (vfs_tree.cpp) --------------------------------------
  VfsResult<void> unlink(std::string_view path, bool recursive);
  // Drops one link of a node; a node without links goes, with its entries.
  void release(uint64_t id);
  VfsResult<void> move_node(std::string_view source, std::string_view destination);

  // ---- user operations (vfs_user.cpp) --------------------------------------
  VfsResult<void> write_file(std::string_view path, Bytes content, std::string_view user,
                             uint64_t now);
  VfsResult<void> write_content(std::string_view path, std::shared_ptr<const Bytes> content,
                                std::string_view user, uint64_t now);
  VfsResult<void> append_as_user(std::string_view path, const Bytes& content, std::string_view user,
                                 uint64_t now);
  VfsResult<void> hard_link(std::string_view target, std::string_view link);
  // A directory and its missing parents without permission checks.
  VfsResult<void> put_dir_all(std::string_view path, std::string_view owner, uint64_t now);
  VfsResult<std::string> read_link(std::string_view path) const;
  VfsResult<void> remove(std::string_view path, bool recursive, std::string_view user);
  VfsResult<void> rename(std::string_view from, std::string_view to, std::string_view user);
  VfsResult<void> copy_tree(std::string_view source, std::string_view destination,
                            std::string_view user, uint64_t now);
  // Every regular file reachable from the root, by absolute path.
  std::map<std::string, Bytes> all_files() const;
  // The consistency check of a file system read from outside.
  VfsResult<void> validate() const;

  // ---- walks (vfs_tree.cpp) ------------------------------------------------
  // The id itself, or a directory below the ancestor through directories.
  bool is_within(uint64_t ancestor, uint64_t id) const;
  void collect_files(uint64_t id, const std::string& path, std::map<std::string, Bytes>& out,
                     std::set<uint64_t>& walked) const;
  VfsResult<void> walk_directories(uint64_t id, std::set<uint64_t>& reached) const;
  uint64_t count_directories() const;

  const Inode& node(uint64_t id) const { return nodes.at(id); }
  // Makes the node (and only it) exclusive to this file system first.
  Inode& node_mut(uint64_t id) { return nodes.mut(id); }

 private:
  // A name that may be stored: no NUL byte, at most k_max_name_bytes.
  static bool storable_name(std::string_view name);
  // Removes the first stored entry equal to the name under the case rule.
  void remove_entry(uint64_t dir, std::string_view name);
};

// The entry name equal to `name` in the form the directory stores it: equal
// byte for byte when the file system is case-sensitive, else after the full
// Unicode lower-casing of both. When several stored names differ only in
// case, the first in byte order wins. Nothing when none is equal.
std::optional<std::string> find_entry_name(const std::map<std::string, uint64_t>& entries,
                                           bool case_sensitive, std::string_view name);

// A symbolic link at path holding target exactly as given; the user needs
// write and search on the link's directory.
VfsResult<void> create_symlink(Vfs& vfs, std::string_view target, std::string_view path,
                               std::string_view user, uint64_t now);

}  // namespace zl::computer

#include "computer/vfs_json.hpp"
