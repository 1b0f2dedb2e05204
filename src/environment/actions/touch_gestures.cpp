#include "environment/actions/touch_gestures.hpp"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "applications/app_content.hpp"
#include "applications/desktop.hpp"
#include "environment/core/payload.hpp"
#include "environment/core/world.hpp"
#include "environment/shell/keys.hpp"

namespace zl::environment::actions {

namespace {

std::string home_page(int64_t page) { return "shell:home-page:" + std::to_string(page); }

bool panel_is(const applications::DesktopState& desktop, std::string_view name) {
  return desktop.panel && *desktop.panel == name;
}

// The swipe that pulls a card out of the recents overview closes its window.
std::optional<std::string> recents_card_close(const std::optional<std::string>& press) {
  constexpr std::string_view prefix = "window:";
  constexpr std::string_view suffix = ":focus";
  if (!press || press->size() < prefix.size() + suffix.size()) return std::nullopt;
  const std::string_view target = *press;
  if (!target.starts_with(prefix) || !target.ends_with(suffix)) return std::nullopt;
  const std::string_view id =
      target.substr(prefix.size(), target.size() - prefix.size() - suffix.size());
  return "window:" + std::string(id) + ":close";
}

}  // namespace

std::optional<std::string> classify_gesture(const applications::DesktopState& desktop,
                                            const GestureInput& in) {
  // 64-bit arithmetic: coordinates come clamped to 32 bits but their
  // differences and the screen size may not fit.
  const int64_t sx = in.start_x, sy = in.start_y;
  const int64_t dx = int64_t{in.end_x} - sx, dy = int64_t{in.end_y} - sy;
  const int64_t adx = std::llabs(dx), ady = std::llabs(dy);
  const bool vertical = ady >= k_swipe_distance && ady > adx;
  const bool horizontal = adx >= k_swipe_distance && adx > ady;

  switch (desktop.screen) {
    case applications::Screen::locked:
      if (vertical && dy < 0) return "shell:power:wake";
      return std::nullopt;
    case applications::Screen::off:
      return std::nullopt;
    case applications::Screen::active:
      break;
  }
  if (!vertical && !horizontal) return std::nullopt;
  if (vertical && dy < 0 && panel_is(desktop, "overview")) {
    if (auto close = recents_card_close(in.press_target)) return close;
  }

  const bool home_screen = !desktop.panel && !desktop.focused && !desktop.launcher_open;
  const int64_t pages = in.pages;
  const int64_t last = pages == 0 ? 0 : pages - 1;
  const int64_t current = std::min<int64_t>(desktop.home_page, last);

  if (in.family == applications::OsFamily::ios) {
    if (vertical) {
      if (dy > 0) {
        if (sy < 50) {
          return sx > in.width / 2 + 66 ? "shell:gesture:control-center"
                                        : "shell:gesture:notifications";
        }
        if (home_screen) return "shell:search";
        return std::nullopt;
      }
      if (sy > in.height - 60) {
        return dy < -(in.height / 3) ? "shell:gesture:overview" : "shell:gesture:home";
      }
      if (panel_is(desktop, "notifications") || panel_is(desktop, "quick")) return "shell:dismiss";
      return std::nullopt;
    }
    if (panel_is(desktop, "calendar")) {
      if (dx < 0) return "shell:home-page:0";
      return std::nullopt;
    }
    if (desktop.panel) return std::nullopt;
    if (desktop.launcher_open) {
      if (dx > 0) return home_page(last);
      return std::nullopt;
    }
    if (home_screen) {
      if (dx < 0)
        return current + 1 >= pages ? std::string("shell:launcher") : home_page(current + 1);
      return current == 0 ? std::string("shell:panel:calendar") : home_page(current - 1);
    }
    // A window has the focus, no panel, launcher closed.
    if (dx > 0 && sy > in.height - 40) return "shell:switcher";
    return std::nullopt;
  }

  if (in.family == applications::OsFamily::android) {
    if (horizontal) {
      if (panel_is(desktop, "overview")) {
        const std::vector<uint64_t> order = desktop.window_order();
        if (order.empty()) return std::nullopt;
        const int64_t count = static_cast<int64_t>(order.size());
        int64_t slot = count - 1;
        if (desktop.overview.slot) {
          slot = *desktop.overview.slot;
        } else if (desktop.focused) {
          const auto at = std::ranges::find(order, *desktop.focused);
          if (at != order.end()) slot = at - order.begin();
        }
        const int64_t next = dx <= 0 ? slot + 1 : slot - 1;
        if (next < -1 || next >= count) return std::nullopt;
        return "shell:recents:slot:" + std::to_string(next);
      }
      if (home_screen) {
        if (dx < 0)
          return current + 1 < pages ? std::optional(home_page(current + 1)) : std::nullopt;
        return current > 0 ? std::optional(home_page(current - 1)) : std::nullopt;
      }
      return std::nullopt;
    }
    if (sy >= in.height - 48) return std::nullopt;
    if (dy < 0) {
      if (panel_is(desktop, "notifications") || panel_is(desktop, "quick")) return "shell:dismiss";
      if (home_screen) return "shell:launcher";
      return std::nullopt;
    }
    if (desktop.launcher_open) return "shell:dismiss";
    if (sy < 40 || home_screen || panel_is(desktop, "notifications"))
      return "shell:gesture:notifications";
    return std::nullopt;
  }
  return std::nullopt;
}

Result<std::optional<std::string>> shell_gesture_target(
    const ActionContext& ctx, applications::OsFamily family, int32_t start_x, int32_t start_y,
    int32_t x, int32_t y, uint32_t width, uint32_t height,
    const std::optional<std::string>& press_target) {
  const environment::ActorSession* found =
      ZL_TRY(environment::find_session(ctx.world, ctx.session));
  const auto ms = found->machines.find(ctx.machine);
  // Callers hold the machine in the session; a missing one reads as no gesture.
  if (ms == found->machines.end()) return std::nullopt;
  const applications::DesktopState& desktop = ms->second.desktop;

  std::vector<std::string> ids;
  for (desktop::LauncherEntry& entry : desktop::launcher_entries(ctx))
    ids.push_back(std::move(entry.id));
  GestureInput input{family,
                     start_x,
                     start_y,
                     x,
                     y,
                     width,
                     height,
                     press_target,
                     app_content::home_page_count(family, ids, width, height)};
  const std::optional<std::string> target = classify_gesture(desktop, input);
  if (!target) return std::nullopt;
  return gesture_target(*target);
}

}  // namespace zl::environment::actions
