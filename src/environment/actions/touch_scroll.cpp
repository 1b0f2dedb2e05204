#include "environment/actions/touch_scroll.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <variant>

#include "applications/desktop.hpp"
#include "applications/window_input.hpp"
#include "common/arith.hpp"
#include "determinism/exponential.hpp"
#include "determinism/logarithm.hpp"
#include "environment/actions/app_events.hpp"
#include "environment/actions/pane_offsets.hpp"
#include "environment/actions/touch_gestures.hpp"
#include "environment/actions/wheel_scroll.hpp"
#include "environment/core/action_errors.hpp"
#include "environment/core/world.hpp"
#include "environment/desktop/content_targets.hpp"
#include "environment/desktop/machine_scene.hpp"
#include "environment/effects/effect_runner.hpp"
#include "scene/hit_test.hpp"
#include "scene/scene.hpp"

namespace zl::environment::actions {

namespace {

constexpr std::string_view k_pane_marker = ":content:pane:";

uint64_t tick(const environment::EnvironmentWorld& world) { return world.kernel.state->clock.tick; }

bool grants_applications(const environment::ActorSession& session) {
  return std::ranges::find(session.config.actions, "application.v1") !=
         session.config.actions.end();
}

// The scroll range of a region along its axis.
int64_t scroll_range(const scene::ScrollArea& area) {
  const uint32_t viewport = area.horizontal ? area.bounds.width : area.bounds.height;
  return area.extent > viewport ? int64_t{area.extent} - viewport : 0;
}

// Whether an interaction id names window `window` right after "window:".
bool names_window(std::string_view interaction, uint64_t window) {
  constexpr std::string_view prefix = "window:";
  if (!interaction.starts_with(prefix)) return false;
  std::string_view rest = interaction.substr(prefix.size());
  rest = rest.substr(0, rest.find(':'));
  return rest == std::to_string(window);
}

Result<bool> wheel_scroll(const ActionContext& ctx, const environment::TouchScroll& scroll,
                          int64_t delta, uint32_t width, uint32_t height) {
  return actions::scroll_at_point(
      ctx, scroll.at.first, scroll.at.second, width, height,
      applications::WheelDelta{0, saturate_to<int32_t>(delta), false, false});
}

// ln as the sum of the two parts of the extended-precision logarithm.
double ln_sum(double x) {
  const determinism::math::DoubleDouble value = determinism::math::log_dd(x);
  return value.hi + value.lo;
}

}  // namespace

int64_t rubber_band(int64_t overshoot, uint32_t limit) {
  if (overshoot == 0 || limit == 0) return 0;
  // 128 bits: the product of a 64-bit overshoot and a 32-bit limit may not fit 64.
  const __int128 o = overshoot < 0 ? -static_cast<__int128>(overshoot) : overshoot;
  const __int128 h = limit;
  const __int128 band = o * 55 * h / (o * 55 + h * 100);
  return static_cast<int64_t>(overshoot < 0 ? -band : band);
}

int64_t release_velocity(const environment::TouchScroll& scroll, int32_t y, uint64_t now) {
  const uint64_t rested = now >= scroll.last.second ? now - scroll.last.second : 0;
  if (rested > 40000 || !scroll.prev) return 0;
  uint64_t dt =
      scroll.last.second >= scroll.prev->second ? scroll.last.second - scroll.prev->second : 0;
  // Samples closer than one frame count as one frame apart.
  if (dt < 16668) dt = 16667;
  return (int64_t{y} - scroll.prev->first) * 1000000 / static_cast<int64_t>(dt);
}

int64_t fling_distance(int64_t velocity, applications::OsFamily family) {
  const int64_t speed = velocity < 0 ? -velocity : velocity;
  if (speed < 50) return 0;
  const int64_t m = std::min<int64_t>(speed, 8000);
  int64_t distance = 0;
  if (family == applications::OsFamily::android) {
    constexpr double c = 778.3530259679998;
    const double j = ln_sum(0.78) / ln_sum(0.9);
    const double d =
        c * determinism::math::exp((j / (j - 1)) * ln_sum(0.35 * static_cast<double>(m) / c));
    if (std::isnan(d)) {
      distance = 0;
    } else if (d >= 9223372036854775807.0) {
      distance = std::numeric_limits<int64_t>::max();
    } else if (d <= -9223372036854775808.0) {
      distance = std::numeric_limits<int64_t>::min();
    } else {
      distance = static_cast<int64_t>(d);
    }
  } else {
    distance = m * 499 / 1000;
  }
  return velocity < 0 ? -distance : distance;
}

Result<std::optional<Json>> touch_scroll_move(const ActionContext& ctx, int32_t x, int32_t y,
                                              uint32_t width, uint32_t height,
                                              applications::OsFamily family) {
  const uint64_t now = tick(ctx.world);
  ZL_TRY(environment::find_session(ctx.world, ctx.session));
  environment::MachineSession* ms = ZL_TRY(ctx.machine_session());

  if (ms->touch_scroll) {
    environment::TouchScroll moved = *ms->touch_scroll;
    moved.prev = moved.last;
    moved.last = {y, now};
    ZL_TRY(apply_touch_scroll(ctx, moved, y, width, height));
    ms = ZL_TRY(ctx.machine_session());
    ms->touch_scroll = std::move(moved);
    return Json{{"cursor", "default"}};
  }

  if (!ms->touch_start) return std::nullopt;
  const auto [sx, sy] = *ms->touch_start;
  const int64_t ady = std::llabs(int64_t{y} - sy);
  const int64_t adx = std::llabs(int64_t{x} - sx);
  const applications::DesktopState& desktop = ms->desktop;
  if (ady < k_touch_slop || adx > ady) return std::nullopt;
  if (desktop.screen != applications::Screen::active || desktop.panel || desktop.launcher_open ||
      ms->active_app || !desktop.focused)
    return std::nullopt;
  const uint64_t focused = *desktop.focused;
  // Touches that begin on the status bar or the gesture bar belong to the shell.
  const int64_t h = height;
  const bool in_band =
      family == applications::OsFamily::ios ? sy >= 50 && sy <= h - 60 : sy >= 40 && sy < h - 48;
  if (!in_band) return std::nullopt;

  const std::optional<std::string> gesture =
      ZL_TRY(shell_gesture_target(ctx, family, sx, sy, x, y, width, height, std::nullopt));
  if (gesture) return std::nullopt;

  const environment::ActorSession* found =
      ZL_TRY(environment::find_session(ctx.world, ctx.session));
  if (!grants_applications(*found)) return std::nullopt;
  const scene::Scene scene = ZL_TRY(desktop::machine_scene(ctx.world, ctx.session, width, height));
  const scene::SceneNode* node = scene::node_at_point(scene, sx, sy);
  if (node == nullptr || !node->interaction || !names_window(*node->interaction, focused))
    return std::nullopt;

  const auto regions = scene::scroll_panes_at(scene, focused, sx, sy);
  const scene::ScrollArea* region = nullptr;
  for (const scene::ScrollArea* area : regions) {
    if (scroll_range(*area) >= 1) {
      region = area;
      break;
    }
  }
  if (region == nullptr && desktop::reload_action(ctx, focused)) {
    for (const scene::ScrollArea* area : regions) {
      if (area->target.ends_with(":content:pane:main")) {
        region = area;
        break;
      }
    }
  }

  environment::TouchScroll started;
  started.window = focused;
  if (region != nullptr) {
    const size_t marker = region->target.find(k_pane_marker);
    if (marker != std::string::npos)
      started.pane = region->target.substr(marker + k_pane_marker.size());
    started.origin = region->offset;
    started.max = saturate_to<int32_t>(scroll_range(*region));
    started.height = region->bounds.height;
  } else {
    started.height = height;
  }
  started.at = {sx, sy};
  started.anchor = sy;
  started.applied = sy;
  started.prev = std::pair<int32_t, uint64_t>{sy, now};
  started.last = {y, now};

  ms = ZL_TRY(ctx.machine_session());
  // The finger is scrolling now: its release must not click what it began on.
  ms->pointer_press.reset();
  ZL_TRY(apply_touch_scroll(ctx, started, y, width, height));
  ms = ZL_TRY(ctx.machine_session());
  ms->touch_scroll = std::move(started);
  return Json{{"cursor", "default"}};
}

Result<bool> apply_touch_scroll(const ActionContext& ctx, environment::TouchScroll& scroll,
                                int32_t y, uint32_t width, uint32_t height) {
  if (!scroll.pane) {
    const int64_t delta = int64_t{scroll.applied} - y;
    if (std::llabs(delta) <= 15) return false;
    scroll.applied = y;
    return wheel_scroll(ctx, scroll, delta, width, height);
  }
  const int64_t offset = int64_t{scroll.origin} + scroll.anchor - y;
  const int64_t clamped = std::clamp<int64_t>(offset, 0, std::max(scroll.max, 0));
  const int64_t stretch =
      scroll.height != 0 && offset != clamped ? rubber_band(offset - clamped, scroll.height) : 0;
  const bool changed =
      ZL_TRY(set_pane_offset(ctx, scroll.window, *scroll.pane, static_cast<int32_t>(clamped)));
  set_pane_stretch(ctx, scroll.window, *scroll.pane, saturate_to<int32_t>(-stretch));
  return changed;
}

Result<bool> touch_scroll_release(const ActionContext& ctx, int32_t y, uint32_t width,
                                  uint32_t height, applications::OsFamily family) {
  environment::MachineSession* ms = ZL_TRY(ctx.machine_session());
  if (!ms->touch_scroll) return false;
  environment::TouchScroll scroll = std::move(*ms->touch_scroll);
  ms->touch_scroll.reset();

  const uint64_t now = tick(ctx.world);
  if (y != scroll.last.first) {
    scroll.prev = scroll.last;
    scroll.last = {y, now};
  }
  const int64_t fling = fling_distance(release_velocity(scroll, y, now), family);
  const int64_t projected = int64_t{y} + fling;

  if (!scroll.pane) {
    if (projected == scroll.applied) return false;
    return wheel_scroll(ctx, scroll, int64_t{scroll.applied} - projected, width, height);
  }

  const std::string pane = *scroll.pane;
  const int64_t pull = int64_t{y} - (int64_t{scroll.origin} + scroll.anchor);
  std::optional<std::string> refresh;
  if (pane == "main" && pull != 0 && scroll.height != 0 && rubber_band(pull, scroll.height) >= 56)
    refresh = desktop::reload_action(ctx, scroll.window);

  set_pane_stretch(ctx, scroll.window, pane, 0);
  const int64_t offset = std::clamp<int64_t>(int64_t{scroll.origin} + scroll.anchor - projected, 0,
                                             std::max(scroll.max, 0));
  const bool changed =
      ZL_TRY(set_pane_offset(ctx, scroll.window, pane, static_cast<int32_t>(offset)));
  if (refresh) {
    // The reload is the session's own doing, journalled under its actor.
    const environment::ActorSession* found =
        ZL_TRY(environment::find_session(ctx.world, ctx.session));
    const ActionContext reload{ctx.world, ctx.session, ctx.machine, found->config.actor};
    ms = ZL_TRY(ctx.machine_session());
    applications::TextResult<applications::AppEffects> effects =
        applications::press_key(ms->desktop, *refresh);
    if (!effects) return fail(ErrorCode::invalid, effects.error());
    ZL_TRY(effects::run_app_effects(reload, std::move(*effects)));
  }
  return changed;
}

Result<void> cancel_touch_scroll(const ActionContext& ctx) {
  environment::MachineSession* ms = ZL_TRY(ctx.machine_session());
  std::optional<environment::TouchScroll> scroll = std::move(ms->touch_scroll);
  ms->touch_scroll.reset();
  if (scroll && scroll->pane) set_pane_stretch(ctx, scroll->window, *scroll->pane, 0);
  return {};
}

}  // namespace zl::environment::actions
