#include "environment/desktop_shell_interactions.hpp"

#include <array>
#include <limits>
#include <variant>

#include "applications/file_tabs.hpp"
#include "applications/window_input.hpp"
#include "environment/action_errors.hpp"
#include "environment/desktop_applications.hpp"
#include "environment/desktop_browser_focus.hpp"
#include "environment/desktop_recents.hpp"
#include "environment/desktop_shell_power.hpp"
#include "environment/desktop_shell_sharing.hpp"
#include "environment/desktop_shell_targets.hpp"
#include "environment/effect_runner.hpp"
#include "environment/environment.hpp"

namespace zl::desktop_extensions {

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
Result<const MachineSession*> machine_state(const EnvironmentWorld& world, std::string_view session,
                                            std::string_view machine) {
  const auto found = environment::find_session(world, session);
  if (found) {
    const auto it = (*found)->machines.find(std::string(machine));
    if (it != (*found)->machines.end()) return &it->second;
  }
  return fail(ErrorCode::denied, "machine unavailable");
}

Result<Json> open_named_panel(EnvironmentWorld& world, std::string_view session,
                              std::string_view machine, std::string_view target,
                              std::string_view panel) {
  MachineSession* ms = ZL_TRY(require_machine(world, session, machine));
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

Result<Json> show_desktop(EnvironmentWorld& world, std::string_view session,
                          std::string_view machine) {
  MachineSession* ms = ZL_TRY(require_machine(world, session, machine));
  ms->desktop.show_desktop();
  ms = ZL_TRY(require_machine(world, session, machine));
  ms->desktop.panel.reset();
  ZL_TRY(sync_focused_browser(world, session, machine));
  return Json(nullptr);
}

Result<Json> toggle_panel(EnvironmentWorld& world, std::string_view session,
                          std::string_view machine, std::string_view name) {
  const PanelName* row = find_name(k_panel_names, name);
  if (row == nullptr) return fail(ErrorCode::invalid, "unknown shell panel");
  MachineSession* ms = ZL_TRY(require_machine(world, session, machine));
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

Result<Json> gesture(EnvironmentWorld& world, std::string_view session, std::string_view machine,
                     std::string_view actor, std::string_view name) {
  const MachineSession* ms = ZL_TRY(machine_state(world, session, machine));
  const auto family = desktop_theme(world, session, machine);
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
    else if (family == OsFamily::android)
      target = "shell:quick-settings";
  } else if (name == "control-center") {
    if (!panel_is(desktop, "quick")) target = "shell:control-center";
  } else {
    return fail(ErrorCode::invalid, "unknown gesture");
  }
  if (target.empty()) return Json(nullptr);
  return activate_shell_target(world, session, machine, actor, target);
}

Result<Json> home_page(EnvironmentWorld& world, std::string_view session, std::string_view machine,
                       std::string_view number) {
  const auto page = parse_decimal(number, std::numeric_limits<uint32_t>::max());
  if (!page) return fail(ErrorCode::invalid, "invalid home screen page");
  const auto family = desktop_theme(world, session, machine);
  MachineSession* ms = ZL_TRY(require_machine(world, session, machine));
  applications::DesktopState& desktop = ms->desktop;
  desktop.home_page = static_cast<uint32_t>(*page);
  if (family != OsFamily::windows && family != OsFamily::ubuntu) {
    desktop.launcher_open = false;
    desktop.panel.reset();
    desktop.search.clear();
  }
  return Json{{"page", *page}};
}

Result<Json> month(EnvironmentWorld& world, std::string_view session, std::string_view machine,
                   std::string_view step) {
  MachineSession* ms = ZL_TRY(require_machine(world, session, machine));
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

Result<Json> library_group(EnvironmentWorld& world, std::string_view session,
                           std::string_view machine, std::string_view name) {
  MachineSession* ms = ZL_TRY(require_machine(world, session, machine));
  auto& group = ms->desktop.library_group;
  if (name.empty() || (group && *group == name))
    group.reset();
  else
    group = std::string(name);
  return Json(nullptr);
}

Result<Json> dismiss(EnvironmentWorld& world, std::string_view session, std::string_view machine) {
  MachineSession* ms = ZL_TRY(require_machine(world, session, machine));
  applications::DesktopState& desktop = ms->desktop;
  desktop.panel.reset();
  desktop.launcher_open = desktop.panel_over_launcher;
  desktop.panel_over_launcher = false;
  desktop.search.clear();
  return Json(nullptr);
}

Result<Json> press_back_key(EnvironmentWorld& world, std::string_view session,
                            std::string_view machine, std::string_view actor,
                            std::string_view key) {
  MachineSession* ms = ZL_TRY(require_machine(world, session, machine));
  auto effects = applications::press_key(ms->desktop, key);
  if (!effects) return fail(ErrorCode::invalid, effects.error());
  ZL_TRY(environment::run_app_effects(world, session, machine, actor, std::move(*effects)));
  return Json(nullptr);
}

Result<Json> mobile_back(EnvironmentWorld& world, std::string_view session,
                         std::string_view machine, std::string_view actor) {
  const MachineSession* ms = ZL_TRY(machine_state(world, session, machine));
  const applications::DesktopState& desktop = ms->desktop;
  if (desktop.panel || desktop.launcher_open) return dismiss(world, session, machine);
  if (ms->browser_visible) {
    const browser::Tab* tab = ms->browser.active_tab();
    if (tab != nullptr && tab->position > 0)
      return activate_shell_target(world, session, machine, actor, "shell:back");
  }
  const applications::Window* window = nullptr;
  if (desktop.focused) {
    const auto it = desktop.windows.find(*desktop.focused);
    if (it != desktop.windows.end()) window = &it->second;
  }
  if (window != nullptr) {
    const auto family = desktop_theme(world, session, machine);
    if (const auto* app = std::get_if<applications::NativeApp>(&window->state); app && family) {
      if (auto key = app->back_action(applications::family_code(*family)))
        return press_back_key(world, session, machine, actor, *key);
    }
    if (files_window_can_go_up(window->state))
      return press_back_key(world, session, machine, actor, "files-up");
  }
  return show_desktop(world, session, machine);
}

}  // namespace

std::optional<uint64_t> parse_decimal(std::string_view text, uint64_t max) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    if (value > (max - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

bool files_window_can_go_up(const applications::AppState& state) {
  const auto* files = std::get_if<applications::Files>(&state);
  if (files == nullptr) return false;
  const applications::FileTab* tab = applications::active_tab(*files);
  if (tab == nullptr) return false;
  std::string_view path = tab->path;
  while (path.ends_with('/')) path.remove_suffix(1);
  return !path.empty();
}

ShellOutcome shell_interaction(environment::EnvironmentWorld& world, std::string_view session,
                               std::string_view machine, std::string_view actor,
                               std::string_view target) {
  const auto rest = [&](std::string_view prefix) -> std::optional<std::string_view> {
    if (!target.starts_with(prefix)) return std::nullopt;
    return target.substr(prefix.size());
  };
  if (auto g = rest("shell:gesture:")) return gesture(world, session, machine, actor, *g);
  if (auto n = rest("shell:home-page:")) return home_page(world, session, machine, *n);
  if (auto p = rest("shell:panel:")) return toggle_panel(world, session, machine, *p);
  if (const PanelName* row = find_name(k_panel_targets, target)) {
    if (target == "shell:desktop") return show_desktop(world, session, machine);
    return open_named_panel(world, session, machine, target, row->panel);
  }
  if (auto s = rest("shell:month:")) return month(world, session, machine, *s);
  if (target == "shell:download") return download_page(world, session, machine, actor);
  if (target == "shell:screenshot") return take_screenshot(world, session, machine, actor);
  if (auto s = rest("shell:share")) return share_content(world, session, machine, actor, *s);
  if (target == "shell:trash") return open_trash(world, session, machine, actor);
  if (auto w = rest("shell:workspace:")) return workspace_interaction(world, session, machine, *w);
  if (auto b = rest("shell:bookmark"))
    return bookmark_interaction(world, session, machine, actor, *b);
  if (target == "shell:notifications:seen") return mark_notices_seen(world, session, machine);
  if (auto n = rest("shell:notice:")) return answer_notice(world, session, machine, actor, *n);
  if (auto g = rest("shell:group:")) return library_group(world, session, machine, *g);
  if (auto p = rest("shell:power:")) return power_action(world, session, machine, *p);
  if (target == "shell:terminal:clear") return clear_terminal(world, session, machine);
  if (auto z = rest("shell:zoom:")) return zoom_page(world, session, machine, *z);
  if (target == "shell:new") return new_app_window(world, session, machine, actor);
  if (auto t = rest("shell:toggle:")) return toggle_system_switch(world, session, machine, *t);
  if (auto s = rest("shell:set:")) return set_system_level(world, session, machine, *s);
  if (target == "shell:noop") return k_done;
  if (target == "shell:dismiss") return dismiss(world, session, machine);
  if (target == "shell:save") return save_document(world, session, machine, actor);
  if (target == "shell:mobile-back") return mobile_back(world, session, machine, actor);
  if (auto c = rest("shell:recents:"); c && !c->empty())
    return recents_control(world, session, machine, actor, *c);
  return std::nullopt;
}

}  // namespace zl::desktop_extensions
