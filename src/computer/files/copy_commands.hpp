#pragma once
// The commands behind files::copy_commands(), one source file each.

#include "computer/shell/dispatch.hpp"

namespace zl::files {

shell::CommandOutcome run_cp(const shell::CommandCall& call);  // also copy-item
shell::CommandOutcome run_mv(const shell::CommandCall& call);  // also move-item
shell::CommandOutcome run_rm(const shell::CommandCall& call);  // also remove-item
shell::CommandOutcome run_ln(const shell::CommandCall& call);
shell::CommandOutcome run_install(const shell::CommandCall& call);
shell::CommandOutcome run_truncate(const shell::CommandCall& call);

}  // namespace zl::files
