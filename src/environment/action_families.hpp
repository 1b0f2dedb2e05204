#pragma once
// The action families that the interpreter hands on whole: keyboard,
// application, pointer and browser actions, and the opening of what a
// terminal command asked the desktop to open. Each is implemented in the file
// of its own family. The interpreter calls the
// family entries only with the operations it routes to them.

#include <string_view>

#include "common/error.hpp"
#include "common/json.hpp"
#include "environment/session.hpp"

namespace zl::shell {
struct ExecResult;
}

namespace zl::environment {

struct EnvironmentWorld;

// "keyboard.v1": "key", "type".
Result<Json> keyboard_action(EnvironmentWorld& world, std::string_view session,
                             std::string_view actor, const ActionEnvelope& envelope);
// "application.v1": "list", "home", "launcher", "minimize", "maximize",
// "switcher", "event", "shell", "focus", "close", "launch".
Result<Json> application_action(EnvironmentWorld& world, std::string_view session,
                                std::string_view actor, const ActionEnvelope& envelope);
// "pointer.v1": "wheel", "down", "up", "move", "click", "double_click",
// "cancel".
Result<Json> pointer_action(EnvironmentWorld& world, std::string_view session,
                            std::string_view actor, const ActionEnvelope& envelope);

}  // namespace zl::environment

namespace zl::desktop_extensions {

// Every operation of "browser.v1", with its own grant check and refusals.
Result<Json> browser_action(environment::EnvironmentWorld& world, std::string_view session,
                            std::string_view actor, const environment::ActionEnvelope& envelope);

// Takes the command's `open` list out of the result and opens each entry
// through a nested "application.v1" "launch"; an entry that cannot be opened
// adds an "xdg-open: cannot open ..." line to `stderr` and sets `exit_code`
// to 3. Fails only when the session, or the machine a path needs, is unknown.
Result<void> launch_application(environment::EnvironmentWorld& world, std::string_view session,
                                std::string_view machine, std::string_view actor,
                                shell::ExecResult& result);

}  // namespace zl::desktop_extensions
