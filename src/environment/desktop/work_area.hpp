#pragma once
// First stage of a desktop scene: the family's work area and one view per
// window shown on the current workspace, bottom first, plus the overlay of
// an active application module on top.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "applications/app_catalog.hpp"
#include "applications/app_state.hpp"
#include "applications/desktop.hpp"
#include "applications/desktop_scene.hpp"
#include "common/error.hpp"
#include "common/json.hpp"
#include "environment/core/fwd.hpp"
#include "environment/core/session.hpp"
#include "scene/scene.hpp"

namespace zl::environment::desktop {

using applications::OsFamily;
using desktop_scene::WindowView;

// The window id that stands for the page of the active application module.
inline constexpr uint64_t k_app_overlay_window = desktop_scene::k_app_overlay_window;

// (left, top, max(1, width - left), max(1, height - top - bottom)) with the
// family's insets (none without a family); subtractions stop at 0.
applications::Rect work_area(std::optional<applications::OsFamily> family, uint32_t width,
                             uint32_t height);

// The application id a window shows ("terminal", "editor", "files",
// "browser" or the native application's id, "videoeditor" without the
// underscore).
std::string view_app_id(const applications::AppState& state);

struct WindowViews {
  applications::Rect work_area;
  std::vector<WindowView> views;
};

// The work area and the views of the shown windows, bottom first. Fails only
// with the error of the active application's page.
Result<WindowViews> window_views(const EnvironmentWorld& world, const ActorSession& session,
                                 std::string_view machine, const MachineSession& machine_session,
                                 applications::OsFamily family, uint32_t width, uint32_t height);

}  // namespace zl::environment::desktop
