#pragma once
// The "keyboard.v1" family: key chords and typed text go to whatever has the
// keyboard on the action's machine, tried in a fixed order: the desktop
// shell, the shell's own chords, the address field, the active application
// module, the browser page, then the focused window.

#include <string_view>

#include "common/error.hpp"
#include "common/json.hpp"
#include "environment/session.hpp"

namespace zl::environment {

struct EnvironmentWorld;

// "key" with {"key"}.
Result<Json> key_action(EnvironmentWorld& world, std::string_view session, std::string_view actor,
                        std::string_view machine, const Json& payload);
// "type" with {"text"}.
Result<Json> type_action(EnvironmentWorld& world, std::string_view session, std::string_view actor,
                         std::string_view machine, const Json& payload);

// The whole family; becomes the interpreter's "keyboard.v1" entry.
Result<Json> keyboard_action(EnvironmentWorld& world, std::string_view session,
                                  std::string_view actor, const ActionEnvelope& envelope);

}  // namespace zl::environment
