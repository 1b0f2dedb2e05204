#include "services/static_site/style_reading.hpp"

#include <array>
#include <span>

#include "services/static_site/value_rules.hpp"

namespace zl::services::static_site {

namespace {

using protocol::PageAction;
using protocol::Style;

constexpr std::array<FieldRule<Style>, 18> k_style_fields = {{
    {"size", false, &optional_unsigned_rule<&Style::size>},
    {"weight", false, &optional_text_rule<&Style::weight>},
    {"color", false, &optional_text_rule<&Style::color>},
    {"background", false, &optional_text_rule<&Style::background>},
    {"border", false, &optional_text_rule<&Style::border>},
    {"radius", false, &optional_unsigned_rule<&Style::radius>},
    {"padding", false, &optional_unsigned_rule<&Style::padding>},
    {"align", false, &optional_text_rule<&Style::align>},
    {"width", false, &optional_unsigned_rule<&Style::width>},
    {"height", false, &optional_unsigned_rule<&Style::height>},
    {"flex", false, &optional_unsigned_rule<&Style::flex>},
    {"one_line", false, &optional_flag_rule<&Style::one_line>},
    {"pin", false, &optional_text_rule<&Style::pin>},
    {"justify", false, &optional_text_rule<&Style::justify>},
    {"mono", false, &optional_flag_rule<&Style::mono>},
    {"scroll_x", false, &optional_flag_rule<&Style::scroll_x>},
    {"italic", false, &optional_flag_rule<&Style::italic>},
    {"lang", false, &optional_text_rule<&Style::lang>},
}};
constexpr RecordRules<Style> k_style_rules{k_style_fields, "struct Style with 18 elements",
                                           "18 elements in sequence"};

// Every value a text; a later name would replace an earlier one.
Result<void> fields_rule(const Json& value, PageAction& out) {
  if (!value.is_object()) return std::unexpected(invalid_type(value, "a map"));
  out.fields.clear();
  for (const auto& [name, text] : value.get_ref<const Json::object_t&>())
    out.fields.insert_or_assign(name, ZL_TRY(read_text(text)));
  return {};
}

constexpr std::array<FieldRule<PageAction>, 3> k_action_fields = {{
    {"method", true, &text_rule<&PageAction::method>},
    {"url", true, &text_rule<&PageAction::url>},
    {"fields", false, &fields_rule},
}};
constexpr RecordRules<PageAction> k_action_rules{
    k_action_fields, "struct PageAction with 3 elements", "3 elements in sequence"};

}  // namespace

Result<Style> deserialize_style(const Json& value) {
  return read_record(value, k_style_rules, "struct Style");
}

Result<PageAction> deserialize_action(const Json& value) {
  return read_record(value, k_action_rules, "struct PageAction");
}

}  // namespace zl::services::static_site
