// Readers of the kinds that carry text: heading, text, link, button, input,
// styled and badge.

#include <array>

#include "services/static_site/element_kinds.hpp"

namespace zl::services::static_site {

namespace {

using namespace protocol::element;

constexpr std::array<FieldRule<Heading>, 3> k_heading_fields = {{
    {"id", true, &text_rule<&Heading::id>},
    {"text", true, &text_rule<&Heading::text>},
    {"level", true, &unsigned_rule<&Heading::level>},
}};
constexpr RecordRules<Heading> k_heading{k_heading_fields,
                                         "struct variant PageElement::Heading with 3 elements",
                                         "3 elements in sequence"};

constexpr std::array<FieldRule<Text>, 2> k_text_fields = {{
    {"id", true, &text_rule<&Text::id>},
    {"text", true, &text_rule<&Text::text>},
}};
constexpr RecordRules<Text> k_text{
    k_text_fields, "struct variant PageElement::Text with 2 elements", "2 elements in sequence"};

constexpr std::array<FieldRule<Link>, 4> k_link_fields = {{
    {"id", true, &text_rule<&Link::id>},
    {"text", true, &text_rule<&Link::text>},
    {"url", true, &text_rule<&Link::url>},
    {"style", false, &optional_style_rule<&Link::style>},
}};
constexpr RecordRules<Link> k_link{
    k_link_fields, "struct variant PageElement::Link with 4 elements", "4 elements in sequence"};

constexpr std::array<FieldRule<Button>, 4> k_button_fields = {{
    {"id", true, &text_rule<&Button::id>},
    {"text", true, &text_rule<&Button::text>},
    {"action", true, &action_rule<&Button::action>},
    {"style", false, &optional_style_rule<&Button::style>},
}};
constexpr RecordRules<Button> k_button{k_button_fields,
                                       "struct variant PageElement::Button with 4 elements",
                                       "4 elements in sequence"};

constexpr std::array<FieldRule<Input>, 4> k_input_fields = {{
    {"id", true, &text_rule<&Input::id>},
    {"label", true, &text_rule<&Input::label>},
    {"value", true, &text_rule<&Input::value>},
    {"placeholder", false, &text_rule<&Input::placeholder>},
}};
constexpr RecordRules<Input> k_input{
    k_input_fields, "struct variant PageElement::Input with 4 elements", "4 elements in sequence"};

constexpr std::array<FieldRule<Styled>, 3> k_styled_fields = {{
    {"id", true, &text_rule<&Styled::id>},
    {"text", true, &text_rule<&Styled::text>},
    {"style", false, &style_rule<&Styled::style>},
}};
constexpr RecordRules<Styled> k_styled{k_styled_fields,
                                       "struct variant PageElement::Styled with 3 elements",
                                       "3 elements in sequence"};

constexpr std::array<FieldRule<Badge>, 3> k_badge_fields = {{
    {"id", true, &text_rule<&Badge::id>},
    {"text", true, &text_rule<&Badge::text>},
    {"style", false, &style_rule<&Badge::style>},
}};
constexpr RecordRules<Badge> k_badge{
    k_badge_fields, "struct variant PageElement::Badge with 3 elements", "3 elements in sequence"};

}  // namespace

Result<protocol::PageElement> read_heading(const ElementRest& rest) {
  return read_kind(rest, k_heading);
}
Result<protocol::PageElement> read_text_element(const ElementRest& rest) {
  return read_kind(rest, k_text);
}
Result<protocol::PageElement> read_link(const ElementRest& rest) { return read_kind(rest, k_link); }
Result<protocol::PageElement> read_button(const ElementRest& rest) {
  return read_kind(rest, k_button);
}
Result<protocol::PageElement> read_input(const ElementRest& rest) {
  return read_kind(rest, k_input);
}
Result<protocol::PageElement> read_styled(const ElementRest& rest) {
  return read_kind(rest, k_styled);
}
Result<protocol::PageElement> read_badge(const ElementRest& rest) {
  return read_kind(rest, k_badge);
}

}  // namespace zl::services::static_site
