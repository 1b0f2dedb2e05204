#include "environment/keyboard_actions.hpp"

#include <algorithm>
#include <string>

#include "applications/app_catalog.hpp"
#include "applications/window_input.hpp"
#include "browser/browser_state.hpp"
#include "environment/action_errors.hpp"
#include "environment/action_families.hpp"
#include "environment/app_events.hpp"
#include "environment/desktop_applications.hpp"
#include "environment/desktop_shell_targets.hpp"
#include "environment/effect_runner.hpp"
#include "environment/environment.hpp"
#include "environment/shell_keys.hpp"

namespace zl::environment {

namespace {

constexpr uint8_t k_no_family = 255;

std::unexpected<SimError> refused(std::string text) {
  return std::unexpected(SimError::make(ErrorCode::invalid, std::move(text)));
}

uint8_t family_of(const EnvironmentWorld& world, std::string_view session,
                  std::string_view machine) {
  const auto family = desktop_extensions::desktop_theme(world, session, machine);
  return family ? applications::family_code(*family) : k_no_family;
}

// The shell's chords for the launcher, the switcher and the page zoom.
std::optional<std::string_view> chord_target(std::string_view key) {
  if (key == "Meta" || key == "Super" || key == "Meta+Space" || key == "Ctrl+Escape")
    return "shell:launcher";
  if (key == "Alt+Tab") return "shell:switcher";
  return std::nullopt;
}

std::optional<std::string_view> zoom_target(std::string_view key) {
  if (key == "Ctrl+=" || key == "Ctrl++" || key == "Meta+=" || key == "Meta++")
    return "shell:zoom:in";
  if (key == "Ctrl+-" || key == "Meta+-") return "shell:zoom:out";
  if (key == "Ctrl+0" || key == "Meta+0") return "shell:zoom:reset";
  return std::nullopt;
}

// The key for the focused window; the effects it returns are carried out.
Result<void> press_in_window(EnvironmentWorld& world, std::string_view session,
                             std::string_view actor, std::string_view machine,
                             std::string_view key) {
  MachineSession* ms = ZL_TRY(desktop_extensions::require_machine(world, session, machine));
  applications::TextResult<applications::AppEffects> effects =
      applications::window_key_press(ms->desktop, key);
  if (!effects) return refused(effects.error());
  return run_app_effects(world, session, machine, actor, std::move(*effects));
}

}  // namespace

Result<Json> key_action(EnvironmentWorld& world, std::string_view session, std::string_view actor,
                        std::string_view machine, const Json& payload) {
  const std::string key = ZL_TRY(desktop_extensions::string_argument(payload, "key"));
  if (ZL_TRY(desktop_extensions::shell_key_input(world, session, machine, actor, key)))
    return Json();
  if (const auto target = chord_target(key);
      target && family_of(world, session, machine) != k_no_family)
    return desktop_extensions::activate_shell_target(world, session, machine, actor, *target);

  MachineSession* ms = ZL_TRY(desktop_extensions::require_machine(world, session, machine));
  if (ms->address_focused) {
    if (key == "Enter") {
      const ActorSession* found = ZL_TRY(find_session(world, session));
      if (std::ranges::find(found->config.actions, "browser.v1") == found->config.actions.end())
        return fail(ErrorCode::denied, "browser navigation is not permitted");
    }
    ZL_TRY(press_in_window(world, session, actor, machine, key));
    if (key == "Enter") {
      ms = ZL_TRY(desktop_extensions::require_machine(world, session, machine));
      ms->address_focused = false;
    }
    return Json();
  }
  if (ms->active_app)
    return apply_application_effects(world, session, machine, actor,
                                     Json{{"kind", "key"}, {"data", payload}});
  if (ms->browser_visible) {
    if (const auto target = zoom_target(key))
      return desktop_extensions::activate_shell_target(world, session, machine, actor, *target);
    const ActionEnvelope browser_key{"browser.v1", "key", std::string(machine), payload};
    return desktop_extensions::browser_action(world, session, actor, browser_key);
  }
  ZL_TRY(press_in_window(world, session, actor, machine, key));
  return Json();
}

Result<Json> type_action(EnvironmentWorld& world, std::string_view session, std::string_view actor,
                         std::string_view machine, const Json& payload) {
  const std::string text = ZL_TRY(desktop_extensions::string_argument(payload, "text"));
  if (ZL_TRY(desktop_extensions::shell_text_input(world, session, machine, text))) return Json();

  MachineSession* ms = ZL_TRY(desktop_extensions::require_machine(world, session, machine));
  if (ms->active_app)
    return apply_application_effects(world, session, machine, actor,
                                     Json{{"kind", "text"}, {"data", payload}});
  if (ms->address_focused) {
    if (auto inserted = applications::insert_text_in_window(ms->desktop, text); !inserted)
      return refused(inserted.error());
    return Json();
  }
  if (ms->browser_visible) {
    ZL_TRY(browser::type_text(ms->browser, text));
    return Json();
  }
  applications::TextResult<applications::AppEffects> effects =
      applications::type_into_window(ms->desktop, text);
  if (!effects) return refused(effects.error());
  ZL_TRY(run_app_effects(world, session, machine, actor, std::move(*effects)));
  return Json();
}

Result<Json> keyboard_action(EnvironmentWorld& world, std::string_view session,
                                  std::string_view actor, const ActionEnvelope& envelope) {
  if (envelope.op == "key")
    return key_action(world, session, actor, envelope.machine, envelope.payload);
  if (envelope.op == "type")
    return type_action(world, session, actor, envelope.machine, envelope.payload);
  return std::unexpected(
      SimError::with_reason(ErrorCode::invalid, "unsupported action operation", "unsupported_operation"));
}

}  // namespace zl::environment
