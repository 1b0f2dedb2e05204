#include "services/common/elements.hpp"

#include <string>
#include <utility>

#include "common/json_writer.hpp"

namespace zl::services::common {

using namespace zl::protocol;

PageElement styled_text_element(std::string_view id, std::string_view text, Style style) {
  return element::Styled{std::string(id), std::string(text), std::move(style)};
}

PageElement row_element(std::string_view id, uint32_t gap, std::string_view align,
                        std::vector<PageElement> children) {
  return styled_row_element(id, gap, align, Style{}, std::move(children));
}

PageElement styled_row_element(std::string_view id, uint32_t gap, std::string_view align,
                               Style style, std::vector<PageElement> children) {
  return element::Row{std::string(id), std::move(children), gap, std::string(align),
                      std::move(style)};
}

PageElement grid_element(std::string_view id, uint32_t columns, uint32_t gap,
                         std::vector<PageElement> children) {
  return element::Grid{std::string(id), columns, std::move(children), gap, Style{}};
}

PageElement stack_element(std::string_view id, uint32_t gap, Style style,
                          std::vector<PageElement> children) {
  return element::Grid{std::string(id), 1, std::move(children), gap, std::move(style)};
}

PageElement card_element(std::string_view id, Style style, std::vector<PageElement> children) {
  return element::Card{std::string(id), std::move(children), std::move(style), std::nullopt};
}

PageElement action_card_element(std::string_view id, Style style, PageAction action,
                                std::vector<PageElement> children) {
  return element::Card{std::string(id), std::move(children), std::move(style), std::move(action)};
}

PageElement divider_element(std::string_view id) {
  return element::Divider{std::string(id), Style{}};
}

PageElement spacer_element(std::string_view id, uint32_t height) {
  return element::Spacer{std::string(id), height};
}

PageElement icon_element(std::string_view id, std::string_view name, std::string_view label,
                         Style style) {
  return element::Icon{std::string(id), std::string(name), std::string(label), std::move(style),
                       std::nullopt};
}

PageElement icon_action_element(std::string_view id, std::string_view name, std::string_view label,
                                Style style, PageAction action) {
  return element::Icon{std::string(id), std::string(name), std::string(label), std::move(style),
                       std::move(action)};
}

Result<HttpResponse> page_response(std::string_view title, PageTheme theme,
                                   std::vector<PageElement> elements) {
  Page page;
  page.title = std::string(title);
  page.elements = std::move(elements);
  page.theme = std::move(theme);
  return page.into_response();
}

Result<HttpResponse> page_response_plain(std::string_view title,
                                         std::vector<PageElement> elements) {
  Page page;
  page.title = std::string(title);
  page.elements = std::move(elements);
  return page.into_response();
}

Result<HttpResponse> rgba_response(uint32_t width, uint32_t height, std::span<const uint8_t> rgba) {
  json::Writer w;
  w.begin_object();
  w.key("width");
  w.u64(width);
  w.key("height");
  w.u64(height);
  w.key("rgba");
  w.bytes(rgba);
  w.end_object();
  const std::string text = w.take();
  HttpResponse response;
  response.status = 200;
  response.headers.emplace("content-type", std::string(k_rgba_content_type));
  response.body.assign(text.begin(), text.end());
  return response;
}

}  // namespace zl::services::common
