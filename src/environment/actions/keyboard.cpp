#include "environment/actions/keyboard.hpp"

#include <algorithm>
#include <string>

#include "applications/app_catalog.hpp"
#include "applications/window_input.hpp"
#include "browser/browser_state.hpp"
#include "environment/actions/app_events.hpp"
#include "environment/actions/families.hpp"
#include "environment/core/action_errors.hpp"
#include "environment/core/world.hpp"
#include "environment/desktop/applications.hpp"
#include "environment/desktop/browser_actions.hpp"
#include "environment/effects/effect_runner.hpp"
#include "environment/shell/keys.hpp"
#include "environment/shell/targets.hpp"

namespace zl::environment::actions {

namespace {

std::unexpected<SimError> refused(std::string text) {
  return std::unexpected(SimError::make(ErrorCode::invalid, std::move(text)));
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
Result<void> press_in_window(const ActionContext& ctx, std::string_view key) {
  MachineSession* ms = ZL_TRY(ctx.machine_session());
  applications::TextResult<applications::AppEffects> effects =
      applications::window_key_press(ms->desktop, key);
  if (!effects) return refused(effects.error());
  return effects::run_app_effects(ctx, std::move(*effects));
}

}  // namespace

Result<Json> key_action(const ActionContext& ctx, const Json& payload) {
  const std::string key = ZL_TRY(environment::string_argument(payload, "key"));
  if (ZL_TRY(shell::shell_key_input(ctx, key))) return Json();
  if (const auto target = chord_target(key); target && desktop::desktop_theme(ctx))
    return shell::activate_shell_target(ctx, *target);

  MachineSession* ms = ZL_TRY(ctx.machine_session());
  if (ms->address_focused) {
    if (key == "Enter") {
      const ActorSession* found = ZL_TRY(find_session(ctx.world, ctx.session));
      if (std::ranges::find(found->config.actions, "browser.v1") == found->config.actions.end())
        return fail(ErrorCode::denied, "browser navigation is not permitted");
    }
    ZL_TRY(press_in_window(ctx, key));
    if (key == "Enter") {
      ms = ZL_TRY(ctx.machine_session());
      ms->address_focused = false;
    }
    return Json();
  }
  if (ms->active_app)
    return apply_application_effects(ctx, Json{{"kind", "key"}, {"data", payload}});
  if (ms->browser_visible) {
    if (const auto target = zoom_target(key)) return shell::activate_shell_target(ctx, *target);
    const ActionEnvelope browser_key{"browser.v1", "key", ctx.machine, payload};
    return desktop::browser_action(ctx, browser_key);
  }
  ZL_TRY(press_in_window(ctx, key));
  return Json();
}

Result<Json> type_action(const ActionContext& ctx, const Json& payload) {
  const std::string text = ZL_TRY(environment::string_argument(payload, "text"));
  if (ZL_TRY(shell::shell_text_input(ctx, text))) return Json();

  MachineSession* ms = ZL_TRY(ctx.machine_session());
  if (ms->active_app)
    return apply_application_effects(ctx, Json{{"kind", "text"}, {"data", payload}});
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
  ZL_TRY(effects::run_app_effects(ctx, std::move(*effects)));
  return Json();
}

Result<Json> keyboard_action(const ActionContext& ctx, const ActionEnvelope& envelope) {
  if (envelope.op == "key") return key_action(ctx, envelope.payload);
  if (envelope.op == "type") return type_action(ctx, envelope.payload);
  return std::unexpected(SimError::with_reason(ErrorCode::invalid, "unsupported action operation",
                                               "unsupported_operation"));
}

}  // namespace zl::environment::actions
