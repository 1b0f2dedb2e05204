#pragma once
// Events delivered to application module instances and the effects the
// modules ask for in return: HTTP requests, file reads and writes,
// launches and journal records, each carried out for the instance's machine
// under the session's actor, with the outcome handed back as a further
// "effect_result" event.

#include <cstdint>
#include <string_view>

#include "applications/app_instance.hpp"
#include "common/error.hpp"
#include "common/json.hpp"
#include "environment/core/context.hpp"
#include "environment/core/fwd.hpp"

namespace zl::environment::actions {

// Module effects carried out for one delivered event, result events included.
inline constexpr uint64_t k_module_effect_budget = 1024;

// An event from an object {kind, target, data} or an array of one to three
// of those in order; code "serialization" with the reader's text otherwise.
Result<applications::AppEvent> read_app_event(const Json& value);

// Delivers the payload's `event` (or the payload itself) to its `instance`
// (or the machine's active instance), carries out the effects, and answers
// the instance's new page, which the machine then shows.
Result<Json> apply_application_effects(const ActionContext& ctx, const Json& payload);

}  // namespace zl::environment::actions
