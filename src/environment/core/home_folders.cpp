#include "environment/core/home_folders.hpp"

#include "computer/vfs.hpp"

namespace zl::environment::inline core {

std::optional<std::string> present_home_folders(HomeFolderFilter& filter) {
  std::string_view home = filter.home;
  while (!home.empty() && home.back() == '/') home.remove_suffix(1);
  while (filter.next < filter.candidates.size()) {
    const std::string& name = filter.candidates[filter.next++];
    std::string path;
    path.reserve(home.size() + 1 + name.size());
    path.append(home).append("/").append(name);
    const auto meta = filter.vfs->metadata(path, true);
    if (meta && meta->is_dir) return name;
  }
  return std::nullopt;
}

}  // namespace zl::environment::inline core
