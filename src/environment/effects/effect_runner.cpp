#include "environment/effects/effect_runner.hpp"

#include <utility>
#include <variant>

#include "environment/core/world.hpp"
#include "environment/effects/file_effects.hpp"
#include "environment/effects/folder_listing.hpp"
#include "environment/effects/network_effects.hpp"
#include "environment/effects/screen_effects.hpp"
#include "environment/effects/terminal_effects.hpp"

namespace zl::environment::effects {
namespace {

constexpr std::string_view k_methods[] = {"GET", "PUT", "POST", "PATCH", "DELETE"};

// Only application requests carry outside text that decides what reaches
// the network; everything else is carried out as given.
Result<void> validate(const applications::AppEffect& effect) {
  const auto* request = std::get_if<applications::effect::ServiceRequest>(&effect);
  if (request == nullptr) return {};
  bool known = false;
  for (std::string_view method : k_methods) known = known || request->method == method;
  if (!known) return fail(ErrorCode::invalid, "unsupported application method " + request->method);
  if (request->url.empty()) return fail(ErrorCode::invalid, "application request needs a URL");
  return {};
}

Result<void> carry_out(EffectRun&, applications::effect::Noop) { return {}; }

}  // namespace

void append_effects(EffectQueue& queue, applications::AppEffects list) {
  for (applications::AppEffect& effect : list) queue.push_back(std::move(effect));
}

SimError window_refusal(std::string text) {
  return SimError::make(ErrorCode::invalid, std::move(text));
}

Result<void> window_answer(applications::TextResult<> answer) {
  if (!answer) return std::unexpected(window_refusal(std::move(answer.error())));
  return {};
}

Result<void> EffectRun::follow_up(
    applications::TextResult<applications::AppEffects> effects) const {
  if (!effects) return std::unexpected(window_refusal(std::move(effects.error())));
  append_effects(queue, std::move(*effects));
  return {};
}

Result<void> run_app_effects(const ActionContext& ctx, applications::AppEffects effects) {
  EffectQueue queue;
  append_effects(queue, std::move(effects));
  EffectRun run{ctx, queue};
  uint64_t carried_out = 0;
  while (!queue.empty()) {
    applications::AppEffect effect = std::move(queue.front());
    queue.pop_front();
    if (carried_out >= k_app_effect_budget)
      return fail(ErrorCode::invalid, "application effect budget exceeded");
    ZL_TRY(validate(effect));
    ++carried_out;
    ZL_TRY(std::visit([&](auto& kind) { return carry_out(run, std::move(kind)); }, effect));
  }
  return {};
}

}  // namespace zl::environment::effects
