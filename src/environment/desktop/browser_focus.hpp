#pragma once
// Keeping each browser window's own browser state as the focus moves between
// windows, and remembering the screen size a pointer action was made for.

#include <cstdint>
#include <string_view>

#include "common/error.hpp"
#include "common/json.hpp"
#include "environment/core/context.hpp"
#include "environment/core/fwd.hpp"

namespace zl::environment::desktop {

// A focused browser window's state becomes the live browser (the previous
// live state is parked under its window); states of closed windows are
// dropped; the address focus, active application and custom page are reset.
Result<void> sync_focused_browser(const ActionContext& ctx);

// Stores (width, height) as the machine's viewport when the payload states
// both `width` and `height` and neither value is 0.
Result<void> viewport_from_payload(const ActionContext& ctx, const Json& payload, uint32_t width,
                                   uint32_t height);

}  // namespace zl::environment::desktop
