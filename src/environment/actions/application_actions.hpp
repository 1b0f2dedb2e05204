#pragma once
// The "application.v1" family: list, launch, focus and close applications on
// a machine's desktop, press the shell's own buttons, address a window part
// or shell control by its target text, and send events to application
// module instances.

#include <string>
#include <string_view>

#include "common/error.hpp"
#include "common/json.hpp"
#include "environment/core/context.hpp"
#include "environment/core/fwd.hpp"
#include "environment/core/session.hpp"

namespace zl::environment::actions {

// The text a launched window opens with: the registry URL of the
// application for the machine's family takes the place of an empty
// argument, and carries a non-empty one after "#" when it is a web address.
std::string launch_argument(std::string_view url, std::string_view given);

// "launch": a module instance when one is registered under the kind, else a
// native window; answers {"instance"} or {"window"}.
Result<Json> launch_action(const ActionContext& ctx, const Json& payload);

// "shell": a "shell:" control, or a "window:<id>:<part>" target.
Result<Json> shell_action(const ActionContext& ctx, const Json& payload);

// The whole family; becomes the interpreter's "application.v1" entry.
Result<Json> application_action(const ActionContext& ctx, const ActionEnvelope& envelope);

}  // namespace zl::environment::actions
