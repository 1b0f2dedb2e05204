#pragma once
// The commands of the listing family, each run by its row of the command
// table (listing_commands.cpp).

#include "computer/shell/dispatch.hpp"

namespace zl::files {

shell::CommandOutcome ls_command(const shell::CommandCall& call);  // also dir, get-childitem
shell::CommandOutcome stat_command(const shell::CommandCall& call);
shell::CommandOutcome chown_command(const shell::CommandCall& call);  // chown and chgrp
shell::CommandOutcome mkdir_command(const shell::CommandCall& call);  // also md
shell::CommandOutcome rmdir_command(const shell::CommandCall& call);
shell::CommandOutcome touch_command(const shell::CommandCall& call);
shell::CommandOutcome umask_command(const shell::CommandCall& call);
shell::CommandOutcome realpath_command(const shell::CommandCall& call);  // realpath and readlink

}  // namespace zl::files
