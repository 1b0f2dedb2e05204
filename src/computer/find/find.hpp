#pragma once
// find: walks start points depth-first through the machine's file system
// and evaluates an expression of tests and actions for every entry.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "computer/computer.hpp"
#include "computer/shell/context.hpp"
#include "computer/shell/dispatch.hpp"
#include "computer/shell/exec.hpp"

namespace zl::find {

// The family holding the row "find".
std::span<const shell::CommandEntry> find_commands();

// One whole invocation: `words` are the command words after the name.
shell::CommandOutcome run(computer::Computer& machine, std::span<const std::string> words,
                          uint64_t now, shell::KernelHost& host, uint32_t depth);

// The failure texts that find shares with its helpers.
shell::ToolOutput operand_error(std::string_view operand, std::string_view text);     // status 2
shell::ToolOutput vfs_error(std::string_view path, const computer::VfsError& error);  // status 1
shell::ToolOutput newermt_error(std::string_view argument);                           // status 2
shell::ToolOutput printf_field_error(std::string_view directive);                     // status 2

// Days from 1970-01-01 to a proleptic Gregorian date (negative before).
int64_t days_from_civil(int64_t year, int64_t month, int64_t day);

}  // namespace zl::find
