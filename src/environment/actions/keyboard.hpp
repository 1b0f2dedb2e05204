#pragma once
// The "keyboard.v1" family: key chords and typed text go to whatever has the
// keyboard on the action's machine, tried in a fixed order: the desktop
// shell, the shell's own chords, the address field, the active application
// module, the browser page, then the focused window.

#include <string_view>

#include "common/error.hpp"
#include "common/json.hpp"
#include "environment/core/context.hpp"
#include "environment/core/fwd.hpp"
#include "environment/core/session.hpp"

namespace zl::environment::actions {

// "key" with {"key"}.
Result<Json> key_action(const ActionContext& ctx, const Json& payload);
// "type" with {"text"}.
Result<Json> type_action(const ActionContext& ctx, const Json& payload);

// The whole family; becomes the interpreter's "keyboard.v1" entry.
Result<Json> keyboard_action(const ActionContext& ctx, const ActionEnvelope& envelope);

}  // namespace zl::environment::actions
