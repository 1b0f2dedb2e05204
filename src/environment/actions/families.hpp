#pragma once
// The action families that the interpreter hands on whole: keyboard,
// application and pointer actions (browser actions are the desktop's). Each
// is implemented in the file of its own family. The interpreter calls the
// family entries only with the operations it routes to them.

#include <string_view>

#include "common/error.hpp"
#include "common/json.hpp"
#include "environment/core/context.hpp"
#include "environment/core/fwd.hpp"

namespace zl::environment::actions {

// "keyboard.v1": "key", "type".
Result<Json> keyboard_action(const ActionContext& ctx, const ActionEnvelope& envelope);
// "application.v1": "list", "home", "launcher", "minimize", "maximize",
// "switcher", "event", "shell", "focus", "close", "launch".
Result<Json> application_action(const ActionContext& ctx, const ActionEnvelope& envelope);
// "pointer.v1": "wheel", "down", "up", "move", "click", "double_click",
// "cancel".
Result<Json> pointer_action(const ActionContext& ctx, const ActionEnvelope& envelope);

}  // namespace zl::environment::actions
