#pragma once
// Application modules running as instances on a machine of a session: the
// context handed to every module call, and launching an instance.

#include <string_view>

#include "applications/app_instance.hpp"
#include "common/error.hpp"
#include "common/json.hpp"
#include "environment/core/context.hpp"
#include "environment/core/fwd.hpp"

namespace zl::environment::desktop {

// The context of one module call; the clock and the seed are read now.
applications::AppContext application_context(const EnvironmentWorld& world, std::string_view actor,
                                             std::string_view machine, std::string_view instance);

// Creates an instance of the payload's `kind` under its `instance` id (the
// kind when none is given as a string) from its `initial` state, renders
// it, and makes its page the machine's shown page. Answers
// {"instance": id}.
Result<Json> launch_application_instance(const ActionContext& ctx, const Json& payload);

}  // namespace zl::environment::desktop
