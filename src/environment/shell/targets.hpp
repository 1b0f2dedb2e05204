#pragma once
// Activating a control of a machine's desktop shell: a launcher tile, a panel
// button, a key of the on-screen keyboard, a browser button or a window
// control. Targets that stand for an agent action run that action nested,
// under the session's actor, with its own checks and result.

#include <string_view>

#include "common/error.hpp"
#include "common/json.hpp"
#include "environment/core/context.hpp"
#include "environment/core/fwd.hpp"

namespace zl::environment::shell {

// The shell interaction executor is offered the target first; what it
// declines is handled here. Needs "application.v1".
Result<Json> activate_shell_target(const ActionContext& ctx, std::string_view target);

}  // namespace zl::environment::shell
