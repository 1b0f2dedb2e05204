#include "protocol/page_validate.hpp"

#include <algorithm>
#include <variant>

#include "protocol/protocol_errors.hpp"
#include "protocol/unicode_text.hpp"

namespace zl::protocol {

bool is_page_icon_name(std::string_view name) {
  return std::binary_search(page_icon_names.begin(), page_icon_names.end(), name);
}

bool is_page_colour(std::string_view text) {
  if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
  return std::all_of(text.begin() + 1, text.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  });
}

bool is_style_pin(std::string_view text) { return text == "top" || text == "bottom"; }

bool is_style_justify(std::string_view text) {
  return text == "start" || text == "center" || text == "end" || text == "space-between";
}

Result<void> validate_style(const Style& style) {
  for (const auto* colour : {&style.color, &style.background, &style.border}) {
    if (*colour && !is_page_colour(**colour))
      return std::unexpected(invalid_error("invalid page colour " + **colour));
  }
  if (style.radius && *style.radius > k_max_style_radius)
    return std::unexpected(
        invalid_error("style radius exceeds " + std::to_string(k_max_style_radius)));
  if (style.padding && *style.padding > k_max_style_padding)
    return std::unexpected(
        invalid_error("style padding exceeds " + std::to_string(k_max_style_padding)));
  if ((style.width && *style.width > k_max_style_extent) ||
      (style.height && *style.height > k_max_style_extent))
    return std::unexpected(invalid_error("style width or height exceeds 8192"));
  if (style.flex && *style.flex > k_max_style_flex)
    return std::unexpected(invalid_error("style flex exceeds 64"));
  if (style.size && (*style.size < k_min_style_size || *style.size > k_max_style_size))
    return std::unexpected(invalid_error("style size must be 6 through 96"));
  if (style.pin && !is_style_pin(*style.pin))
    return std::unexpected(invalid_error("style pin must be top or bottom"));
  if (style.justify && !is_style_justify(*style.justify))
    return std::unexpected(
        invalid_error("style justify must be start, center, end or space-between"));
  return {};
}

namespace {

Result<void> optional_style(const std::optional<Style>& style) {
  if (style) return validate_style(*style);
  return {};
}

// The checks of one element beyond its id; containers walk their children.
struct ElementCheck {
  std::set<std::string>& ids;
  uint32_t depth;

  Result<void> children(const std::vector<PageElement>& list) const {
    return validate_elements(list, ids, depth + 1);
  }

  Result<void> operator()(const element::Heading& e) const {
    if (e.level < 1 || e.level > 6)
      return std::unexpected(invalid_error("heading level must be 1 through 6"));
    return {};
  }
  Result<void> operator()(const element::Text&) const { return {}; }
  Result<void> operator()(const element::Input&) const { return {}; }
  Result<void> operator()(const element::Link& e) const { return optional_style(e.style); }
  Result<void> operator()(const element::Button& e) const { return optional_style(e.style); }
  Result<void> operator()(const element::Image& e) const { return optional_style(e.style); }
  Result<void> operator()(const element::Form& e) const { return children(e.children); }
  Result<void> operator()(const element::Group& e) const { return children(e.children); }
  Result<void> operator()(const element::Row& e) const {
    ZL_TRY(validate_style(e.style));
    if (e.gap > k_max_gap) return std::unexpected(invalid_error("row gap exceeds 128"));
    return children(e.children);
  }
  Result<void> operator()(const element::Grid& e) const {
    ZL_TRY(validate_style(e.style));
    if (e.gap > k_max_gap) return std::unexpected(invalid_error("grid gap exceeds 128"));
    if (e.columns < 1 || e.columns > k_max_grid_columns)
      return std::unexpected(invalid_error("grid columns must be 1 through 12"));
    return children(e.children);
  }
  Result<void> operator()(const element::Card& e) const {
    ZL_TRY(validate_style(e.style));
    return children(e.children);
  }
  Result<void> operator()(const element::Styled& e) const { return validate_style(e.style); }
  Result<void> operator()(const element::Thumbnail& e) const { return validate_style(e.style); }
  Result<void> operator()(const element::Badge& e) const { return validate_style(e.style); }
  Result<void> operator()(const element::Divider& e) const { return validate_style(e.style); }
  Result<void> operator()(const element::Icon& e) const {
    ZL_TRY(validate_style(e.style));
    if (!is_page_icon_name(e.name))
      return std::unexpected(invalid_error("unknown page icon " + e.name));
    if (is_unicode_blank(e.label))
      return std::unexpected(invalid_error("an icon needs a label to be its accessible name"));
    return {};
  }
  Result<void> operator()(const element::Spacer& e) const {
    if (e.height > k_max_spacer_height)
      return std::unexpected(invalid_error("spacer height exceeds 8192"));
    return {};
  }
};

}  // namespace

Result<void> validate_elements(const std::vector<PageElement>& elements, std::set<std::string>& ids,
                               uint32_t depth) {
  // Checked before the list is looked at, so even an empty list that is one
  // level too deep is refused.
  if (depth > k_max_page_depth)
    return std::unexpected(invalid_error("page nesting exceeds 64 levels"));
  const ElementCheck check{ids, depth};
  for (const PageElement& element : elements) {
    const std::string& id = element.id();
    if (id.empty() || !ids.insert(id).second)
      return std::unexpected(invalid_error("empty or duplicate page element id"));
    if (ids.size() > k_max_page_elements)
      return std::unexpected(invalid_error("page exceeds element budget"));
    ZL_TRY(std::visit(check, element.base()));
  }
  return {};
}

Result<void> validate_page(const Page& page) {
  if (page.version != 1) return std::unexpected(invalid_error("unsupported page version"));
  if (page.theme) {
    const PageTheme& theme = *page.theme;
    for (const auto* colour :
         {&theme.accent, &theme.background, &theme.surface, &theme.ink, &theme.muted}) {
      if (*colour && !is_page_colour(**colour))
        return std::unexpected(invalid_error("invalid theme colour " + **colour));
    }
    if (theme.content_width && *theme.content_width > k_max_theme_content_width)
      return std::unexpected(invalid_error("theme content width exceeds 8192"));
  }
  std::set<std::string> ids;
  return validate_elements(page.elements, ids, 0);
}

}  // namespace zl::protocol
