#pragma once
// One batch of actions of one actor session: grant checks, the action, the
// window bookkeeping and change report of each, then background work, timed
// page reloads, the recorded step and the observation.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.hpp"
#include "common/json.hpp"
#include "environment/core/change_report.hpp"
#include "environment/core/world.hpp"
#include "environment/world/observation.hpp"

namespace zl::environment::inline world {

struct ActionOutcome {
  uint64_t index = 0;  // position in the batch
  bool success = false;
  Json value;                          // null when the action failed
  std::optional<SimError> error;       // the agent-facing error
  std::optional<ActionEffect> effect;  // none for refused actions
};

struct StepResult {
  std::vector<ActionOutcome> outcomes;
  Observation observation;
  uint64_t tick = 0;
  uint64_t pending = 0;  // the kernel's queued work after the step
};

// Refused whole, changing nothing, for an unknown session or a batch above
// the session's budget. Otherwise every action runs, failing ones becoming
// outcomes; failures of the step's own bookkeeping fail the call with the
// actions before them left done.
Result<StepResult> step(EnvironmentWorld& world, std::string_view session,
                        const std::vector<ActionEnvelope>& actions);

// The compact JSON text handed to Python: {"observation", "outcomes",
// "tick", "pending"}.
std::string step_result_text(const StepResult& result);

}  // namespace zl::environment::inline world
