#pragma once
// The two setters of a pane's scroll offset and overscroll stretch that wheel
// and touch scrolling share.

#include <cstdint>
#include <string_view>

#include "common/error.hpp"
#include "environment/core/context.hpp"
#include "environment/core/fwd.hpp"

namespace zl::environment::actions {

// Stores a pane's offset (a browser window's page or row scroll, else the
// window's own pane) and marks the machine session scrolled when it changed;
// "window not found" for a missing window.
Result<bool> set_pane_offset(const ActionContext& ctx, uint64_t window, std::string_view pane,
                             int32_t offset);

// Shows a pane's overscroll (0 removes it); a missing machine or window
// changes nothing.
void set_pane_stretch(const ActionContext& ctx, uint64_t window, std::string_view pane,
                      int32_t amount);

}  // namespace zl::environment::actions
