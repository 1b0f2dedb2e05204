#pragma once
// The shell interaction executor: targets beginning "shell:" that address a
// machine's desktop shell rather than a window (panels, gestures, home-screen
// pages, the calendar month, Recents, sharing, notices, bookmarks, captures,
// power, switches, levels, workspaces, the mobile Back control).

#include <cstdint>
#include <optional>
#include <string_view>

#include "common/error.hpp"
#include "common/json.hpp"

namespace zl::applications {
struct AppState;
}

namespace zl::environment {
struct EnvironmentWorld;
}

namespace zl::desktop_extensions {

// Handled with a value (null unless the interaction reports one), failed
// with an error, or declined (none): the target is not one of the
// executor's own.
using ShellOutcome = std::optional<Result<Json>>;

// The caller has found the session and checked that the machine is one of
// its machines.
ShellOutcome shell_interaction(environment::EnvironmentWorld& world, std::string_view session,
                               std::string_view machine, std::string_view actor,
                               std::string_view target);

// Whether a files window's active tab (else its first) shows a folder other
// than the root.
bool files_window_can_go_up(const applications::AppState& state);

// A decimal number of at most `max`: an optional "+", then at least one
// digit; nothing else.
std::optional<uint64_t> parse_decimal(std::string_view text, uint64_t max);

}  // namespace zl::desktop_extensions
