#pragma once
// How directory listings look: the short form (one name a line), the long
// form (aligned columns) and the JSON form, and the two small texts other
// commands share with them: the ten-character permission text and a JSON
// string literal.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "computer/computer.hpp"

namespace zl::files {

struct ListingFlags {
  bool all = false;         // -a
  bool almost_all = false;  // -A
  bool long_form = false;   // -l
  bool human = false;       // -h
  bool classify = false;    // -F
  bool slash = false;       // -p
  bool reverse = false;     // -r
  bool sort_time = false;   // -t
  bool sort_size = false;   // -S
  bool inode = false;       // -i
  bool numeric = false;     // -n
  bool json = false;        // --json
};

// `name` is what is shown, `path` the absolute path looked up.
struct ListingEntry {
  std::string name;
  std::string path;
};

// Appends the listing of the entries in the form the flags choose (JSON,
// else long, else short). Entries whose lookup fails are shown as
// unreadable; the long form starts with a "total" line when asked.
void render_listing(std::string& out, const computer::Computer& machine,
                    std::span<const ListingEntry> entries, const ListingFlags& flags,
                    bool with_total);

// "-rwxr-xr-x", "drwxrwxrwt", "lrwxrwxrwx", with s/S and t/T for the
// set-id and sticky bits.
std::string mode_string(uint32_t mode, bool is_dir, bool is_symlink);

// The text in double quotes: quote, backslash, line feed and tab escaped
// by a backslash, other control characters as \u00XX; everything else
// (non-ASCII included) copied.
std::string json_string(std::string_view text);

// The size listings and status show: 4096 for a directory.
uint64_t shown_size(const computer::Metadata& meta);

}  // namespace zl::files
