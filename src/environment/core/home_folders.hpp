#pragma once
// Which standard folders exist under a home directory: a walk over a list
// of candidate names that yields, in list order, each name whose folder is a
// directory (links followed). A failed lookup is a folder that is not there.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace zl::computer {
class Vfs;
}

namespace zl::environment::inline core {

// The state of one walk; the caller owns it and calls the walk until it
// gives nothing.
struct HomeFolderFilter {
  std::vector<std::string> candidates;
  size_t next = 0;  // the position of the next candidate to test
  std::string home;
  const computer::Vfs* vfs = nullptr;  // the machine's file system
};

// The next candidate whose folder exists as a directory, or nothing once
// the candidates are used up.
std::optional<std::string> present_home_folders(HomeFolderFilter& filter);

}  // namespace zl::environment::inline core
