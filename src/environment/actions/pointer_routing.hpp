#pragma once
// The last stages of a pointer action: which target was pressed or clicked
// (the node under the pointer, or the press a release completes) and where
// that target goes: the window layer, the shell, the active application
// module, the browser page or a window's content.

#include <string_view>

#include "common/error.hpp"
#include "common/json.hpp"
#include "environment/actions/pointer_input.hpp"
#include "environment/core/context.hpp"

namespace zl::environment::actions {

// Interaction ids of the active application module's page.
inline constexpr std::string_view k_app_surface_prefix = "window:18446744073709551615:content:";
inline constexpr std::string_view k_app_window_prefix = "window:18446744073709551615:";

// Picks the target and routes it; `action` carries the scene built before.
Result<Json> route_pointer_target(const ActionContext& ctx, PointerAction& action);

}  // namespace zl::environment::actions
