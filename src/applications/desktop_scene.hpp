#pragma once
// The shell's side of a desktop scene: window content rectangles, window
// titles, and the composition of the whole screen from window views and the
// desktop's state.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "applications/desktop.hpp"
#include "applications/window.hpp"
#include "scene/scene.hpp"

namespace zl::applications {
enum class OsFamily : uint8_t;
}

namespace zl::desktop_scene {

// The window id of the active application module's page.
inline constexpr uint64_t k_app_overlay_window = UINT64_MAX;

// One shown window (or the application overlay) with what the shell draws
// around it.
struct WindowView {
  scene::Scene content_scene;
  std::string title;
  std::string app;
  std::string document;
  std::string detail;
  std::string home;
  std::vector<std::string> tabs;
  std::string sort_key;
  std::string query;
  std::string selection;
  std::vector<std::pair<std::string, std::string>> state_pairs;
  uint64_t window = 0;
  applications::Rect frame;
  uint64_t active_tab = 0;
  uint32_t workspace = 0;
  uint16_t zoom = 100;
  bool focused = false;
  bool maximized = false;
  bool minimized = false;
  bool dirty = false;
  bool input_focus = false;
  bool can_back = false;
  bool can_forward = false;
  uint8_t tab_view = 0;
  bool dark = false;
};

// A snapshot of the desktop's state for the shell.
struct DesktopContext {
  std::vector<std::string> launcher_apps;
  std::string search;
  std::vector<applications::Bookmark> bookmarks;
  std::vector<applications::Download> downloads;
  std::vector<applications::Notice> notifications;
  std::string typed_text;
  std::string user;
  std::string home;
  std::vector<std::string> recents;
  std::optional<std::string> panel;
  std::optional<std::string> desktop_selection;
  std::optional<std::string> library_group;
  std::optional<std::string> capture;
  std::optional<std::pair<int32_t, int32_t>> pointer;
  std::optional<std::pair<int32_t, int32_t>> panel_anchor;
  std::optional<applications::Overview> overview;
  int32_t panel_month = 0;
  uint32_t workspaces = 1;
  uint32_t workspace = 0;
  uint32_t home_page = 0;
  uint8_t keyboard_shift = 0;
  uint8_t keyboard_plane = 0;
  applications::SystemSettings settings;
  bool text_entry = false;
  bool bookmarked = false;
  bool panel_over_launcher = false;
  bool portable = false;
  uint8_t screen = 0;
};

// Window chrome per family: (top bar, side border, bottom border).
struct Chrome {
  uint32_t top = 0;
  uint32_t side = 0;
  uint32_t bottom = 0;
};
Chrome window_chrome(applications::OsFamily family);

// The content rectangle of a window frame for a family and application id.
applications::Rect window_content_rect(applications::OsFamily family, const applications::Rect& frame,
                                       std::string_view app_id);

// The title the family's shell shows for a window view.
std::string window_title(applications::OsFamily family, const WindowView& view);

// The whole desktop drawn by the family's shell with the views' content
// placed in their frames (views bottom first).
scene::Scene compose(applications::OsFamily family, uint32_t width, uint32_t height, uint64_t tick,
                     bool launcher_open, const std::vector<WindowView>& views,
                     const DesktopContext& context);

}  // namespace zl::desktop_scene
