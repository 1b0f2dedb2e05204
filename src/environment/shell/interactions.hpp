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
#include "environment/core/context.hpp"
#include "environment/core/fwd.hpp"

namespace zl::applications {
struct AppState;
}

namespace zl::environment::shell {

// Handled with a value (null unless the interaction reports one), failed
// with an error, or declined (none): the target is not one of the
// executor's own.
using ShellOutcome = std::optional<Result<Json>>;

// The caller has found the session and checked that the machine is one of
// its machines.
ShellOutcome shell_interaction(const ActionContext& ctx, std::string_view target);

// Whether a files window's active tab (else its first) shows a folder other
// than the root.
bool files_window_can_go_up(const applications::AppState& state);

}  // namespace zl::environment::shell
