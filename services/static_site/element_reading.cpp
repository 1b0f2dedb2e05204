#include "services/static_site/element_reading.hpp"

#include <array>
#include <cstddef>
#include <cstdint>

#include "common/json_reader.hpp"
#include "services/static_site/element_kinds.hpp"

namespace zl::services::static_site {

namespace {

using namespace protocol::element;
using protocol::PageElement;

constexpr std::array<FieldRule<Form>, 3> k_form_fields = {{
    {"id", true, &text_rule<&Form::id>},
    {"action", true, &action_rule<&Form::action>},
    {"children", true, &children_rule<&Form::children>},
}};
constexpr RecordRules<Form> k_form{
    k_form_fields, "struct variant PageElement::Form with 3 elements", "3 elements in sequence"};

constexpr std::array<FieldRule<Group>, 2> k_group_fields = {{
    {"id", true, &text_rule<&Group::id>},
    {"children", true, &children_rule<&Group::children>},
}};
constexpr RecordRules<Group> k_group{
    k_group_fields, "struct variant PageElement::Group with 2 elements", "2 elements in sequence"};

constexpr std::array<FieldRule<Image>, 7> k_image_fields = {{
    {"id", true, &text_rule<&Image::id>},
    {"source", true, &text_rule<&Image::source>},
    {"alt", true, &text_rule<&Image::alt>},
    {"width", true, &unsigned_rule<&Image::width>},
    {"height", true, &unsigned_rule<&Image::height>},
    {"style", false, &optional_style_rule<&Image::style>},
    {"action", false, &optional_action_rule<&Image::action>},
}};
constexpr RecordRules<Image> k_image{
    k_image_fields, "struct variant PageElement::Image with 7 elements", "7 elements in sequence"};

constexpr std::array<FieldRule<Row>, 5> k_row_fields = {{
    {"id", true, &text_rule<&Row::id>},
    {"children", true, &children_rule<&Row::children>},
    {"gap", false, &unsigned_rule<&Row::gap>},
    {"align", false, &text_rule<&Row::align>},
    {"style", false, &style_rule<&Row::style>},
}};
constexpr RecordRules<Row> k_row{k_row_fields, "struct variant PageElement::Row with 5 elements",
                                 "5 elements in sequence"};

constexpr std::array<FieldRule<Grid>, 5> k_grid_fields = {{
    {"id", true, &text_rule<&Grid::id>},
    {"columns", true, &unsigned_rule<&Grid::columns>},
    {"children", true, &children_rule<&Grid::children>},
    {"gap", false, &unsigned_rule<&Grid::gap>},
    {"style", false, &style_rule<&Grid::style>},
}};
constexpr RecordRules<Grid> k_grid{
    k_grid_fields, "struct variant PageElement::Grid with 5 elements", "5 elements in sequence"};

constexpr std::array<FieldRule<Card>, 4> k_card_fields = {{
    {"id", true, &text_rule<&Card::id>},
    {"children", true, &children_rule<&Card::children>},
    {"style", false, &style_rule<&Card::style>},
    {"action", false, &optional_action_rule<&Card::action>},
}};
constexpr RecordRules<Card> k_card{
    k_card_fields, "struct variant PageElement::Card with 4 elements", "4 elements in sequence"};

constexpr std::array<FieldRule<Thumbnail>, 4> k_thumbnail_fields = {{
    {"id", true, &text_rule<&Thumbnail::id>},
    {"label", true, &text_rule<&Thumbnail::label>},
    {"style", false, &style_rule<&Thumbnail::style>},
    {"action", false, &optional_action_rule<&Thumbnail::action>},
}};
constexpr RecordRules<Thumbnail> k_thumbnail{
    k_thumbnail_fields, "struct variant PageElement::Thumbnail with 4 elements",
    "4 elements in sequence"};

constexpr std::array<FieldRule<Divider>, 2> k_divider_fields = {{
    {"id", true, &text_rule<&Divider::id>},
    {"style", false, &style_rule<&Divider::style>},
}};
constexpr RecordRules<Divider> k_divider{k_divider_fields,
                                         "struct variant PageElement::Divider with 2 elements",
                                         "2 elements in sequence"};

constexpr std::array<FieldRule<Icon>, 5> k_icon_fields = {{
    {"id", true, &text_rule<&Icon::id>},
    {"name", true, &text_rule<&Icon::name>},
    {"label", true, &text_rule<&Icon::label>},
    {"style", false, &style_rule<&Icon::style>},
    {"action", false, &optional_action_rule<&Icon::action>},
}};
constexpr RecordRules<Icon> k_icon{
    k_icon_fields, "struct variant PageElement::Icon with 5 elements", "5 elements in sequence"};

constexpr std::array<FieldRule<Spacer>, 2> k_spacer_fields = {{
    {"id", true, &text_rule<&Spacer::id>},
    {"height", false, &unsigned_rule<&Spacer::height>},
}};
constexpr RecordRules<Spacer> k_spacer{k_spacer_fields,
                                       "struct variant PageElement::Spacer with 2 elements",
                                       "2 elements in sequence"};

// In the order of the kind table, so a kind's index selects its reader.
constexpr std::array<KindReader, 17> k_kind_readers = {
    &read_heading,
    &read_text_element,
    &read_link,
    &read_button,
    &read_input,
    [](const ElementRest& rest) { return read_kind(rest, k_form); },
    [](const ElementRest& rest) { return read_kind(rest, k_group); },
    [](const ElementRest& rest) { return read_kind(rest, k_image); },
    [](const ElementRest& rest) { return read_kind(rest, k_row); },
    [](const ElementRest& rest) { return read_kind(rest, k_grid); },
    [](const ElementRest& rest) { return read_kind(rest, k_card); },
    &read_styled,
    [](const ElementRest& rest) { return read_kind(rest, k_thumbnail); },
    &read_badge,
    [](const ElementRest& rest) { return read_kind(rest, k_divider); },
    [](const ElementRest& rest) { return read_kind(rest, k_icon); },
    [](const ElementRest& rest) { return read_kind(rest, k_spacer); },
};
static_assert(std::size(protocol::k_page_element_kinds) == k_kind_readers.size());

// Where an element list sits decides how its kinds may be written.
enum class KindForm : uint8_t { name_only, name_or_index };

Result<size_t> kind_index(const Json& kind, KindForm form) {
  if (kind.is_string()) {
    const std::string& name = kind.get_ref<const std::string&>();
    for (size_t i = 0; i < k_kind_readers.size(); ++i) {
      if (protocol::k_page_element_kinds[i] == name) return i;
    }
    return std::unexpected(read_error(json::unknown_variant_message(
        name, {"heading", "text", "link", "button", "input", "form", "group", "image", "row",
               "grid", "card", "styled", "thumbnail", "badge", "divider", "icon", "spacer"})));
  }
  const bool unsigned_integer =
      kind.is_number_unsigned() || (kind.is_number_integer() && kind.get<int64_t>() >= 0);
  if (form == KindForm::name_or_index && unsigned_integer) {
    const uint64_t index = kind.get<uint64_t>();
    if (index < k_kind_readers.size()) return static_cast<size_t>(index);
    return std::unexpected(read_error("invalid value: " + describe_found(kind) +
                                      ", expected variant index 0 <= i < 17"));
  }
  return std::unexpected(invalid_type(kind, "variant identifier"));
}

Result<PageElement> read_element(const Json& value, KindForm form) {
  if (value.is_object()) {
    const auto kind = value.find("kind");
    if (kind == value.end()) return std::unexpected(missing_field("kind"));
    const size_t index = ZL_TRY(kind_index(*kind, form));
    return k_kind_readers[index](ElementRest{&value, {}});
  }
  if (value.is_array()) {
    const auto& items = value.get_ref<const Json::array_t&>();
    if (items.empty()) return std::unexpected(missing_field("kind"));
    const size_t index = ZL_TRY(kind_index(items.front(), form));
    return k_kind_readers[index](ElementRest{nullptr, std::span<const Json>(items).subspan(1)});
  }
  return std::unexpected(invalid_type(value, "internally tagged enum PageElement"));
}

Result<std::vector<PageElement>> read_list(std::span<const Json> items, KindForm form) {
  std::vector<PageElement> out;
  out.reserve(items.size());
  for (const Json& item : items) out.push_back(ZL_TRY(read_element(item, form)));
  return out;
}

}  // namespace

Result<std::vector<PageElement>> deserialize_elements(const Json& value) {
  if (!value.is_array()) return std::unexpected(invalid_type(value, "a sequence"));
  return read_list(value.get_ref<const Json::array_t&>(), KindForm::name_only);
}

Result<std::vector<PageElement>> deserialize_children(std::span<const Json> items) {
  return read_list(items, KindForm::name_or_index);
}

}  // namespace zl::services::static_site
