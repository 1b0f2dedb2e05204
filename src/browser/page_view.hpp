#pragma once
// Pages laid out as scenes, and the zoom they are shown at.

#include <cstdint>
#include <map>
#include <string>

#include "browser/browser_state.hpp"
#include "common/json_fwd.hpp"
#include "scene/scene.hpp"

namespace zl::browser {

// The page record laid out as a scene of the given size (each side at least 1).
scene::Scene layout_page(const Json& page, const std::map<std::string, RgbaImage>& images,
                         uint32_t width, uint32_t height);

// The active tab's current page laid out at the size divided by the zoom and
// scaled back; an empty scene of that size without a current page.
scene::Scene tab_scene(const BrowserState& browser, uint32_t width, uint32_t height);

// The zoom stored for the host of the active tab's current page; 100 when none.
uint16_t zoom_percent(const BrowserState& browser);

// The host part of a URL ("" when it has none).
std::string url_host(std::string_view url);

}  // namespace zl::browser
