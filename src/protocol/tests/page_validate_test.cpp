#include "protocol/page_validate.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace zl::protocol {
namespace {

Style with(std::function<void(Style&)> set) {
  Style s;
  set(s);
  return s;
}

Page page_of(std::vector<PageElement> elements) {
  Page p;
  p.title = "T";
  p.elements = std::move(elements);
  return p;
}

// The message validation gives, or "" when the page passes.
std::string verdict(const Page& page) {
  const auto r = page.validate();
  if (r) return "";
  EXPECT_EQ(r.error().code, ErrorCode::invalid);
  EXPECT_FALSE(r.error().reason);
  return r.error().message;
}

struct Case {
  const char* name;
  Page page;
  std::string message;  // "" passes
};

std::vector<Case> cases() {
  auto one = [](PageElement e) { return page_of({std::move(e)}); };
  auto styled = [&](std::function<void(Style&)> set) {
    return one(element::Styled{"s", "x", with(set)});
  };
  auto themed = [](std::function<void(PageTheme&)> set) {
    Page p = page_of({});
    p.theme.emplace();
    set(*p.theme);
    return p;
  };
  Page v2 = page_of({element::Heading{"h", "x", 0}});
  v2.version = 2;
  return {
      {"version 2 first", v2, "unsupported page version"},
      {"theme upper hex", themed([](PageTheme& t) { t.accent = "#ABCDEF"; }), ""},
      {"theme eight digits", themed([](PageTheme& t) { t.muted = "#abcdef80"; }), ""},
      {"theme six bytes", themed([](PageTheme& t) { t.ink = "#abcde"; }),
       "invalid theme colour #abcde"},
      {"theme no hash", themed([](PageTheme& t) { t.surface = "abcdef1"; }),
       "invalid theme colour abcdef1"},
      {"theme non-hex", themed([](PageTheme& t) { t.background = "#abcdeg"; }),
       "invalid theme colour #abcdeg"},
      {"theme colours in order", themed([](PageTheme& t) {
         t.accent = "#1";
         t.background = "#2";
       }),
       "invalid theme colour #1"},
      {"content width 8192", themed([](PageTheme& t) { t.content_width = 8192; }), ""},
      {"content width 8193", themed([](PageTheme& t) { t.content_width = 8193; }),
       "theme content width exceeds 8192"},
      {"blank id", one(element::Text{" ", "x"}), ""},
      {"empty id", one(element::Text{"", "x"}), "empty or duplicate page element id"},
      {"id on a descendant",
       one(element::Group{"g", {element::Group{"a", {element::Text{"g", ""}}}}}),
       "empty or duplicate page element id"},
      {"heading 1 and 6", page_of({element::Heading{"a", "", 1}, element::Heading{"b", "", 6}}),
       ""},
      {"heading 0", one(element::Heading{"h", "", 0}), "heading level must be 1 through 6"},
      {"heading 7", one(element::Heading{"h", "", 7}), "heading level must be 1 through 6"},
      {"row gap 128", one(element::Row{"r", {}, 128, "", {}}), ""},
      {"row gap 129", one(element::Row{"r", {}, 129, "", {}}), "row gap exceeds 128"},
      {"row style first", one(element::Row{"r", {}, 129, "", with([](Style& s) { s.flex = 65; })}),
       "style flex exceeds 64"},
      {"grid columns 1 and 12",
       page_of({element::Grid{"a", 1, {}, 0, {}}, element::Grid{"b", 12, {}, 0, {}}}), ""},
      {"grid columns 0", one(element::Grid{"g", 0, {}, 0, {}}),
       "grid columns must be 1 through 12"},
      {"grid columns 13", one(element::Grid{"g", 13, {}, 0, {}}),
       "grid columns must be 1 through 12"},
      {"grid gap before columns", one(element::Grid{"g", 0, {}, 129, {}}), "grid gap exceeds 128"},
      {"icon home", one(element::Icon{"i", "home", "Home", {}, std::nullopt}), ""},
      {"icon capital", one(element::Icon{"i", "Home", "Home", {}, std::nullopt}),
       "unknown page icon Home"},
      {"icon blank label", one(element::Icon{"i", "home", "  ", {}, std::nullopt}),
       "an icon needs a label to be its accessible name"},
      {"icon unicode blank label",
       one(element::Icon{"i", "home", "\u3000\u00a0", {}, std::nullopt}),
       "an icon needs a label to be its accessible name"},
      {"icon name before label", one(element::Icon{"i", "nope", "", {}, std::nullopt}),
       "unknown page icon nope"},
      {"spacer 8192", one(element::Spacer{"s", 8192}), ""},
      {"spacer 8193", one(element::Spacer{"s", 8193}), "spacer height exceeds 8192"},
      {"link without style", one(element::Link{"l", "", "", std::nullopt}), ""},
      {"link style checked",
       one(element::Link{"l", "", "", with([](Style& s) { s.color = "red"; })}),
       "invalid page colour red"},
      {"button style checked",
       one(element::Button{"b", "", {}, with([](Style& s) { s.border = "#12"; })}),
       "invalid page colour #12"},
      {"image style checked",
       one(element::Image{"m", "", "", 0, 0, with([](Style& s) { s.background = "#1"; }),
                          std::nullopt}),
       "invalid page colour #1"},
      {"card children checked",
       one(element::Card{"c", {element::Divider{"c", {}}}, {}, std::nullopt}),
       "empty or duplicate page element id"},
      {"form children checked", one(element::Form{"f", {}, {element::Spacer{"s", 9000}}}),
       "spacer height exceeds 8192"},
      {"thumbnail style",
       one(element::Thumbnail{"t", "", with([](Style& s) { s.size = 5; }), std::nullopt}),
       "style size must be 6 through 96"},
      {"badge style", one(element::Badge{"b", "", with([](Style& s) { s.pin = "Top"; })}),
       "style pin must be top or bottom"},
      {"divider style", one(element::Divider{"d", with([](Style& s) { s.justify = "around"; })}),
       "style justify must be start, center, end or space-between"},
      {"style colours", styled([](Style& s) { s.color = "#000"; }), "invalid page colour #000"},
      {"radius 512", styled([](Style& s) { s.radius = 512; }), ""},
      {"radius 513", styled([](Style& s) { s.radius = 513; }), "style radius exceeds 512"},
      {"padding 64", styled([](Style& s) { s.padding = 64; }), ""},
      {"padding 65", styled([](Style& s) { s.padding = 65; }), "style padding exceeds 64"},
      {"width 8193", styled([](Style& s) { s.width = 8193; }),
       "style width or height exceeds 8192"},
      {"height 8193", styled([](Style& s) { s.height = 8193; }),
       "style width or height exceeds 8192"},
      {"flex 64", styled([](Style& s) { s.flex = 64; }), ""},
      {"flex 65", styled([](Style& s) { s.flex = 65; }), "style flex exceeds 64"},
      {"size 6 and 96",
       page_of({element::Styled{"a", "", with([](Style& s) { s.size = 6; })},
                element::Styled{"b", "", with([](Style& s) { s.size = 96; })}}),
       ""},
      {"size 5", styled([](Style& s) { s.size = 5; }), "style size must be 6 through 96"},
      {"size 97", styled([](Style& s) { s.size = 97; }), "style size must be 6 through 96"},
      {"pin bottom", styled([](Style& s) { s.pin = "bottom"; }), ""},
      {"justify four",
       page_of({element::Styled{"a", "", with([](Style& s) { s.justify = "start"; })},
                element::Styled{"b", "", with([](Style& s) { s.justify = "center"; })},
                element::Styled{"c", "", with([](Style& s) { s.justify = "end"; })},
                element::Styled{"d", "", with([](Style& s) { s.justify = "space-between"; })}}),
       ""},
      {"style order: colour before radius", styled([](Style& s) {
         s.radius = 999;
         s.border = "x";
       }),
       "invalid page colour x"},
  };
}

TEST(PageValidate, Limits) {
  for (const Case& c : cases()) EXPECT_EQ(verdict(c.page), c.message) << c.name;
}

// `levels` nested groups below the top-level list; the innermost has an empty
// children list at that depth.
Page nested(int levels) {
  PageElement inner = element::Group{"g" + std::to_string(levels), {}};
  for (int i = levels - 1; i >= 1; --i)
    inner = element::Group{"g" + std::to_string(i), {std::move(inner)}};
  return page_of({std::move(inner)});
}

TEST(PageValidate, NestingDepth) {
  EXPECT_EQ(verdict(nested(64)), "");
  EXPECT_EQ(verdict(nested(65)), "page nesting exceeds 64 levels");
  std::set<std::string> ids;
  EXPECT_TRUE(validate_elements({}, ids, 64));
  EXPECT_FALSE(validate_elements({}, ids, 65));
}

TEST(PageValidate, ElementBudgetCountsTheWholeTree) {
  std::vector<PageElement> children;
  for (int i = 0; i < 99999; ++i) children.push_back(element::Text{"t" + std::to_string(i), ""});
  Page page = page_of({element::Group{"g", std::move(children)}});  // 100000 elements
  EXPECT_EQ(verdict(page), "");
  page.elements.push_back(element::Heading{"extra", "", 0});  // fails on the budget first
  EXPECT_EQ(verdict(page), "page exceeds element budget");
}

TEST(PageValidate, IconNamesAreSortedAndExact) {
  EXPECT_TRUE(std::is_sorted(page_icon_names.begin(), page_icon_names.end()));
  EXPECT_EQ(std::adjacent_find(page_icon_names.begin(), page_icon_names.end()),
            page_icon_names.end());
  for (const std::string_view name : page_icon_names) EXPECT_TRUE(is_page_icon_name(name)) << name;
  for (const char* name : {"", "HOME", "home ", "zoom", "accessibilit", "zzz"})
    EXPECT_FALSE(is_page_icon_name(name)) << name;
}

TEST(PageValidate, Vocabularies) {
  EXPECT_TRUE(is_style_pin("top"));
  EXPECT_FALSE(is_style_pin("Top"));
  EXPECT_FALSE(is_style_justify("space-around"));
  for (const char* c : {"#000000", "#FFFFFF", "#aBcDeF00"}) EXPECT_TRUE(is_page_colour(c)) << c;
  for (const char* c : {"", "#", "#fff", "#0000000", "#00000000a", "000000x", "#00000g", "red"})
    EXPECT_FALSE(is_page_colour(c)) << c;
}

}  // namespace
}  // namespace zl::protocol
