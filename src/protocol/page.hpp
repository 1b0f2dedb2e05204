#pragma once
// The page document every web service answers with and the browser shows:
// a title, an optional theme and language, and a tree of elements.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/codec_fwd.hpp"
#include "common/error.hpp"
#include "protocol/http.hpp"

namespace zl::protocol {

inline constexpr std::string_view k_page_content_type = "application/vnd.zephyrlattice.page+json";

// Page-wide colours ("#rrggbb" or "#rrggbbaa") and content column width.
struct PageTheme {
  std::optional<std::string> accent;
  std::optional<std::string> background;
  std::optional<std::string> surface;
  std::optional<std::string> ink;
  std::optional<std::string> muted;
  std::optional<uint32_t> content_width;
  bool operator==(const PageTheme&) const = default;
};
ZL_JSON_DECLARE(PageTheme);

// Presentation of one element; every field may be left unset.
struct Style {
  std::optional<uint16_t> size;
  std::optional<std::string> weight;
  std::optional<std::string> color;
  std::optional<std::string> background;
  std::optional<std::string> border;
  std::optional<uint32_t> radius;
  std::optional<uint32_t> padding;
  std::optional<std::string> align;
  std::optional<uint32_t> width;
  std::optional<uint32_t> height;
  std::optional<uint32_t> flex;
  std::optional<bool> one_line;
  std::optional<std::string> pin;      // "top" or "bottom"
  std::optional<std::string> justify;  // "start", "center", "end", "space-between"
  std::optional<bool> mono;
  std::optional<bool> scroll_x;
  std::optional<bool> italic;
  std::optional<std::string> lang;
  bool operator==(const Style&) const = default;

  // The same style with the weight replaced.
  [[nodiscard]] Style bold() const;
  [[nodiscard]] Style medium() const;
};
ZL_JSON_DECLARE(Style);

// What a click or a submission sends. A field value "$<id>" stands for the
// current value of the input element <id> on the page.
struct PageAction {
  std::string method;
  std::string url;
  std::map<std::string, std::string> fields;
  bool operator==(const PageAction&) const = default;
};
ZL_JSON_DECLARE(PageAction);

struct PageElement;

namespace element {

struct Heading {
  std::string id;
  std::string text;
  uint8_t level = 0;
  bool operator==(const Heading&) const = default;
};
struct Text {
  std::string id;
  std::string text;
  bool operator==(const Text&) const = default;
};
struct Link {
  std::string id;
  std::string text;
  std::string url;
  std::optional<Style> style;
  bool operator==(const Link&) const = default;
};
struct Button {
  std::string id;
  std::string text;
  PageAction action;
  std::optional<Style> style;
  bool operator==(const Button&) const = default;
};
struct Input {
  std::string id;
  std::string label;
  std::string value;
  std::string placeholder;
  bool operator==(const Input&) const = default;
};
struct Form {
  std::string id;
  PageAction action;
  std::vector<PageElement> children;
  bool operator==(const Form&) const;
};
struct Group {
  std::string id;
  std::vector<PageElement> children;
  bool operator==(const Group&) const;
};
struct Image {
  std::string id;
  std::string source;
  std::string alt;
  uint32_t width = 0;
  uint32_t height = 0;
  std::optional<Style> style;
  std::optional<PageAction> action;
  bool operator==(const Image&) const = default;
};
struct Row {
  std::string id;
  std::vector<PageElement> children;
  uint32_t gap = 0;
  std::string align;
  Style style;
  bool operator==(const Row&) const;
};
struct Grid {
  std::string id;
  uint32_t columns = 0;
  std::vector<PageElement> children;
  uint32_t gap = 0;
  Style style;
  bool operator==(const Grid&) const;
};
struct Card {
  std::string id;
  std::vector<PageElement> children;
  Style style;
  std::optional<PageAction> action;
  bool operator==(const Card&) const;
};
struct Styled {
  std::string id;
  std::string text;
  Style style;
  bool operator==(const Styled&) const = default;
};
struct Thumbnail {
  std::string id;
  std::string label;
  Style style;
  std::optional<PageAction> action;
  bool operator==(const Thumbnail&) const = default;
};
struct Badge {
  std::string id;
  std::string text;
  Style style;
  bool operator==(const Badge&) const = default;
};
struct Divider {
  std::string id;
  Style style;
  bool operator==(const Divider&) const = default;
};
struct Icon {
  std::string id;
  std::string name;
  std::string label;
  Style style;
  std::optional<PageAction> action;
  bool operator==(const Icon&) const = default;
};
struct Spacer {
  std::string id;
  uint32_t height = 0;
  bool operator==(const Spacer&) const = default;
};

ZL_JSON_DECLARE(Heading);
ZL_JSON_DECLARE(Text);
ZL_JSON_DECLARE(Link);
ZL_JSON_DECLARE(Button);
ZL_JSON_DECLARE(Input);
ZL_JSON_DECLARE(Form);
ZL_JSON_DECLARE(Group);
ZL_JSON_DECLARE(Image);
ZL_JSON_DECLARE(Row);
ZL_JSON_DECLARE(Grid);
ZL_JSON_DECLARE(Card);
ZL_JSON_DECLARE(Styled);
ZL_JSON_DECLARE(Thumbnail);
ZL_JSON_DECLARE(Badge);
ZL_JSON_DECLARE(Divider);
ZL_JSON_DECLARE(Icon);
ZL_JSON_DECLARE(Spacer);

}  // namespace element

// One element of the page tree; its JSON form is an object whose "kind"
// names the alternative ("heading" ... "spacer", in this order).
struct PageElement
    : std::variant<element::Heading, element::Text, element::Link, element::Button, element::Input,
                   element::Form, element::Group, element::Image, element::Row, element::Grid,
                   element::Card, element::Styled, element::Thumbnail, element::Badge,
                   element::Divider, element::Icon, element::Spacer> {
  using variant::variant;
  const variant& base() const { return *this; }
  variant& base_mut() { return *this; }
  bool operator==(const PageElement& other) const { return base() == other.base(); }

  const std::string& id() const;
  // The lower-case kind name written under "kind".
  std::string_view kind() const;
};
bool json_read(json::Reader& r, PageElement& out);
void json_write(json::Writer& w, const PageElement& v);
std::string_view json_expecting(const PageElement*);

// The kind names in alternative order.
inline constexpr std::string_view k_page_element_kinds[] = {
    "heading", "text", "link",   "button",    "input", "form",    "group", "image", "row",
    "grid",    "card", "styled", "thumbnail", "badge", "divider", "icon",  "spacer"};

struct Page {
  uint32_t version = 1;
  std::string title;
  std::vector<PageElement> elements;
  std::optional<PageTheme> theme;
  std::optional<std::string> lang;
  bool operator==(const Page&) const = default;

  // Status 200, the single header "content-type" of a page, the compact JSON
  // text as body.
  Result<HttpResponse> into_response() const;
  // Nothing, or the first broken rule as code "invalid".
  Result<void> validate() const;
};
ZL_JSON_DECLARE(Page);

// The compact JSON text of a page, keys in declaration order.
std::string write_page_text(const Page& page);
// A page document; a broken one fails with code "serialization" and the
// reader's message with its position.
Result<Page> read_page(std::string_view text);

}  // namespace zl::protocol
