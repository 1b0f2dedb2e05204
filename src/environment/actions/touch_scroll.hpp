#pragma once
// A finger dragged over a scrollable area of the focused window on a touch
// desktop: the pane follows the finger with a rubber-band stretch past its
// ends, flings on with momentum when released while moving, and the mail and
// messages lists reload when pulled down far enough.

#include <cstdint>
#include <optional>
#include <string_view>

#include "applications/app_catalog.hpp"
#include "common/error.hpp"
#include "common/json.hpp"
#include "environment/core/context.hpp"
#include "environment/core/fwd.hpp"
#include "environment/core/session.hpp"

namespace zl::environment::actions {

// Smallest finger travel, in pixels, that starts a touch scroll.
inline constexpr int64_t k_touch_slop = 13;

// Displayed overscroll for a pull of `overshoot` pixels past an end, bounded
// by `limit`: slope 0.55 near zero, approaching the limit.
int64_t rubber_band(int64_t overshoot, uint32_t limit);

// Release velocity in pixels per second from the last two samples, or 0 when
// the finger rested longer than 40 ms or there is only one sample.
int64_t release_velocity(const environment::TouchScroll& scroll, int32_t y, uint64_t now);

// Signed distance a release at `velocity` flings on; the Android curve
// decays exponentially, the others are linear.
int64_t fling_distance(int64_t velocity, applications::OsFamily family);

// A finger move: {"cursor": "default"} when a touch scroll started or went
// on, none when the move is not a touch scroll.
Result<std::optional<Json>> touch_scroll_move(const ActionContext& ctx, int32_t x, int32_t y,
                                              uint32_t width, uint32_t height,
                                              applications::OsFamily family);

// Ends the running touch scroll at finger position y, with fling and
// pull-to-refresh; answers whether anything scrolled.
Result<bool> touch_scroll_release(const ActionContext& ctx, int32_t y, uint32_t width,
                                  uint32_t height, applications::OsFamily family);

// Drops the running touch scroll without fling, clearing its pane's stretch.
Result<void> cancel_touch_scroll(const ActionContext& ctx);

// Moves the scroll's pane (or wheel-scrolls a pane-less window) to follow
// the finger at y; answers whether anything scrolled.
Result<bool> apply_touch_scroll(const ActionContext& ctx, environment::TouchScroll& scroll,
                                int32_t y, uint32_t width, uint32_t height);

}  // namespace zl::environment::actions
