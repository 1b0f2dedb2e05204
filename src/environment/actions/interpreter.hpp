#pragma once
// The single entry through which an action reaches the world: it moves the
// session's focus to the action's machine, sets that machine's desktop clock,
// and runs the operation that the action's family and op name, or the
// interface module serving the family.

#include <string_view>

#include "common/error.hpp"
#include "common/json.hpp"
#include "environment/core/context.hpp"
#include "environment/core/fwd.hpp"
#include "environment/core/session.hpp"

namespace zl::environment::actions {

// Runs one action of a session; answers its value (null: done, nothing to
// report) or its internal error, before the agent-facing translation. Grants
// of machine and family are the caller's to check. Re-entrant: operations
// may run further actions of the same session inside it.
Result<Json> run_action(const SessionContext& session, const ActionEnvelope& envelope);

}  // namespace zl::environment::actions
