#include "environment/desktop_browser_focus.hpp"
#include "environment/pointer_gestures.hpp"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <variant>

#include "applications/app_catalog.hpp"
#include "applications/desktop.hpp"
#include "applications/window_input.hpp"
#include "environment/action_errors.hpp"
#include "environment/app_events.hpp"
#include "environment/desktop_applications.hpp"
#include "environment/desktop_content_targets.hpp"
#include "environment/desktop_shell_targets.hpp"
#include "environment/effect_runner.hpp"
#include "environment/environment.hpp"
#include "environment/touch_gestures.hpp"
#include "environment/touch_scroll.hpp"
#include "environment/wheel_scroll.hpp"
#include "environment/work_area.hpp"
#include "scene/geometry.hpp"
#include "scene/hit_test.hpp"

namespace zl::desktop_extensions {

// Whether the window's application opens its own menu for a secondary press
// at this part of its content: the code editor does over its explorer tree
// and its text.
bool window_handles_context_menu(environment::EnvironmentWorld& world, std::string_view session,
                                 std::string_view machine, uint64_t window, std::string_view rest) {
  const Result<environment::MachineSession*> ms = require_machine(world, session, machine);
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

}  // namespace zl::desktop_extensions

namespace zl::environment {

namespace {

constexpr uint8_t k_no_family = 255;
constexpr uint8_t k_secondary = 2;
constexpr int64_t k_gesture_threshold = 13;

bool is_mobile(uint8_t family) { return family == 3 || family == 4; }

std::unexpected<SimError> refused(std::string text) {
  return std::unexpected(SimError::make(ErrorCode::invalid, std::move(text)));
}

Json cursor_result(std::string_view name) { return Json{{"cursor", std::string(name)}}; }

// The payload's button read exactly, so that 7 is not taken for the secondary button.
bool exact_button(const Json& payload, uint64_t button) {
  if (!payload.is_object()) return false;
  const auto found = payload.find("button");
  if (found == payload.end()) return false;
  const std::optional<uint64_t> value = desktop_extensions::unsigned_argument(*found);
  return value && *value == button;
}

bool grants(const EnvironmentWorld& world, std::string_view session, std::string_view family) {
  const Result<const ActorSession*> found = find_session(world, session);
  return found &&
         std::ranges::find((*found)->config.actions, family) != (*found)->config.actions.end();
}

Result<std::optional<Json>> run_effects(EnvironmentWorld& world, std::string_view session,
                                        std::string_view machine, std::string_view actor,
                                        applications::AppEffects effects, Json result) {
  ZL_TRY(run_app_effects(world, session, machine, actor, std::move(effects)));
  return std::optional<Json>(std::move(result));
}

// A drag that an application captured follows the pointer.
Result<std::optional<Json>> application_drag(EnvironmentWorld& world, std::string_view session,
                                             std::string_view actor, std::string_view machine,
                                             const PointerAction& action) {
  MachineSession* ms = ZL_TRY(desktop_extensions::require_machine(world, session, machine));
  if (action.op == "cancel") {
    ms->touch_start.reset();
    ZL_TRY(desktop_extensions::cancel_touch_scroll(world, session, machine));
    ms = ZL_TRY(desktop_extensions::require_machine(world, session, machine));
  }
  if (!ms->desktop.has_app_capture()) return std::nullopt;
  const uint8_t phase = action.op == "move" ? 1 : action.op == "up" ? 2 : 3;
  if (phase != 1) ms->touch_start.reset();
  auto drag = ms->desktop.app_drag(phase, action.x, action.y);
  if (!drag) return std::nullopt;
  if (!*drag) return refused(drag->error());
  return run_effects(world, session, machine, actor, std::move(**drag),
                     phase == 1 ? cursor_result("crosshair") : Json());
}

// Release of a touch that is not scrolling: a shell gesture, a
// swipe that scrolls, or a tap that goes on as a click.
Result<std::optional<Json>> touch_release(EnvironmentWorld& world, std::string_view session,
                                          std::string_view actor, std::string_view machine,
                                          const PointerAction& action,
                                          std::pair<int32_t, int32_t> start) {
  const auto [sx, sy] = start;
  std::optional<std::string> press_target;
  if (action.press) press_target = action.press->first;
  const std::optional<std::string> gesture = ZL_TRY(desktop_extensions::shell_gesture_target(
      world, session, machine, action.family, sx, sy, action.x, action.y, action.width,
      action.height, press_target));
  if (gesture) {
    constexpr std::string_view prefix = "window:";
    constexpr std::string_view suffix = ":close";
    const std::string_view target = *gesture;
    if (target.size() >= prefix.size() + suffix.size() && target.starts_with(prefix) &&
        target.ends_with(suffix)) {
      const std::optional<uint64_t> window = parse_window_number(
          target.substr(prefix.size(), target.size() - prefix.size() - suffix.size()));
      if (window) {
        if (!grants(world, session, "application.v1"))
          return std::unexpected(SimError::with_reason(
              ErrorCode::denied, "application interaction is not permitted", "application_family_required"));
        MachineSession* ms = ZL_TRY(desktop_extensions::require_machine(world, session, machine));
        const applications::TextResult<> closed = ms->desktop.close_window(*window);
        if (!closed) return refused(closed.error());
        ZL_TRY(desktop_extensions::sync_focused_browser(world, session, machine));
        return std::optional<Json>(Json());
      }
    }
    return std::optional<Json>(
        ZL_TRY(desktop_extensions::activate_shell_target(world, session, machine, actor, target)));
  }
  const int64_t dy = int64_t{action.y} - sy;
  const int64_t dx = int64_t{action.x} - sx;
  const int64_t ady = std::llabs(dy), adx = std::llabs(dx);
  if (ady >= k_gesture_threshold && ady >= adx) {
    ZL_TRY(scroll_at_point(world, session, machine, sx, sy, action.width, action.height,
                           applications::WheelDelta{0, static_cast<int32_t>(-dy), false, false}));
    return std::optional<Json>(Json());
  }
  if (adx >= k_gesture_threshold) {
    const bool scrolled = ZL_TRY(
        scroll_at_point(world, session, machine, sx, sy, action.width, action.height,
                        applications::WheelDelta{static_cast<int32_t>(-dx), 0, false, false}));
    if (scrolled) return std::optional<Json>(Json());
  }
  return std::nullopt;  // a tap
}

// The finger on a phone desktop.
Result<std::optional<Json>> mobile_touch(EnvironmentWorld& world, std::string_view session,
                                         std::string_view actor, std::string_view machine,
                                         const PointerAction& action) {
  if (action.op == "move") {
    return desktop_extensions::touch_scroll_move(world, session, machine, action.x, action.y,
                                                 action.width, action.height, action.family);
  }
  if (action.op != "up") return std::nullopt;
  MachineSession* ms = ZL_TRY(desktop_extensions::require_machine(world, session, machine));
  if (ms->touch_scroll) {
    ms->touch_start.reset();
    ZL_TRY(desktop_extensions::touch_scroll_release(world, session, machine, action.y, action.width,
                                                    action.height, action.family));
    return std::optional<Json>(Json());
  }
  const std::optional<std::pair<int32_t, int32_t>> start = ms->touch_start;
  ms->touch_start.reset();
  if (!start) return std::nullopt;
  return touch_release(world, session, actor, machine, action, *start);
}

// A secondary press opens the desktop's context panel unless the
// window under the pointer has a menu of its own there.
Result<std::optional<Json>> context_panel(EnvironmentWorld& world, std::string_view session,
                                          std::string_view actor, std::string_view machine,
                                          const PointerAction& action) {
  const scene::Scene scene = ZL_TRY(machine_scene(world, session, action.width, action.height));
  const scene::SceneNode* node = scene::node_at_point(scene, action.x, action.y);
  if (node != nullptr && node->interaction) {
    const auto part = window_part(*node->interaction);
    if (part && desktop_extensions::window_handles_context_menu(world, session, machine,
                                                                part->first, part->second))
      return std::nullopt;
  }
  return std::optional<Json>(ZL_TRY(desktop_extensions::activate_shell_target(
      world, session, machine, actor, "shell:panel:context")));
}

// Window moves and resizes that the window layer captured.
Result<std::optional<Json>> window_capture(EnvironmentWorld& world, std::string_view session,
                                           std::string_view machine, const PointerAction& action) {
  MachineSession* ms = ZL_TRY(desktop_extensions::require_machine(world, session, machine));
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
Result<Json> hover(EnvironmentWorld& world, std::string_view session, std::string_view actor,
                   std::string_view machine, const PointerAction& action,
                   const scene::Scene& scene) {
  const scene::SceneNode* node = scene::node_at_point(scene, action.x, action.y);
  if (node != nullptr) {
    if (const auto content = desktop_extensions::node_content_target(*node)) {
      MachineSession* ms = ZL_TRY(desktop_extensions::require_machine(world, session, machine));
      if (ms->desktop.accepts_hover(content->window, content->name)) {
        applications::AppEffects effects =
            applications::hover_content(ms->desktop, content->window, content->name,
                                        action.x - content->bounds.x, action.y - content->bounds.y);
        ZL_TRY(run_app_effects(world, session, machine, actor, std::move(effects)));
        ms = ZL_TRY(desktop_extensions::require_machine(world, session, machine));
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

Result<std::optional<Json>> pointer_gestures(EnvironmentWorld& world, std::string_view session,
                                             std::string_view actor, std::string_view machine,
                                             PointerAction& action) {
  const std::string_view op = action.op;
  const Json& payload = *action.payload;

  // A press lives from its "down" to the next "down", "cancel" or "up".
  MachineSession* ms = ZL_TRY(desktop_extensions::require_machine(world, session, machine));
  if (op == "down" || op == "cancel") {
    ms->pointer_press.reset();
  } else if (op == "up") {
    action.press = std::move(ms->pointer_press);
    ms->pointer_press.reset();
  }

  // The desktop family and the area windows may occupy.
  const auto family = desktop_extensions::desktop_theme(world, session, machine);
  action.family = family ? applications::family_code(*family) : k_no_family;
  action.work_area = work_area(action.family, action.width, action.height);
  const bool mobile = is_mobile(action.family);
  if (mobile && op == "down") {
    ms->touch_start = std::pair{action.x, action.y};
    ZL_TRY(desktop_extensions::cancel_touch_scroll(world, session, machine));
  }

  // An application's drag.
  if (op == "move" || op == "up" || op == "cancel") {
    std::optional<Json> ended = ZL_TRY(application_drag(world, session, actor, machine, action));
    if (ended) return ended;
  }

  // The finger on a phone.
  if (mobile) {
    std::optional<Json> ended = ZL_TRY(mobile_touch(world, session, actor, machine, action));
    if (ended) return ended;
  }

  // The secondary button's context panel.
  if (op == "down" && exact_button(payload, k_secondary)) {
    std::optional<Json> ended = ZL_TRY(context_panel(world, session, actor, machine, action));
    if (ended) return ended;
  }

  // "cancel" ends the window layer's capture.
  if (op == "cancel") {
    ms = ZL_TRY(desktop_extensions::require_machine(world, session, machine));
    ms->desktop.pointer_capture.reset();
    return std::optional<Json>(Json());
  }

  // Window moves and resizes.
  if (action.family != k_no_family && (op == "move" || op == "up")) {
    std::optional<Json> ended = ZL_TRY(window_capture(world, session, machine, action));
    if (ended) return ended;
  }

  // A secondary release does nothing.
  if (op == "up" && exact_button(payload, k_secondary)) return std::optional<Json>(Json());

  // The scene, and the cursor of a move.
  scene::Scene scene = ZL_TRY(machine_scene(world, session, action.width, action.height));
  if (op == "move")
    return std::optional<Json>(ZL_TRY(hover(world, session, actor, machine, action, scene)));
  action.scene = std::move(scene);
  return std::nullopt;
}

}  // namespace zl::environment
