#pragma once
// One node of a machine's file system: a file, a directory or a symbolic
// link, with owner, group, permission bits, hard-link count and four time
// stamps (ticks of the world clock passed in by the caller).

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace zl::computer {

using Bytes = std::vector<uint8_t>;

struct InodeFile {
  // Shared by every copy of the file system; a write replaces it whole.
  std::shared_ptr<const Bytes> content = std::make_shared<const Bytes>();
};
struct InodeDirectory {
  std::map<std::string, uint64_t> entries;  // name -> inode id, bytewise order
};
struct InodeSymlink {
  std::string target;  // as given, not normalised
};

struct InodeKind {
  using File = InodeFile;
  using Directory = InodeDirectory;
  using Symlink = InodeSymlink;
  std::variant<File, Directory, Symlink> value;
};

struct Inode {
  uint64_t id = 0;
  InodeKind kind;
  std::string owner;
  std::string group;
  uint16_t mode = 0;
  uint32_t links = 1;
  uint64_t created = 0;
  uint64_t accessed = 0;
  uint64_t modified = 0;
  uint64_t changed = 0;

  // The group of a node read from a record that names none.
  static std::string default_group() { return "users"; }

  bool is_dir() const { return std::holds_alternative<InodeKind::Directory>(kind.value); }
  bool is_file() const { return std::holds_alternative<InodeKind::File>(kind.value); }
  bool is_symlink() const { return std::holds_alternative<InodeKind::Symlink>(kind.value); }
  const InodeDirectory* dir() const { return std::get_if<InodeDirectory>(&kind.value); }
  InodeDirectory* dir() { return std::get_if<InodeDirectory>(&kind.value); }
};

}  // namespace zl::computer
