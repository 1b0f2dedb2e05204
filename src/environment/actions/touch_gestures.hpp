#pragma once
// Shell gestures of the phone desktops: whether a finger swipe from one point
// to another means a shell control (home, notifications, overview, home-page
// flips, recents cards). The classification only reads the desktop.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "applications/app_catalog.hpp"
#include "common/error.hpp"
#include "environment/core/context.hpp"
#include "environment/core/fwd.hpp"

namespace zl::applications {
struct DesktopState;
}

namespace zl::environment::actions {

// Shortest travel, in pixels, of a swipe along its main axis.
inline constexpr int64_t k_swipe_distance = 71;

struct GestureInput {
  applications::OsFamily family{};
  int32_t start_x = 0;
  int32_t start_y = 0;
  int32_t end_x = 0;
  int32_t end_y = 0;
  int64_t width = 0;  // screen size
  int64_t height = 0;
  std::optional<std::string> press_target;  // the shell control the touch began on
  uint32_t pages = 0;                       // home-screen pages of the launcher
};

// The shell target a swipe stands for on this desktop, or none.
std::optional<std::string> classify_gesture(const applications::DesktopState& desktop,
                                            const GestureInput& input);

// The same for a session's machine: counts the home-screen pages from the
// launcher entries and the screen size. Fails only when the session is unknown.
Result<std::optional<std::string>> shell_gesture_target(
    const ActionContext& ctx, applications::OsFamily family, int32_t start_x, int32_t start_y,
    int32_t x, int32_t y, uint32_t width, uint32_t height,
    const std::optional<std::string>& press_target);

}  // namespace zl::environment::actions
