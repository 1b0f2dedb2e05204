#pragma once
// The search and trash family of the command table: grep (and its WinShell
// name select-string), chmod, and the trash commands with `gio trash`.

#include <span>

#include "computer/shell/dispatch.hpp"

namespace zl::shell {

std::span<const CommandEntry> search_commands();

CommandOutcome grep_command(const CommandCall& call);   // grep, select-string
CommandOutcome chmod_command(const CommandCall& call);  // chmod
// trash, trash-put, trash-list, trash-restore, trash-empty, gio.
CommandOutcome trash_command(const CommandCall& call);

}  // namespace zl::shell
