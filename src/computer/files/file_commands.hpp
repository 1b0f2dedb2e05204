#pragma once
// The file commands' rows of the shell's command table.

#include <span>

#include "computer/shell/dispatch.hpp"

namespace zl::files {

// cp, copy-item, mv, move-item, rm, remove-item, ln, install, truncate.
std::span<const shell::CommandEntry> copy_commands();
// ls, dir, get-childitem, stat, chown, chgrp, mkdir, md, rmdir, touch,
// umask, realpath and readlink (the file tool's half).
std::span<const shell::CommandEntry> listing_commands();

}  // namespace zl::files
