#include "services/static_site/stored_page.hpp"

#include <array>

#include "services/static_site/element_reading.hpp"
#include "services/static_site/value_rules.hpp"

namespace zl::services::static_site {

namespace {

using protocol::Page;
using protocol::PageTheme;

constexpr std::array<FieldRule<PageTheme>, 6> k_theme_fields = {{
    {"accent", false, &optional_text_rule<&PageTheme::accent>},
    {"background", false, &optional_text_rule<&PageTheme::background>},
    {"surface", false, &optional_text_rule<&PageTheme::surface>},
    {"ink", false, &optional_text_rule<&PageTheme::ink>},
    {"muted", false, &optional_text_rule<&PageTheme::muted>},
    {"content_width", false, &optional_unsigned_rule<&PageTheme::content_width>},
}};
constexpr RecordRules<PageTheme> k_theme_rules{k_theme_fields, "struct PageTheme with 6 elements",
                                               "fewer elements in array"};

Result<void> elements_rule(const Json& value, Page& out) {
  out.elements = ZL_TRY(deserialize_elements(value));
  return {};
}

Result<void> theme_rule(const Json& value, Page& out) {
  out.theme = ZL_TRY(deserialize_theme(value));
  return {};
}

constexpr std::array<FieldRule<Page>, 5> k_page_fields = {{
    {"version", false, &unsigned_rule<&Page::version>},
    {"title", true, &text_rule<&Page::title>},
    {"elements", false, &elements_rule},
    {"theme", false, &theme_rule},
    {"lang", false, &optional_text_rule<&Page::lang>},
}};
constexpr RecordRules<Page> k_page_rules{k_page_fields, "struct Page with 5 elements",
                                         "fewer elements in array"};

}  // namespace

Result<Page> deserialize_page(const Json& value) {
  return read_record(value, k_page_rules, "struct Page");
}

Result<std::optional<PageTheme>> deserialize_theme(const Json& value) {
  if (value.is_null()) return std::nullopt;
  return ZL_TRY(read_record(value, k_theme_rules, "struct PageTheme"));
}

}  // namespace zl::services::static_site
