#pragma once
// The "[revision] [--] path..." arguments of reset, restore and checkout,
// expanded into the repository paths they cover.

#include <string>
#include <string_view>
#include <vector>

#include "computer/git/repository.hpp"

namespace zl::git {

struct PathSelection {
  std::string revision;            // the argument taken as revision, or the default
  std::vector<std::string> paths;  // sorted, unique; empty when nothing was selected
  bool operator==(const PathSelection&) const = default;
};

// Options (non-empty words beginning with "-" before "--") are skipped. The
// first other word before "--" is the revision when it resolves. Paths are
// drawn from the index, the revision's tree and a fresh (unfiltered) working
// tree snapshot. Fails with a revision error or "path outside repository".
GitResult<PathSelection> select_paths(const std::vector<std::string>& args,
                                      const Repository& repository, std::string_view root,
                                      const computer::Computer& machine,
                                      std::string_view default_revision);

}  // namespace zl::git
