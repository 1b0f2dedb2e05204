#pragma once
// Wheel scrolling at a screen position: the application window under the
// pointer is offered the scroll first; when it does not take it, the
// smallest scroll pane of that window under the pointer that can still move
// in the wheel's direction moves.

#include <cstdint>
#include <optional>
#include <string_view>

#include "applications/window_input.hpp"
#include "common/error.hpp"
#include "environment/core/context.hpp"
#include "environment/core/fwd.hpp"

namespace zl::scene {
struct ScrollArea;
}

namespace zl::environment::actions {

// A window number of an interaction id: an optional "+" and one or more
// ASCII digits, at most 2^64 - 1.
std::optional<uint64_t> parse_window_number(std::string_view text);

// The offset a wheel would move this pane to, or none when the pane is not
// on the wheel's axis or cannot move further that way.
std::optional<int32_t> wheel_pane_offset(const scene::ScrollArea& pane,
                                         const applications::WheelDelta& delta);

// Scrolls what lies under (x, y) on the session's focused machine, whose
// scene is built at width x height; answers whether anything scrolled. Over a
// window's content it needs the "application.v1" grant.
Result<bool> scroll_at_point(const ActionContext& ctx, int32_t x, int32_t y, uint32_t width,
                             uint32_t height, const applications::WheelDelta& delta);

}  // namespace zl::environment::actions
