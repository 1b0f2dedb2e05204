#include "environment/shell/power.hpp"

#include <algorithm>
#include <limits>
#include <variant>

#include "environment/core/action_errors.hpp"
#include "common/decimal.hpp"
#include "environment/core/world.hpp"
#include "environment/desktop/browser_focus.hpp"

namespace zl::environment::shell {

namespace {

template <class T>
Result<T> invalid_on_refusal(applications::TextResult<T> result) {
  if (!result) return fail(ErrorCode::invalid, result.error());
  if constexpr (std::is_void_v<T>)
    return {};
  else
    return std::move(*result);
}

}  // namespace

std::string invalid_desktop() { return "invalid desktop"; }

applications::TextResult<std::pair<uint64_t, uint32_t>> window_to_move(
    std::optional<uint64_t> focused, uint32_t workspace) {
  if (!focused) return applications::refuse("no window to move");
  return std::pair<uint64_t, uint32_t>(*focused, workspace);
}

Result<Json> power_action(const ActionContext& ctx, std::string_view action) {
  environment::MachineSession* ms = ZL_TRY(ctx.machine_session());
  applications::DesktopState& desktop = ms->desktop;
  desktop.panel.reset();
  desktop.launcher_open = false;
  using applications::Screen;
  bool clear = false;
  Screen screen;
  if (action == "off" || action == "shutdown") {
    clear = true;
    screen = Screen::off;
  } else if (action == "restart") {
    clear = true;
    screen = Screen::locked;
  } else if (action == "lock") {
    screen = Screen::locked;
  } else if (action == "wake" || action == "unlock") {
    screen = Screen::active;
  } else {
    return fail(ErrorCode::invalid, "unknown power action");
  }
  if (clear) {
    desktop.show_desktop();
    desktop.windows.clear();
    desktop.stacking.clear();
  }
  desktop.screen = screen;
  ZL_TRY(desktop::sync_focused_browser(ctx));
  return Json(nullptr);
}

Result<Json> toggle_system_switch(const ActionContext& ctx, std::string_view name) {
  environment::MachineSession* ms = ZL_TRY(ctx.machine_session());
  const bool value = ZL_TRY(invalid_on_refusal(ms->desktop.settings.toggle_switch(name)));
  ms->desktop.close_app_menu();
  return Json{{"setting", std::string(name)}, {"value", value}};
}

Result<Json> set_system_level(const ActionContext& ctx, std::string_view rest) {
  const size_t colon = rest.find(':');
  if (colon == std::string_view::npos)
    return fail(ErrorCode::invalid, "system level requires a value");
  const std::string_view name = rest.substr(0, colon);
  const auto level = parse_decimal(rest.substr(colon + 1), std::numeric_limits<uint8_t>::max());
  if (!level) return fail(ErrorCode::invalid, "invalid system level");
  environment::MachineSession* ms = ZL_TRY(ctx.machine_session());
  ZL_TRY(invalid_on_refusal(ms->desktop.settings.set_level(name, static_cast<uint8_t>(*level))));
  return Json{{"setting", std::string(name)}, {"value", std::min<uint64_t>(*level, 100)}};
}

Result<Json> workspace_interaction(const ActionContext& ctx, std::string_view rest) {
  environment::MachineSession* ms = ZL_TRY(ctx.machine_session());
  applications::DesktopState& desktop = ms->desktop;
  constexpr uint64_t k_max = std::numeric_limits<uint32_t>::max();
  applications::TextResult<> done;
  if (rest == "new") {
    done = desktop.new_workspace();
  } else if (rest == "close") {
    done = desktop.close_workspace(desktop.workspace);
  } else if (rest.starts_with("move:")) {
    const auto n = parse_decimal(rest.substr(5), k_max);
    if (!n) return fail(ErrorCode::invalid, invalid_desktop());
    const auto target = window_to_move(desktop.focused, static_cast<uint32_t>(*n));
    if (!target) return fail(ErrorCode::invalid, target.error());
    done = desktop.move_window_to_workspace(target->first, target->second);
  } else {
    const auto n = parse_decimal(rest, k_max);
    if (!n) return fail(ErrorCode::invalid, invalid_desktop());
    done = desktop.switch_workspace(static_cast<uint32_t>(*n));
  }
  if (!done) return fail(ErrorCode::invalid, done.error());
  ms = ZL_TRY(ctx.machine_session());
  const uint32_t workspace = ms->desktop.workspace;
  ZL_TRY(desktop::sync_focused_browser(ctx));
  return Json{{"workspace", workspace}};
}

Result<Json> clear_terminal(const ActionContext& ctx) {
  environment::MachineSession* ms = ZL_TRY(ctx.machine_session());
  applications::DesktopState& desktop = ms->desktop;
  if (!desktop.focused) return fail(ErrorCode::invalid, "no terminal");
  const auto it = desktop.windows.find(*desktop.focused);
  auto* terminal = it != desktop.windows.end()
                       ? std::get_if<applications::Terminal>(&it->second.state)
                       : nullptr;
  if (terminal == nullptr) return fail(ErrorCode::invalid, "the focused window is not a terminal");
  terminal->transcript.clear();
  terminal->scroll = 0;
  desktop.close_app_menu();
  return Json(nullptr);
}

}  // namespace zl::environment::shell
