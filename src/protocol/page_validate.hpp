#pragma once
// The limits and vocabularies a page must keep before the browser shows it.

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.hpp"
#include "protocol/page.hpp"
#include "protocol/page_icons.hpp"

namespace zl::protocol {

inline constexpr uint32_t k_max_page_depth = 64;       // deepest children list
inline constexpr size_t k_max_page_elements = 100000;  // whole tree
inline constexpr uint32_t k_max_theme_content_width = 8192;
inline constexpr uint32_t k_max_gap = 128;  // row and grid
inline constexpr uint32_t k_max_grid_columns = 12;
inline constexpr uint32_t k_max_spacer_height = 8192;
inline constexpr uint32_t k_max_style_radius = 512;
inline constexpr uint32_t k_max_style_padding = 64;
inline constexpr uint32_t k_max_style_extent = 8192;  // width and height
inline constexpr uint32_t k_max_style_flex = 64;
inline constexpr uint16_t k_min_style_size = 6;
inline constexpr uint16_t k_max_style_size = 96;

// Nothing, or the first failure as code "invalid".
Result<void> validate_page(const Page& page);
// One list of elements at nesting `depth` (0 for the page's own list) and,
// recursively, their children; `ids` collects the ids of the whole page.
Result<void> validate_elements(const std::vector<PageElement>& elements, std::set<std::string>& ids,
                               uint32_t depth);
Result<void> validate_style(const Style& style);

bool is_style_pin(std::string_view text);
bool is_style_justify(std::string_view text);
// "#" and six or eight hexadecimal digits.
bool is_page_colour(std::string_view text);
bool is_page_icon_name(std::string_view name);

}  // namespace zl::protocol
