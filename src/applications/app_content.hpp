#pragma once
// The content of desktop windows and the desktop's own page description.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "applications/desktop.hpp"
#include "common/json_fwd.hpp"
#include "scene/scene.hpp"

namespace zl::applications {
enum class OsFamily : uint8_t;
}

namespace zl::app_content {

// What a window's content renderer is given besides the window.
struct ContentContext {
  std::vector<std::string> standard_folders;
  std::string trash_folder;
  std::string home;
  const std::vector<std::string>* starred = nullptr;        // the desktop's, read only
  const applications::SystemSettings* settings = nullptr;  // the desktop's, read only
  uint64_t clock_us = 0;
  std::optional<applications::Clipboard> clipboard;
  std::optional<std::string> share_target;
  std::optional<std::string> image_editor;
  std::optional<std::pair<int32_t, int32_t>> pointer;  // relative to the content's top left
  uint32_t content_width = 1;
  uint32_t content_height = 1;
  applications::OsFamily family{};
};

// The scene of a window's content, laid out at the context's content size in
// content-local coordinates.
scene::Scene render_window_content(const applications::Window& window,
                                   const ContentContext& context,
                                   const applications::Scroll& scroll);

// The page record describing the desktop: title "Desktop", then the focused
// window's content.
Json desktop_page(const applications::DesktopState& desktop);

// The texts of a page record's elements (titles, texts, labels, values, depth
// first), one per line.
std::string page_text(const Json& page);

// Home-screen pages the phone shells lay out for the launcher's apps; 1 for
// the other families.
uint32_t home_page_count(applications::OsFamily family, const std::vector<std::string>& apps, uint32_t width,
                         uint32_t height);

}  // namespace zl::app_content
