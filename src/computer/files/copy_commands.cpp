// The rows of the copying, moving, linking, removing, installing and
// resizing commands.

#include "computer/files/copy_commands.hpp"

#include <array>

#include "computer/files/file_commands.hpp"

namespace zl::files {

namespace {

constexpr std::array<shell::CommandEntry, 9> k_copy_rows = {{
    {"copy-item", run_cp},
    {"cp", run_cp},
    {"install", run_install},
    {"ln", run_ln},
    {"move-item", run_mv},
    {"mv", run_mv},
    {"remove-item", run_rm},
    {"rm", run_rm},
    {"truncate", run_truncate},
}};

}  // namespace

std::span<const shell::CommandEntry> copy_commands() { return k_copy_rows; }

}  // namespace zl::files
