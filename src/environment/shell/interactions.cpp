#include "environment/shell/interactions.hpp"

#include <array>
#include <limits>
#include <variant>

#include "applications/file_tabs.hpp"
#include "applications/window_input.hpp"
#include "environment/core/action_errors.hpp"
#include "common/decimal.hpp"
#include "environment/core/world.hpp"
#include "environment/desktop/applications.hpp"
#include "environment/desktop/browser_focus.hpp"
#include "environment/effects/effect_runner.hpp"
#include "environment/shell/power.hpp"
#include "environment/shell/recents.hpp"
#include "environment/shell/sharing.hpp"
#include "environment/shell/targets.hpp"

namespace zl::environment::shell {

namespace {

using environment::EnvironmentWorld;
using environment::MachineSession;

const Result<Json> k_done = Json(nullptr);

struct PanelName {
  std::string_view name;
  std::string_view panel;
};

// Exact targets that open a named panel.
constexpr std::array<PanelName, 19> k_panel_targets{{
    {"shell:clock", "calendar"},
    {"shell:calendar", "calendar"},
    {"shell:search", "search"},
    {"shell:quicksearch", "search"},
    {"shell:system", "quick"},
    {"shell:control-center", "quick"},
    {"shell:quick-settings", "quick"},
    {"shell:recents", "overview"},
    {"shell:overview", "overview"},
    {"shell:settings", "settings"},
    {"shell:notifications", "notifications"},
    {"shell:menu:File", "file"},
    {"shell:menu:Edit", "edit"},
    {"shell:menu:View", "view"},
    {"shell:menu:Help", "help"},
    {"shell:menu:Emblem", "emblem"},
    {"shell:menu:emblem", "emblem"},
    {"shell:menu:Window", "window"},
    {"shell:desktop", ""},
}};

// Names of "shell:panel:<name>" and the panel each opens.
constexpr std::array<PanelName, 20> k_panel_names{{
    {"go", "go"},
    {"file", "file"},
    {"edit", "edit"},
    {"view", "view"},
    {"help", "help"},
    {"page", "page"},
    {"emblem", "emblem"},
    {"quick", "quick"},
    {"clock", "calendar"},
    {"power", "power"},
    {"search", "search"},
    {"control", "quick"},
    {"context", "context"},
    {"calendar", "calendar"},
    {"settings", "settings"},
    {"overview", "overview"},
    {"app-menu", "app-menu"},
    {"quicksearch", "search"},
    {"app-settings", "app-settings"},
    {"notifications", "notifications"},
}};

const PanelName* find_name(std::span<const PanelName> table, std::string_view name) {
  for (const PanelName& row : table)
    if (row.name == name) return &row;
  return nullptr;
}

bool panel_is(const applications::DesktopState& desktop, std::string_view name) {
  return desktop.panel && *desktop.panel == name;
}

// The session's state on the machine, read only; the caller guarantees it
// exists, and a miss answers as the writable lookup would.
Result<const MachineSession*> machine_state(const ActionContext& ctx) {
  if (const MachineSession* ms = ctx.find_machine_session()) return ms;
  return fail(ErrorCode::denied, "machine unavailable");
}

Result<Json> open_named_panel(const ActionContext& ctx, std::string_view target,
                              std::string_view panel) {
  MachineSession* ms = ZL_TRY(ctx.machine_session());
  applications::DesktopState& desktop = ms->desktop;
  if (panel == "search") {
    if (!panel_is(desktop, "search") && !desktop.launcher_open) desktop.search.clear();
    desktop.panel = "search";
  } else {
    if (panel_is(desktop, panel))
      desktop.panel.reset();
    else
      desktop.panel = std::string(panel);
    desktop.search.clear();
  }
  desktop.launcher_open = false;
  (void)target;
  return Json(nullptr);
}

Result<Json> show_desktop(const ActionContext& ctx) {
  MachineSession* ms = ZL_TRY(ctx.machine_session());
  ms->desktop.show_desktop();
  ms = ZL_TRY(ctx.machine_session());
  ms->desktop.panel.reset();
  ZL_TRY(desktop::sync_focused_browser(ctx));
  return Json(nullptr);
}

Result<Json> toggle_panel(const ActionContext& ctx, std::string_view name) {
  const PanelName* row = find_name(k_panel_names, name);
  if (row == nullptr) return fail(ErrorCode::invalid, "unknown shell panel");
  MachineSession* ms = ZL_TRY(ctx.machine_session());
  applications::DesktopState& desktop = ms->desktop;
  const bool closing = panel_is(desktop, row->panel);
  if (closing)
    desktop.panel.reset();
  else
    desktop.panel = std::string(row->panel);
  if (closing)
    desktop.panel_at.reset();
  else
    desktop.panel_at = ms->pointer_position;
  desktop.overview.slot.reset();
  desktop.overview.select = false;
  if (!closing && row->panel == "power") {
    desktop.panel_over_launcher = desktop.launcher_open;
  } else {
    desktop.panel_over_launcher = false;
    desktop.launcher_open = false;
  }
  desktop.search.clear();
  desktop.panel_month = 0;
  return Json(nullptr);
}

Result<Json> gesture(const ActionContext& ctx, std::string_view name) {
  const MachineSession* ms = ZL_TRY(machine_state(ctx));
  const auto family = desktop::desktop_theme(ctx);
  const applications::DesktopState& desktop = ms->desktop;
  std::string_view target;
  if (name == "home") {
    if (panel_is(desktop, "quick") || panel_is(desktop, "search") ||
        panel_is(desktop, "notifications"))
      target = "shell:dismiss";
    else if (panel_is(desktop, "calendar"))
      target = "shell:home-page:0";
    else if (desktop.panel)
      target = "shell:home";
    else
      target = desktop.launcher_open ? "shell:home-page:0" : "shell:home";
  } else if (name == "overview") {
    if (!panel_is(desktop, "overview")) target = "shell:overview";
  } else if (name == "notifications") {
    if (!panel_is(desktop, "notifications"))
      target = "shell:notifications";
    else if (family == applications::OsFamily::android)
      target = "shell:quick-settings";
  } else if (name == "control-center") {
    if (!panel_is(desktop, "quick")) target = "shell:control-center";
  } else {
    return fail(ErrorCode::invalid, "unknown gesture");
  }
  if (target.empty()) return Json(nullptr);
  return activate_shell_target(ctx, target);
}

Result<Json> home_page(const ActionContext& ctx, std::string_view number) {
  const auto page = parse_decimal(number, std::numeric_limits<uint32_t>::max());
  if (!page) return fail(ErrorCode::invalid, "invalid home screen page");
  const auto family = desktop::desktop_theme(ctx);
  MachineSession* ms = ZL_TRY(ctx.machine_session());
  applications::DesktopState& desktop = ms->desktop;
  desktop.home_page = static_cast<uint32_t>(*page);
  if (family != applications::OsFamily::windows && family != applications::OsFamily::ubuntu) {
    desktop.launcher_open = false;
    desktop.panel.reset();
    desktop.search.clear();
  }
  return Json{{"page", *page}};
}

Result<Json> month(const ActionContext& ctx, std::string_view step) {
  MachineSession* ms = ZL_TRY(ctx.machine_session());
  int32_t& offset = ms->desktop.panel_month;
  constexpr int32_t k_reach = 1200;
  if (step == "today") {
    offset = 0;
  } else if (step == "prev") {
    // Saturating step, then held inside the calendar's reach.
    if (offset > std::numeric_limits<int32_t>::min()) --offset;
    offset = std::max(offset, -k_reach);
  } else if (step == "next") {
    if (offset < std::numeric_limits<int32_t>::max()) ++offset;
    offset = std::min(offset, k_reach);
  } else {
    return fail(ErrorCode::invalid, "unknown month interaction");
  }
  return Json{{"month", offset}};
}

Result<Json> library_group(const ActionContext& ctx, std::string_view name) {
  MachineSession* ms = ZL_TRY(ctx.machine_session());
  auto& group = ms->desktop.library_group;
  if (name.empty() || (group && *group == name))
    group.reset();
  else
    group = std::string(name);
  return Json(nullptr);
}

Result<Json> dismiss(const ActionContext& ctx) {
  MachineSession* ms = ZL_TRY(ctx.machine_session());
  applications::DesktopState& desktop = ms->desktop;
  desktop.panel.reset();
  desktop.launcher_open = desktop.panel_over_launcher;
  desktop.panel_over_launcher = false;
  desktop.search.clear();
  return Json(nullptr);
}

Result<Json> press_back_key(const ActionContext& ctx, std::string_view key) {
  MachineSession* ms = ZL_TRY(ctx.machine_session());
  auto effects = applications::press_key(ms->desktop, key);
  if (!effects) return fail(ErrorCode::invalid, effects.error());
  ZL_TRY(effects::run_app_effects(ctx, std::move(*effects)));
  return Json(nullptr);
}

Result<Json> mobile_back(const ActionContext& ctx) {
  const MachineSession* ms = ZL_TRY(machine_state(ctx));
  const applications::DesktopState& desktop = ms->desktop;
  if (desktop.panel || desktop.launcher_open) return dismiss(ctx);
  if (ms->browser_visible) {
    const browser::Tab* tab = ms->browser.active_tab();
    if (tab != nullptr && tab->position > 0) return activate_shell_target(ctx, "shell:back");
  }
  const applications::Window* window = nullptr;
  if (desktop.focused) {
    const auto it = desktop.windows.find(*desktop.focused);
    if (it != desktop.windows.end()) window = &it->second;
  }
  if (window != nullptr) {
    const auto family = desktop::desktop_theme(ctx);
    if (const auto* app = std::get_if<applications::NativeApp>(&window->state); app && family) {
      if (auto key = app->back_action(*family)) return press_back_key(ctx, *key);
    }
    if (files_window_can_go_up(window->state)) return press_back_key(ctx, "files-up");
  }
  return show_desktop(ctx);
}

}  // namespace

bool files_window_can_go_up(const applications::AppState& state) {
  const auto* files = std::get_if<applications::Files>(&state);
  if (files == nullptr) return false;
  const applications::FileTab* tab = applications::active_tab(*files);
  if (tab == nullptr) return false;
  std::string_view path = tab->path;
  while (path.ends_with('/')) path.remove_suffix(1);
  return !path.empty();
}

ShellOutcome shell_interaction(const ActionContext& ctx, std::string_view target) {
  const auto rest = [&](std::string_view prefix) -> std::optional<std::string_view> {
    if (!target.starts_with(prefix)) return std::nullopt;
    return target.substr(prefix.size());
  };
  if (auto g = rest("shell:gesture:")) return gesture(ctx, *g);
  if (auto n = rest("shell:home-page:")) return home_page(ctx, *n);
  if (auto p = rest("shell:panel:")) return toggle_panel(ctx, *p);
  if (const PanelName* row = find_name(k_panel_targets, target)) {
    if (target == "shell:desktop") return show_desktop(ctx);
    return open_named_panel(ctx, target, row->panel);
  }
  if (auto s = rest("shell:month:")) return month(ctx, *s);
  if (target == "shell:download") return download_page(ctx);
  if (target == "shell:screenshot") return take_screenshot(ctx);
  if (auto s = rest("shell:share")) return share_content(ctx, *s);
  if (target == "shell:trash") return open_trash(ctx);
  if (auto w = rest("shell:workspace:")) return workspace_interaction(ctx, *w);
  if (auto b = rest("shell:bookmark")) return bookmark_interaction(ctx, *b);
  if (target == "shell:notifications:seen") return mark_notices_seen(ctx);
  if (auto n = rest("shell:notice:")) return answer_notice(ctx, *n);
  if (auto g = rest("shell:group:")) return library_group(ctx, *g);
  if (auto p = rest("shell:power:")) return power_action(ctx, *p);
  if (target == "shell:terminal:clear") return clear_terminal(ctx);
  if (auto z = rest("shell:zoom:")) return zoom_page(ctx, *z);
  if (target == "shell:new") return new_app_window(ctx);
  if (auto t = rest("shell:toggle:")) return toggle_system_switch(ctx, *t);
  if (auto s = rest("shell:set:")) return set_system_level(ctx, *s);
  if (target == "shell:noop") return k_done;
  if (target == "shell:dismiss") return dismiss(ctx);
  if (target == "shell:save") return save_document(ctx);
  if (target == "shell:mobile-back") return mobile_back(ctx);
  if (auto c = rest("shell:recents:"); c && !c->empty()) return recents_control(ctx, *c);
  return std::nullopt;
}

}  // namespace zl::environment::shell
