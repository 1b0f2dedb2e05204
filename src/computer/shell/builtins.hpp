#pragma once
// Commands that need the running line's context (read, local, getopts,
// source and ".", the open family, and the gzip/sqlbox3 names that later
// tools take over), test expressions and the positional parameters.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "computer/computer.hpp"
#include "computer/shell/context.hpp"
#include "computer/shell/exec.hpp"
#include "computer/shell/execute.hpp"

namespace zl::shell {

// Runs the command when it is one of the context builtins; nullopt otherwise.
std::optional<ExecResult> run_context_builtin(const RunEnv& env, std::span<const std::string> args,
                                              std::string_view stdin);

// true, false, or the error to report.
std::variant<bool, ToolOutput> test_expression(const computer::Computer& machine,
                                               std::span<const std::string> operands);

// xdg-open, gio open and their kin; name first.
ExecResult open_target(computer::Computer& machine, std::span<const std::string> args);

// (count, the set values of "1".."count" joined by one space).
std::pair<uint64_t, std::string> positional_params(const computer::Computer& machine);
// The count alone ("#" read as an unsigned decimal; 0 when unreadable).
uint64_t positional_count(const computer::Computer& machine);
using SavedPositionals = std::vector<std::pair<std::string, std::string>>;
// Replaces every positional variable: texts[0] becomes "0", texts[1] "1", ...
// and "#" the count minus one. Answers what was removed, in key order.
SavedPositionals set_positional_params(computer::Computer& machine,
                                       std::span<const std::string> texts);
void restore_positional_params(computer::Computer& machine, const SavedPositionals& saved);

// The builtins that run_context_builtin routes to in their own sources.
ExecResult run_getopts(const RunEnv& env, std::span<const std::string> args);
ExecResult run_source(const RunEnv& env, std::span<const std::string> args);
// An ExecResult holding only an error text (already ended by "\n") and a status.
ExecResult builtin_error(std::string message, int32_t status);

}  // namespace zl::shell
