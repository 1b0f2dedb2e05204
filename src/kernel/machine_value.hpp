#pragma once
// The JSON value form of a machine's whole state (identity, environment, file
// system, processes, packages, hardware, runtime session, debug table), as
// inspection shows it (the parse of the records' own JSON text), and of the debugger records that debug
// requests carry in the journal. Also the machine's home folder.

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/cow.hpp"
#include "common/json_fwd.hpp"
#include "computer/computer.hpp"
#include "computer/debugger.hpp"

namespace zl::kernel {

// Machine id -> computer state record, in ascending id order.
Json computers_to_value(const std::map<std::string, Cow<computer::Computer>>& computers);
Json computer_to_value(const computer::Computer& machine);

Json vfs_to_value(const computer::Vfs& vfs);
Json processes_to_value(const computer::ProcessTable& table);
Json packages_to_value(const computer::PackageManager& packages);
Json hardware_to_value(const computer::Hardware& hardware);

// Adds "session" to `object`: the session, or null when there is none.
void session_to_value(Json& object, const std::optional<computer::RuntimeSession>& session);
// Adds "debug" to `object`.
void debug_table_to_value(Json& object, const computer::DebugTable& table);
// Adds `key` with the breakpoint entries in stored order; an absent
// condition leaves its key out.
void breakpoints_to_value(Json& object, std::string_view key,
                          std::span<const debugger::Breakpoint> points);
// Adds `key` with {"raised", "uncaught"}.
void exception_filters_to_value(Json& object, std::string_view key, bool uncaught, bool raised);

// HOME when set (exactly that name), else "/home/<user>", without trailing "/".
std::string home_dir(const computer::Computer& machine);

}  // namespace zl::kernel
