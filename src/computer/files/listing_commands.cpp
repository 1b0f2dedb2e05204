// The rows of the listing, status, ownership, directory, timestamp, mask
// and path commands.

#include <array>

#include "computer/files/file_commands.hpp"
#include "computer/files/listing_tools.hpp"

namespace zl::files {

namespace {

constexpr std::array<shell::CommandEntry, 13> k_listing_rows = {{
    {"chgrp", chown_command},
    {"chown", chown_command},
    {"dir", ls_command},
    {"get-childitem", ls_command},
    {"ls", ls_command},
    {"md", mkdir_command},
    {"mkdir", mkdir_command},
    {"readlink", realpath_command},
    {"realpath", realpath_command},
    {"rmdir", rmdir_command},
    {"stat", stat_command},
    {"touch", touch_command},
    {"umask", umask_command},
}};

}  // namespace

std::span<const shell::CommandEntry> listing_commands() { return k_listing_rows; }

}  // namespace zl::files
