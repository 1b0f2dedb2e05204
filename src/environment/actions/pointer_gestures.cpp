#include "environment/actions/pointer_gestures.hpp"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <variant>

#include "applications/app_catalog.hpp"
#include "applications/desktop.hpp"
#include "applications/window_input.hpp"
#include "environment/actions/app_events.hpp"
#include "environment/actions/touch_gestures.hpp"
#include "environment/actions/touch_scroll.hpp"
#include "environment/actions/wheel_scroll.hpp"
#include "environment/core/action_errors.hpp"
#include "environment/core/world.hpp"
#include "environment/desktop/applications.hpp"
#include "environment/desktop/browser_focus.hpp"
#include "environment/desktop/content_targets.hpp"
#include "environment/desktop/machine_scene.hpp"
#include "environment/desktop/work_area.hpp"
#include "environment/effects/effect_runner.hpp"
#include "environment/shell/targets.hpp"
#include "scene/geometry.hpp"
#include "scene/hit_test.hpp"

namespace zl::environment::actions {

// Whether the window's application opens its own menu for a secondary press
// at this part of its content: the code editor does over its explorer tree
// and its text.
bool window_handles_context_menu(const ActionContext& ctx, uint64_t window, std::string_view rest) {
  const Result<environment::MachineSession*> ms = ctx.machine_session();
  if (!ms) return false;
  const auto found = (*ms)->desktop.windows.find(window);
  if (found == (*ms)->desktop.windows.end()) return false;
  const auto* native = std::get_if<applications::NativeApp>(&found->second.state);
  if (native == nullptr || native->app_id() != "code") return false;
  constexpr std::string_view content = "content:";
  if (!rest.starts_with(content)) return false;
  const std::string_view element = rest.substr(content.size());
  return element.starts_with("code:tree:") || element.starts_with("code:editor:");
}

}  // namespace zl::environment::actions

namespace zl::environment::actions {

namespace {

constexpr uint8_t k_secondary = 2;
constexpr int64_t k_gesture_threshold = 13;

std::unexpected<SimError> refused(std::string text) {
  return std::unexpected(SimError::make(ErrorCode::invalid, std::move(text)));
}

Json cursor_result(std::string_view name) { return Json{{"cursor", std::string(name)}}; }

// The payload's button read exactly, so that 7 is not taken for the secondary button.
bool exact_button(const Json& payload, uint64_t button) {
  if (!payload.is_object()) return false;
  const auto found = payload.find("button");
  if (found == payload.end()) return false;
  const std::optional<uint64_t> value = environment::unsigned_argument(*found);
  return value && *value == button;
}

Result<std::optional<Json>> run_effects(const ActionContext& ctx, applications::AppEffects effects,
                                        Json result) {
  ZL_TRY(effects::run_app_effects(ctx, std::move(effects)));
  return std::optional<Json>(std::move(result));
}

// A drag that an application captured follows the pointer.
Result<std::optional<Json>> application_drag(const ActionContext& ctx,
                                             const PointerAction& action) {
  MachineSession* ms = ZL_TRY(ctx.machine_session());
  if (action.op == "cancel") {
    ms->touch_start.reset();
    ZL_TRY(actions::cancel_touch_scroll(ctx));
    ms = ZL_TRY(ctx.machine_session());
  }
  if (!ms->desktop.has_app_capture()) return std::nullopt;
  const uint8_t phase = action.op == "move" ? 1 : action.op == "up" ? 2 : 3;
  if (phase != 1) ms->touch_start.reset();
  auto drag = ms->desktop.app_drag(phase, action.x, action.y);
  if (!drag) return std::nullopt;
  if (!*drag) return refused(drag->error());
  return run_effects(ctx, std::move(**drag), phase == 1 ? cursor_result("crosshair") : Json());
}

// Release of a touch that is not scrolling: a shell gesture, a
// swipe that scrolls, or a tap that goes on as a click.
Result<std::optional<Json>> touch_release(const ActionContext& ctx, const PointerAction& action,
                                          std::pair<int32_t, int32_t> start) {
  const auto [sx, sy] = start;
  std::optional<std::string> press_target;
  if (action.press) press_target = action.press->first;
  const std::optional<std::string> gesture = ZL_TRY(actions::shell_gesture_target(
      ctx, *action.family, sx, sy, action.x, action.y, action.width, action.height, press_target));
  if (gesture) {
    constexpr std::string_view prefix = "window:";
    constexpr std::string_view suffix = ":close";
    const std::string_view target = *gesture;
    if (target.size() >= prefix.size() + suffix.size() && target.starts_with(prefix) &&
        target.ends_with(suffix)) {
      const std::optional<uint64_t> window = parse_window_number(
          target.substr(prefix.size(), target.size() - prefix.size() - suffix.size()));
      if (window) {
        if (!ctx.grants("application.v1"))
          return std::unexpected(SimError::with_reason(ErrorCode::denied,
                                                       "application interaction is not permitted",
                                                       "application_family_required"));
        MachineSession* ms = ZL_TRY(ctx.machine_session());
        const applications::TextResult<> closed = ms->desktop.close_window(*window);
        if (!closed) return refused(closed.error());
        ZL_TRY(desktop::sync_focused_browser(ctx));
        return std::optional<Json>(Json());
      }
    }
    return std::optional<Json>(ZL_TRY(shell::activate_shell_target(ctx, target)));
  }
  const int64_t dy = int64_t{action.y} - sy;
  const int64_t dx = int64_t{action.x} - sx;
  const int64_t ady = std::llabs(dy), adx = std::llabs(dx);
  if (ady >= k_gesture_threshold && ady >= adx) {
    ZL_TRY(scroll_at_point(ctx, sx, sy, action.width, action.height,
                           applications::WheelDelta{0, static_cast<int32_t>(-dy), false, false}));
    return std::optional<Json>(Json());
  }
  if (adx >= k_gesture_threshold) {
    const bool scrolled = ZL_TRY(
        scroll_at_point(ctx, sx, sy, action.width, action.height,
                        applications::WheelDelta{static_cast<int32_t>(-dx), 0, false, false}));
    if (scrolled) return std::optional<Json>(Json());
  }
  return std::nullopt;  // a tap
}

// The finger on a phone desktop.
Result<std::optional<Json>> mobile_touch(const ActionContext& ctx, const PointerAction& action) {
  if (action.op == "move") {
    return actions::touch_scroll_move(ctx, action.x, action.y, action.width, action.height,
                                      *action.family);
  }
  if (action.op != "up") return std::nullopt;
  MachineSession* ms = ZL_TRY(ctx.machine_session());
  if (ms->touch_scroll) {
    ms->touch_start.reset();
    ZL_TRY(
        actions::touch_scroll_release(ctx, action.y, action.width, action.height, *action.family));
    return std::optional<Json>(Json());
  }
  const std::optional<std::pair<int32_t, int32_t>> start = ms->touch_start;
  ms->touch_start.reset();
  if (!start) return std::nullopt;
  return touch_release(ctx, action, *start);
}

// A secondary press opens the desktop's context panel unless the
// window under the pointer has a menu of its own there.
Result<std::optional<Json>> context_panel(const ActionContext& ctx, const PointerAction& action) {
  const scene::Scene scene =
      ZL_TRY(desktop::machine_scene(ctx.world, ctx.session, action.width, action.height));
  const scene::SceneNode* node = scene::node_at_point(scene, action.x, action.y);
  if (node != nullptr && node->interaction) {
    const auto part = window_part(*node->interaction);
    if (part && actions::window_handles_context_menu(ctx, part->first, part->second))
      return std::nullopt;
  }
  return std::optional<Json>(ZL_TRY(shell::activate_shell_target(ctx, "shell:panel:context")));
}

// Window moves and resizes that the window layer captured.
Result<std::optional<Json>> window_capture(const ActionContext& ctx, const PointerAction& action) {
  MachineSession* ms = ZL_TRY(ctx.machine_session());
  applications::DesktopState& desktop = ms->desktop;
  const applications::TextResult<bool> captured =
      action.op == "move" ? desktop.move_pointer(action.x, action.y, action.work_area)
                          : desktop.release_pointer(action.x, action.y, action.work_area);
  if (!captured) return refused(captured.error());
  if (!*captured) return std::nullopt;
  if (!desktop.pointer_capture) return std::optional<Json>(cursor_result("default"));
  return std::optional<Json>(cursor_result(
      cursor_name(applications::cursor_for_target(desktop.pointer_capture->operation, true))));
}

// Hover feedback and the cursor under the pointer.
Result<Json> hover(const ActionContext& ctx, const PointerAction& action,
                   const scene::Scene& scene) {
  const scene::SceneNode* node = scene::node_at_point(scene, action.x, action.y);
  if (node != nullptr) {
    if (const auto content = desktop::node_content_target(*node)) {
      MachineSession* ms = ZL_TRY(ctx.machine_session());
      if (ms->desktop.accepts_hover(content->window, content->name)) {
        applications::AppEffects effects =
            applications::hover_content(ms->desktop, content->window, content->name,
                                        action.x - content->bounds.x, action.y - content->bounds.y);
        ZL_TRY(effects::run_app_effects(ctx, std::move(effects)));
        ms = ZL_TRY(ctx.machine_session());
        return cursor_result(
            applications::element_cursor(ms->desktop, content->window, content->name));
      }
    }
  }
  const uint8_t kind = node != nullptr && node->interaction
                           ? applications::cursor_for_target(*node->interaction, false)
                           : 0;
  return cursor_result(cursor_name(kind));
}

}  // namespace

std::string_view cursor_name(uint8_t kind) {
  constexpr std::string_view k_names[] = {"default",   "text",        "pointer",     "ns-resize",
                                          "ew-resize", "nesw-resize", "nwse-resize", "grab",
                                          "grabbing",  "crosshair"};
  return kind < std::size(k_names) ? k_names[kind] : k_names[0];
}

std::optional<std::pair<uint64_t, std::string_view>> window_part(std::string_view interaction) {
  constexpr std::string_view prefix = "window:";
  if (!interaction.starts_with(prefix)) return std::nullopt;
  const std::string_view rest = interaction.substr(prefix.size());
  const size_t colon = rest.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::optional<uint64_t> window = parse_window_number(rest.substr(0, colon));
  if (!window) return std::nullopt;
  return std::pair{*window, rest.substr(colon + 1)};
}

Result<std::optional<Json>> pointer_gestures(const ActionContext& ctx, PointerAction& action) {
  const std::string_view op = action.op;
  const Json& payload = *action.payload;

  // A press lives from its "down" to the next "down", "cancel" or "up".
  MachineSession* ms = ZL_TRY(ctx.machine_session());
  if (op == "down" || op == "cancel") {
    ms->pointer_press.reset();
  } else if (op == "up") {
    action.press = std::move(ms->pointer_press);
    ms->pointer_press.reset();
  }

  // The desktop family and the area windows may occupy.
  action.family = desktop::desktop_theme(ctx);
  action.work_area = desktop::work_area(action.family, action.width, action.height);
  const bool mobile = action.phone();
  if (mobile && op == "down") {
    ms->touch_start = std::pair{action.x, action.y};
    ZL_TRY(actions::cancel_touch_scroll(ctx));
  }

  // An application's drag.
  if (op == "move" || op == "up" || op == "cancel") {
    std::optional<Json> ended = ZL_TRY(application_drag(ctx, action));
    if (ended) return ended;
  }

  // The finger on a phone.
  if (mobile) {
    std::optional<Json> ended = ZL_TRY(mobile_touch(ctx, action));
    if (ended) return ended;
  }

  // The secondary button's context panel.
  if (op == "down" && exact_button(payload, k_secondary)) {
    std::optional<Json> ended = ZL_TRY(context_panel(ctx, action));
    if (ended) return ended;
  }

  // "cancel" ends the window layer's capture.
  if (op == "cancel") {
    ms = ZL_TRY(ctx.machine_session());
    ms->desktop.pointer_capture.reset();
    return std::optional<Json>(Json());
  }

  // Window moves and resizes.
  if (action.family && (op == "move" || op == "up")) {
    std::optional<Json> ended = ZL_TRY(window_capture(ctx, action));
    if (ended) return ended;
  }

  // A secondary release does nothing.
  if (op == "up" && exact_button(payload, k_secondary)) return std::optional<Json>(Json());

  // The scene, and the cursor of a move.
  scene::Scene scene =
      ZL_TRY(desktop::machine_scene(ctx.world, ctx.session, action.width, action.height));
  if (op == "move") return std::optional<Json>(ZL_TRY(hover(ctx, action, scene)));
  action.scene = std::move(scene);
  return std::nullopt;
}

}  // namespace zl::environment::actions
