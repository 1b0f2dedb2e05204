#pragma once
// Shared constructors of common page elements, and the page and picture
// answers of a service. Nothing here validates; the browser does.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "common/error.hpp"
#include "protocol/http.hpp"
#include "protocol/page.hpp"

namespace zl::services::common {

inline constexpr std::string_view k_rgba_content_type = "application/vnd.zephyrlattice.rgba+json";

protocol::PageElement styled_text_element(std::string_view id, std::string_view text,
                                          protocol::Style style);
protocol::PageElement row_element(std::string_view id, uint32_t gap, std::string_view align,
                                  std::vector<protocol::PageElement> children);
protocol::PageElement styled_row_element(std::string_view id, uint32_t gap, std::string_view align,
                                         protocol::Style style,
                                         std::vector<protocol::PageElement> children);
protocol::PageElement grid_element(std::string_view id, uint32_t columns, uint32_t gap,
                                   std::vector<protocol::PageElement> children);
// A vertical stack: a grid of one column.
protocol::PageElement stack_element(std::string_view id, uint32_t gap, protocol::Style style,
                                    std::vector<protocol::PageElement> children);
protocol::PageElement card_element(std::string_view id, protocol::Style style,
                                   std::vector<protocol::PageElement> children);
protocol::PageElement action_card_element(std::string_view id, protocol::Style style,
                                          protocol::PageAction action,
                                          std::vector<protocol::PageElement> children);
protocol::PageElement divider_element(std::string_view id);
protocol::PageElement spacer_element(std::string_view id, uint32_t height);
protocol::PageElement icon_element(std::string_view id, std::string_view name,
                                   std::string_view label, protocol::Style style);
protocol::PageElement icon_action_element(std::string_view id, std::string_view name,
                                          std::string_view label, protocol::Style style,
                                          protocol::PageAction action);

// A version 1 page with the theme and no language, as a page answer.
Result<protocol::HttpResponse> page_response(std::string_view title, protocol::PageTheme theme,
                                             std::vector<protocol::PageElement> elements);
// The same without a theme.
Result<protocol::HttpResponse> page_response_plain(std::string_view title,
                                                   std::vector<protocol::PageElement> elements);
// {"width":W,"height":H,"rgba":[...]} with the picture content type; the byte
// count is the caller's business.
Result<protocol::HttpResponse> rgba_response(uint32_t width, uint32_t height,
                                             std::span<const uint8_t> rgba);

}  // namespace zl::services::common
