#pragma once
// Carries out the effects that native applications, the shell and key-chord
// handlers hand back: one queue per run, first in first out, follow-up
// effects of a window appended at the back, at most 64 effects per run.

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "applications/app_effect.hpp"
#include "applications/text_result.hpp"
#include "common/error.hpp"
#include "environment/core/context.hpp"
#include "environment/core/fwd.hpp"

namespace zl::environment::effects {

inline constexpr uint64_t k_app_effect_budget = 64;

using EffectQueue = std::deque<applications::AppEffect>;

// Moves every effect of the list, in order, to the back of the queue.
void append_effects(EffectQueue& queue, applications::AppEffects list);

// Runs the effects for the context's machine and session; the actor is the
// name the kernel journals. The first failure ends the run and drops what is
// still queued; what earlier effects did stays done.
Result<void> run_app_effects(const ActionContext& ctx, applications::AppEffects effects);

// What one effect kind needs of its run: the action's context (whose machine
// session is looked up afresh by each call) and the queue.
struct EffectRun : ActionContext {
  EffectQueue& queue;

  // Appends a window's follow-up effects, or turns its refusal into
  // {"invalid", text}.
  Result<void> follow_up(applications::TextResult<applications::AppEffects> effects) const;
};

// A window's refusal text as an engine error.
SimError window_refusal(std::string text);
// A window routine's plain answer: nothing, or its refusal as an engine error.
Result<void> window_answer(applications::TextResult<> answer);

}  // namespace zl::environment::effects
