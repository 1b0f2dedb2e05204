#pragma once
// A home folder's trash inside the machine's file system: trashed entries in
// <home>/.local/share/Trash/files, one three-line record each in the matching
// info folder. The trash keeps no state of its own: every operation reads the
// two folders afresh, so what a tool writes there by hand is seen next time.
// Refusals have code "computer"; their messages are what the tools print.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.hpp"
#include "computer/vfs.hpp"

namespace zl::computer {
struct Computer;
}

namespace zl::trash {

struct TrashItem {
  std::string name;      // the entry's name inside the trash
  std::string original;  // where it was trashed from
  std::string deleted;   // the record's deletion date, as written
  std::string path;      // where the entry lies now
  bool operator==(const TrashItem&) const = default;
};

// The home whose trash a machine uses when no other is named: HOME when it
// is set (whatever its value), else "/home/" and the user name.
std::string default_home(const computer::Computer& machine);

std::string files_dir(std::string_view home);
std::string info_dir(std::string_view home);

// Moves an absolute path into the home's trash; answers the entry's name.
Result<std::string> put(computer::Vfs& vfs, std::string_view user, std::string_view home,
                        std::string_view path, uint64_t now);
// The trash's entries in ascending order of their record names; unreadable
// records are skipped.
std::vector<TrashItem> list(const computer::Vfs& vfs, std::string_view home);
// Removes every entry (and entries without a record); answers how many
// listed items there were. Removal failures are passed over.
uint64_t empty(computer::Vfs& vfs, std::string_view user, std::string_view home);
// The entries matching a query: an empty query matches all; else entries
// whose original path or name equals the query; else entries whose original
// file name equals the query's last part or matches it as a pattern.
std::vector<TrashItem> find(const computer::Vfs& vfs, std::string_view home,
                            std::string_view query);
// Moves an entry back to where it came from (making missing folders);
// answers that path. With overwrite, whatever lies there is removed first,
// but only when the trashed entry is still there to take its place.
Result<std::string> restore_item(computer::Vfs& vfs, std::string_view user, std::string_view home,
                                 const TrashItem& item, bool overwrite, uint64_t now);

// Percent-encodes every byte but ASCII letters, digits and "-._~/".
std::string encode_path(std::string_view path);
// The deletion date of a world time: "YYYY-MM-DDTHH:MM:SS" in UTC.
std::string format_deletion_date(uint64_t now);

}  // namespace zl::trash
