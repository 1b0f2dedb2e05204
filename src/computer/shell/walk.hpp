#pragma once
// The one tree walker of the file commands: a path and everything below it
// as a flat list in byte order of the paths. It only reads, checks no
// permission and reports no error; what cannot be examined is left out.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "computer/computer.hpp"

namespace zl::shell {

struct TreeEntry {
  std::string path;
  // A file's content length, a link's target length, 4096 for a directory.
  uint64_t size = 0;
  // A symbolic link is never a directory here, whatever it points to.
  bool is_dir = false;
  bool operator==(const TreeEntry&) const = default;
};

// The root (an absolute, normalised path; trailing "/" are ignored) and every
// entry below it, sorted by path bytes. Links are listed, never followed, so
// a cyclic link cannot make the walk run away. A missing root gives nothing.
std::vector<TreeEntry> walk_tree(const computer::Computer& machine, std::string_view root);

}  // namespace zl::shell
