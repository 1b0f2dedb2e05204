#include "computer/archive/archive.hpp"

#include <array>

namespace zl::archive {

std::span<const shell::CommandEntry> archive_commands() {
  static constexpr std::array<shell::CommandEntry, 4> k_rows = {{
      {"rsync", rsync_command},
      {"tar", tar_command},
      {"unzip", zip_command},
      {"zip", zip_command},
  }};
  return k_rows;
}

}  // namespace zl::archive
