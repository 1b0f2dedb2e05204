#pragma once
// The awk command: options, the program text, the special variables and
// ENVIRON, -v assignments, one whole run and its result.

#include <span>

#include "computer/shell/dispatch.hpp"

namespace zl::awk {

std::span<const shell::CommandEntry> awk_commands();

shell::CommandOutcome run_command(const shell::CommandCall& call);

}  // namespace zl::awk
