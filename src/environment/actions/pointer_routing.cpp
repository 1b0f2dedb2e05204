#include "environment/actions/pointer_routing.hpp"

#include <algorithm>
#include <string>
#include <variant>

#include "applications/app_catalog.hpp"
#include "applications/desktop.hpp"
#include "applications/window_input.hpp"
#include "computer/computer.hpp"
#include "environment/actions/app_events.hpp"
#include "environment/actions/families.hpp"
#include "environment/actions/pointer_gestures.hpp"
#include "environment/actions/wheel_scroll.hpp"
#include "environment/core/action_errors.hpp"
#include "environment/core/world.hpp"
#include "environment/desktop/browser_actions.hpp"
#include "environment/desktop/browser_focus.hpp"
#include "environment/effects/effect_runner.hpp"
#include "environment/shell/targets.hpp"
#include "kernel/kernel.hpp"
#include "scene/geometry.hpp"
#include "scene/hit_test.hpp"

namespace zl::environment::actions {

namespace {

std::unexpected<SimError> refused(std::string text) {
  return std::unexpected(SimError::make(ErrorCode::invalid, std::move(text)));
}

// Opening and launching act on a single tap on the phones, and only on a
// double click elsewhere.
bool activation_on(const PointerAction& action) {
  return action.phone() || action.op == "double_click";
}

Json click_event(std::string_view target, const Json& payload) {
  return Json{{"kind", "click"}, {"target", std::string(target)}, {"data", payload}};
}

Result<MachineSession*> machine_of(const ActionContext& ctx) { return ctx.machine_session(); }

Result<Json> shell_target(const ActionContext& ctx, std::string_view target) {
  return shell::activate_shell_target(ctx, target);
}

Result<Json> sync_then_null(const ActionContext& ctx) {
  ZL_TRY(desktop::sync_focused_browser(ctx));
  return Json();
}

// A file opened from the file manager needs the application that opens it.
Result<void> check_file_opener(const ActionContext& ctx, std::string_view target) {
  constexpr std::string_view open = "open:";
  if (!target.starts_with(open)) return {};
  const std::optional<uint64_t> index = parse_window_number(target.substr(open.size()));
  if (!index || target.substr(open.size()).starts_with('+')) return {};
  MachineSession* ms = ZL_TRY(machine_of(ctx));
  const applications::DesktopState& desktop = ms->desktop;
  if (!desktop.focused) return {};
  const auto window = desktop.windows.find(*desktop.focused);
  if (window == desktop.windows.end()) return {};
  const auto* files = std::get_if<applications::Files>(&window->second.state);
  if (files == nullptr) return {};
  const applications::FileTab* tab = applications::active_tab(*files);
  if (tab == nullptr || *index >= tab->entries.size()) return {};
  const std::string& entry = tab->entries[*index].entry;
  if (entry.ends_with('/')) return {};
  const computer::Computer* computer = ZL_TRY(kernel::find_computer(ctx.world.kernel, ctx.machine));
  if (!computer->has_app(applications::app_for_file(entry)))
    return fail(ErrorCode::not_found, "application is not installed");
  return {};
}

// Shell controls, then content of the page, the application
// module or the desktop's focused window.
Result<Json> route_shell_or_content(const ActionContext& ctx, const PointerAction& action,
                                    std::string_view target, const Rect& bounds) {
  const std::string_view op = action.op;
  const Json& payload = *action.payload;
  if (target.starts_with("shell:gesture:")) return Json();
  if (target.starts_with("shell:open:")) {
    const std::string item(target.substr(std::string_view("shell:open:").size()));
    MachineSession* ms = ZL_TRY(machine_of(ctx));
    if (!activation_on(action)) {
      ms->desktop.desktop_selection = item;
      return Json();
    }
    ms->desktop.desktop_selection.reset();
    return shell_target(ctx, item == "trash" ? std::string("shell:trash") : "shell:launch:" + item);
  }
  if (target.starts_with("shell:")) {
    if (op == "double_click") return Json();
    MachineSession* ms = ZL_TRY(machine_of(ctx));
    ms->desktop.desktop_selection.reset();
    return shell_target(ctx, target);
  }

  const bool opens = target.starts_with("open:") || target.starts_with("sheet:") ||
                     target.starts_with("db:") || target.starts_with("edakit:");
  if (op == "double_click" && !opens) return Json();
  MachineSession* ms = ZL_TRY(machine_of(ctx));
  ms->address_focused = false;
  if (ms->active_app) return apply_application_effects(ctx, click_event(target, payload));
  if (ms->browser_visible) {
    const ActionEnvelope click{"browser.v1", "click", ctx.machine,
                               Json{{"id", std::string(target)}}};
    return desktop::browser_action(ctx, click);
  }

  const bool activate = activation_on(action);
  if (activate) ZL_TRY(check_file_opener(ctx, target));
  ms = ZL_TRY(machine_of(ctx));
  // Sheet and database cells open only on a real double click, not on a tap.
  const bool needs_double = target.starts_with("sheet:") || target.starts_with("db:");
  applications::TextResult<applications::AppEffects> effects =
      activate && (!needs_double || op == "double_click")
          ? applications::double_click_content(ms->desktop, target)
          : applications::click_content(ms->desktop, target, action.x - bounds.x,
                                        action.y - bounds.y);
  if (!effects) return refused(effects.error());
  ZL_TRY(effects::run_app_effects(ctx, std::move(*effects)));
  return sync_then_null(ctx);
}

// A part of a desktop window: its frame controls, drags and content.
Result<Json> route_window(const ActionContext& ctx, const PointerAction& action,
                          std::string_view target, const Rect& bounds) {
  const std::string_view op = action.op;
  const std::string_view rest = target.substr(std::string_view("window:").size());
  const size_t colon = rest.find(':');
  if (colon == std::string_view::npos) return refused("invalid window interaction");
  const std::optional<uint64_t> id = parse_window_number(rest.substr(0, colon));
  if (!id) return refused("invalid window id");
  const std::string_view part = rest.substr(colon + 1);
  if (!ctx.grants("application.v1"))
    return std::unexpected(SimError::with_reason(ErrorCode::denied,
                                                 "application interaction is not permitted",
                                                 "application_family_required"));

  constexpr std::string_view content = "content:";
  const bool is_content = part.starts_with(content);
  const std::string_view element = is_content ? part.substr(content.size()) : std::string_view();
  MachineSession* ms = ZL_TRY(machine_of(ctx));
  if (op == "down" && is_content && ms->desktop.accepts_drag(*id, element)) {
    ms->touch_start.reset();
    applications::TextResult<applications::AppEffects> effects = applications::press_app_surface(
        ms->desktop, *id, element, action.x, action.y,
        applications::Rect{bounds.x, bounds.y, bounds.width, bounds.height},
        pointer_button(*action.payload));
    if (!effects) return refused(effects.error());
    ZL_TRY(desktop::sync_focused_browser(ctx));
    ZL_TRY(effects::run_app_effects(ctx, std::move(*effects)));
    return Json();
  }
  if (op == "down" && action.phone()) return Json();  // the tap acts on release

  if (auto focused = ms->desktop.focus_window(*id); !focused) return refused(focused.error());
  ZL_TRY(desktop::sync_focused_browser(ctx));
  if (!action.family) return refused("window interaction requires desktop");
  ms = ZL_TRY(machine_of(ctx));
  applications::DesktopState& desktop = ms->desktop;
  const applications::Rect& work = action.work_area;

  if (op == "down") {
    if (part == "drag" || part.starts_with("resize:")) {
      if (auto begun = desktop.begin_window_capture(*id, part, action.x, action.y, work); !begun)
        return refused(begun.error());
    }
    if (is_content) {
      if (auto pressed = applications::press_content(desktop, element, action.x - bounds.x,
                                                     action.y - bounds.y);
          !pressed)
        return refused(pressed.error());
    }
    return Json();
  }

  if (part == "drag") {
    if (op == "double_click") {
      if (auto toggled = desktop.toggle_maximize(*id, work); !toggled)
        return refused(toggled.error());
    }
    return Json();
  }
  if (part == "close") {
    if (auto closed = desktop.close_window(*id); !closed) return refused(closed.error());
    return sync_then_null(ctx);
  }
  if (part == "focus" || part.starts_with("resize:")) return Json();
  if (part == "maximize") {
    if (auto toggled = desktop.toggle_maximize(*id, work); !toggled)
      return refused(toggled.error());
    return Json();
  }
  if (part == "minimize") {
    if (auto minimized = desktop.minimize_window(*id); !minimized)
      return refused(minimized.error());
    return sync_then_null(ctx);
  }
  if (is_content) return route_shell_or_content(ctx, action, element, bounds);
  return refused("unknown window interaction");
}

}  // namespace

Result<Json> route_pointer_target(const ActionContext& ctx, PointerAction& action) {
  const std::string_view op = action.op;

  // The target.
  std::string target;
  Rect bounds;
  if (op == "up") {
    if (!action.press) return Json();
    const auto& [pressed, box] = *action.press;
    const int64_t right = int64_t{box.x} + box.width, bottom = int64_t{box.y} + box.height;
    if (action.x < box.x || action.y < box.y || action.x >= right || action.y >= bottom)
      return Json();
    target = pressed;
    bounds = box;
  } else {
    if (!action.scene) return Json();
    const scene::SceneNode* node = scene::node_at_point(*action.scene, action.x, action.y);
    if (node == nullptr || !node->interaction) return Json();
    target = *node->interaction;
    const scene::IntRect box = scene::transform_bounds(node->transform, node->bounds);
    bounds = Rect{box.x, box.y, box.width, box.height};
    if (op == "down") {
      MachineSession* ms = ZL_TRY(machine_of(ctx));
      ms->pointer_press = std::pair{target, bounds};
    }
  }

  // Routing.
  MachineSession* ms = ZL_TRY(machine_of(ctx));
  if (op != "down" && target != "shell:noop" && !target.starts_with("shell:panel:") &&
      !target.starts_with("shell:gesture:"))
    ms->desktop.close_app_menu();

  if (ms->active_app && target.starts_with(k_app_surface_prefix)) {
    if (op == "down") return Json();
    return apply_application_effects(
        ctx,
        click_event(std::string_view(target).substr(k_app_surface_prefix.size()), *action.payload));
  }
  if (ms->active_app && target.starts_with(k_app_window_prefix)) {
    if (op != "down" && (target.ends_with(":close") || target.ends_with(":minimize"))) {
      ms->active_app.reset();
      ms->custom_page.reset();
    }
    return Json();
  }
  constexpr std::string_view window = "window:";
  if (target.size() >= window.size() && target.starts_with(window))
    return route_window(ctx, action, target, bounds);
  if (op == "down") return Json();
  return route_shell_or_content(ctx, action, target, bounds);
}

}  // namespace zl::environment::actions
