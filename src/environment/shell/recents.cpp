#include "environment/shell/recents.hpp"

#include <algorithm>
#include <limits>
#include <variant>

#include "applications/app_content.hpp"
#include "applications/window_input.hpp"
#include "browser/browser_state.hpp"
#include "environment/core/action_errors.hpp"
#include "common/decimal.hpp"
#include "environment/core/world.hpp"
#include "environment/desktop/browser_actions.hpp"
#include "environment/desktop/browser_focus.hpp"
#include "environment/effects/effect_runner.hpp"

namespace zl::environment::shell {

namespace {

using environment::EnvironmentWorld;
using environment::MachineSession;

// A signed 32-bit decimal number: an optional sign, then digits.
std::optional<int32_t> parse_slot(std::string_view text) {
  bool negative = false;
  if (text.starts_with('+') || text.starts_with('-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  const uint64_t limit = negative ? uint64_t{1} << 31 : (uint64_t{1} << 31) - 1;
  const auto magnitude = parse_decimal(text, limit);
  if (!magnitude || text.starts_with('+')) return std::nullopt;
  return negative ? static_cast<int32_t>(-static_cast<int64_t>(*magnitude))
                  : static_cast<int32_t>(*magnitude);
}

// The centred card's index, when it names a card.
std::optional<size_t> centred_card(const applications::DesktopState& desktop,
                                   const std::vector<uint64_t>& order) {
  int64_t index = 0;
  if (desktop.overview.slot) {
    index = *desktop.overview.slot;
  } else if (const auto focused = desktop.focused;
             focused && std::find(order.begin(), order.end(), *focused) != order.end()) {
    index = std::find(order.begin(), order.end(), *focused) - order.begin();
  } else {
    index = order.empty() ? 0 : static_cast<int64_t>(order.size()) - 1;
  }
  if (index < 0 || index >= static_cast<int64_t>(order.size())) return std::nullopt;
  return static_cast<size_t>(index);
}

// Removes the buttons that only move the focus.
void drop_focus_buttons(Json& page) {
  if (!page.is_object()) return;
  const auto elements = page.find("elements");
  if (elements == page.end() || !elements->is_array()) return;
  Json kept = Json::array();
  for (Json& element : *elements) {
    const bool focus_button = element.is_object() &&
                              element.value("kind", std::string()) == "button" &&
                              element.contains("id") && element["id"].is_string() &&
                              element["id"].get_ref<const std::string&>().starts_with("focus:");
    if (!focus_button) kept.push_back(std::move(element));
  }
  *elements = std::move(kept);
}

Result<Json> set_slot(const ActionContext& ctx, size_t cards, std::string_view number) {
  const auto slot = parse_slot(number);
  if (!slot) return fail(ErrorCode::invalid, "invalid Recents slot");
  if (cards == 0 || *slot < -1 || *slot >= static_cast<int64_t>(cards))
    return fail(ErrorCode::invalid, "no such Recents slot");
  MachineSession* ms = ZL_TRY(ctx.machine_session());
  ms->desktop.overview.slot = *slot;
  ms->desktop.overview.select = false;
  return Json(nullptr);
}

Result<Json> copy_card(const ActionContext& ctx, std::optional<uint64_t> window, bool select) {
  if (!window) return fail(ErrorCode::invalid, "no application card is centred");
  if (!select) return fail(ErrorCode::invalid, "Select is not on");
  std::string text = ZL_TRY(recents_card_text(ctx, *window));
  if (text.empty()) return fail(ErrorCode::invalid, "this card shows no text to copy");
  MachineSession* ms = ZL_TRY(ctx.machine_session());
  if (auto copied = applications::copy_to_clipboard(ms->desktop, text); !copied)
    return fail(ErrorCode::invalid, copied.error());
  ms->desktop.overview.select = false;
  return Json{{"copied", std::move(text)}};
}

Result<Json> clear_cards(const ActionContext& ctx, const std::vector<uint64_t>& order) {
  if (order.empty()) return fail(ErrorCode::invalid, "there are no recent applications");
  for (const uint64_t window : order) {
    MachineSession* ms = ZL_TRY(ctx.machine_session());
    if (auto closed = ms->desktop.close_window(window); !closed)
      return fail(ErrorCode::invalid, closed.error());
  }
  MachineSession* ms = ZL_TRY(ctx.machine_session());
  applications::DesktopState& desktop = ms->desktop;
  desktop.panel.reset();
  desktop.overview.slot.reset();
  desktop.overview.select = false;
  desktop.show_desktop();
  ZL_TRY(desktop::sync_focused_browser(ctx));
  return Json(nullptr);
}

// A picture of the card's window, taken without leaving Recents: the desktop
// comes back as it was, except for the notice the picture may have posted.
Result<Json> screenshot_card(const ActionContext& ctx, std::optional<uint64_t> window) {
  if (!window) return fail(ErrorCode::invalid, "no application card is centred");
  MachineSession* ms = ZL_TRY(ctx.machine_session());
  applications::DesktopState kept = ms->desktop;
  if (auto focused = ms->desktop.focus_window(*window); !focused)
    return fail(ErrorCode::invalid, focused.error());
  applications::AppEffects actions;
  actions.push_back(applications::effect::Screenshot{});
  const Result<void> taken = effects::run_app_effects(ctx, std::move(actions));
  ms = ZL_TRY(ctx.machine_session());
  std::vector<applications::Notice> notices = ms->desktop.notifications;
  ms->desktop = std::move(kept);
  ms->desktop.notifications = std::move(notices);
  if (!taken) return std::unexpected(taken.error());
  return Json(nullptr);
}

}  // namespace

Result<std::string> recents_card_text(const ActionContext& ctx, uint64_t window) {
  const MachineSession* ms = ZL_TRY(ctx.machine_session());
  const applications::DesktopState& desktop = ms->desktop;
  const auto it = desktop.windows.find(window);
  if (it == desktop.windows.end()) return fail(ErrorCode::invalid, "window not found");
  const applications::Window& shown = it->second;
  if (std::holds_alternative<applications::Browser>(shown.state)) {
    const browser::BrowserState* browser = &ms->browser;
    if (ms->active_browser_window != window) {
      const auto parked = ms->browser_windows.find(window);
      if (parked != ms->browser_windows.end()) browser = &parked->second;
    }
    const browser::HistoryEntry* entry = desktop::current_history_entry(*browser);
    return entry != nullptr ? app_content::page_text(entry->page) : std::string();
  }
  Json page = ZL_TRY(applications::window_content_page(desktop, window));
  drop_focus_buttons(page);
  if (const auto* app = std::get_if<applications::NativeApp>(&shown.state)) {
    page["elements"] = Json::array();
    app->content_elements(page);
  }
  return app_content::page_text(page);
}

Result<Json> recents_control(const ActionContext& ctx, std::string_view control) {
  std::vector<uint64_t> order;
  std::optional<uint64_t> centred;
  bool select = false;
  {
    MachineSession* ms = ZL_TRY(ctx.machine_session());
    const applications::DesktopState& desktop = ms->desktop;
    if (!desktop.panel || *desktop.panel != "overview")
      return fail(ErrorCode::invalid, "Recents is not open");
    order = desktop.window_order();
    if (const auto index = centred_card(desktop, order)) centred = order[*index];
    select = desktop.overview.select;
  }
  if (control.starts_with("slot:")) return set_slot(ctx, order.size(), control.substr(5));
  if (control == "copy") return copy_card(ctx, centred, select);
  if (control == "clear") return clear_cards(ctx, order);
  if (control == "select") {
    if (!centred) return fail(ErrorCode::invalid, "no application card is centred");
    MachineSession* ms = ZL_TRY(ctx.machine_session());
    ms->desktop.overview.select = !ms->desktop.overview.select;
    return Json(nullptr);
  }
  if (control == "screenshot") return screenshot_card(ctx, centred);
  return fail(ErrorCode::invalid, "unknown Recents control");
}

}  // namespace zl::environment::shell
