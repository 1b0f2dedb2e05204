#include <gtest/gtest.h>

#include "protocol/page_validate.hpp"
#include "services/common/elements.hpp"
#include "services/common/page_builders.hpp"

namespace zl::services::common {

using namespace zl::protocol;
namespace {

std::string body_text(const HttpResponse& r) { return std::string(r.body.begin(), r.body.end()); }

std::string element_text(const PageElement& e) {
  Page p;
  p.elements = {e};
  const std::string text = write_page_text(p);
  const std::string head = R"({"version":1,"title":"","elements":[)";
  return text.substr(head.size(), text.size() - head.size() - 2);
}

TEST(Elements, ShapesAndJson) {
  Style red;
  red.color = "#ff0000";
  const PageAction open{"GET", "/o", {}};
  const std::pair<PageElement, const char*> cases[] = {
      {styled_text_element("s", "hi", red),
       R"({"kind":"styled","id":"s","text":"hi","style":{"color":"#ff0000"}})"},
      {row_element("r", 4, "center", {divider_element("d")}),
       R"({"kind":"row","id":"r","children":[{"kind":"divider","id":"d","style":{}}],"gap":4,"align":"center","style":{}})"},
      {grid_element("g", 3, 8, {}),
       R"({"kind":"grid","id":"g","columns":3,"children":[],"gap":8,"style":{}})"},
      {stack_element("st", 2, red, {spacer_element("sp", 5)}),
       R"({"kind":"grid","id":"st","columns":1,"children":[{"kind":"spacer","id":"sp","height":5}],"gap":2,"style":{"color":"#ff0000"}})"},
      {card_element("c", {}, {}), R"({"kind":"card","id":"c","children":[],"style":{}})"},
      {action_card_element("c", {}, open, {}),
       R"({"kind":"card","id":"c","children":[],"style":{},"action":{"method":"GET","url":"/o","fields":{}}})"},
      {icon_element("i", "home", "Home", {}),
       R"({"kind":"icon","id":"i","name":"home","label":"Home","style":{}})"},
      {icon_action_element("i", "home", "Home", {}, open),
       R"({"kind":"icon","id":"i","name":"home","label":"Home","style":{},"action":{"method":"GET","url":"/o","fields":{}}})"},
  };
  for (const auto& [element, json] : cases) EXPECT_EQ(element_text(element), json);
}

TEST(Elements, PageAndPictureAnswers) {
  const auto themed = page_response("T", PageTheme{}, {});
  ASSERT_TRUE(themed);
  EXPECT_EQ(body_text(*themed), R"({"version":1,"title":"T","elements":[],"theme":{}})");
  const auto plain = page_response_plain("T", {divider_element("d")});
  ASSERT_TRUE(plain);
  EXPECT_EQ(body_text(*plain),
            R"({"version":1,"title":"T","elements":[{"kind":"divider","id":"d","style":{}}]})");
  EXPECT_EQ(plain->headers.at("content-type"), "application/vnd.zephyrlattice.page+json");

  const uint8_t red[] = {255, 0, 0, 255};
  const auto picture = rgba_response(1, 1, red);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->status, 200);
  EXPECT_EQ(picture->headers, (std::map<std::string, std::string>{
                                  {"content-type", "application/vnd.zephyrlattice.rgba+json"}}));
  EXPECT_EQ(body_text(*picture), R"({"width":1,"height":1,"rgba":[255,0,0,255]})");
  EXPECT_EQ(body_text(*rgba_response(0, 0, {})), R"({"width":0,"height":0,"rgba":[]})");
}

TEST(PostForm, InputsThenSubmitWithSharedAction) {
  const PageElement form =
      post_form_element("event", "/events", {{"title", "Title", ""}, {"start", "Start", "0"}});
  EXPECT_EQ(
      element_text(form),
      R"({"kind":"form","id":"event","action":{"method":"POST","url":"/events","fields":{"start":"$event-start","title":"$event-title"}},)"
      R"("children":[{"kind":"input","id":"event-title","label":"Title","value":"","placeholder":""},)"
      R"({"kind":"input","id":"event-start","label":"Start","value":"0","placeholder":""},)"
      R"({"kind":"button","id":"event-submit","text":"Submit","action":{"method":"POST","url":"/events","fields":{"start":"$event-start","title":"$event-title"}}}]})");
  const PageElement bare = post_form_element("f", "/u", {});
  const auto& empty = std::get<element::Form>(bare);
  EXPECT_TRUE(empty.action.fields.empty());
  ASSERT_EQ(empty.children.size(), 1u);
  EXPECT_EQ(empty.children[0].id(), "f-submit");
}

TEST(LinkedText, WebAddressesByWordNumber) {
  const auto links = linked_text_elements(
      "m",
      "see the https://a.test/x, or (ftp://f.test) and http://b.test/y). mailto:a@b "
      "http://\u00a0 https://c.test/]];");
  ASSERT_EQ(links.size(), 3u);
  EXPECT_EQ(links[0], PageElement(element::Link{"m-link-2", "https://a.test/x", "https://a.test/x",
                                                std::nullopt}));
  EXPECT_EQ(links[1].id(), "m-link-6");
  EXPECT_EQ(std::get<element::Link>(links[1]).text, "http://b.test/y");
  EXPECT_EQ(std::get<element::Link>(links[2]).url, "https://c.test/");
  EXPECT_EQ(links[2].id(), "m-link-9");
  EXPECT_TRUE(linked_text_elements("m", "").empty());
}

TEST(Avatar, InitialsColourAndSizes) {
  struct Case {
    const char* name;
    const char* initials;
  };
  for (const Case& c : {Case{"ada lovelace", "AL"}, Case{"jean-paul", "JP"}, Case{"a b c", "AB"},
                        Case{"x.y_z", "XY"}, Case{"  ", ""}, Case{"", ""},
                        Case{"\xc3\x9f"
                             "a",
                             "SS"},
                        Case{"\xc3\xa9mile zola", "\xc3\x89Z"}}) {
    const PageElement tile = avatar_element("a", c.name, 40);
    EXPECT_EQ(std::get<element::Thumbnail>(tile).label, c.initials) << c.name;
  }
  const PageElement nameless = avatar_element("a", "", 40);
  const auto& empty = std::get<element::Thumbnail>(nameless);
  EXPECT_EQ(empty.style.background, "#b8536b");
  EXPECT_EQ(empty.style.color, "#ffffff");
  EXPECT_FALSE(empty.action);
  // FNV-1a of "a" is 0xaf63dc4c8601ec8c: index 4.
  const PageElement a = avatar_element("a", "a", 40);
  EXPECT_EQ(std::get<element::Thumbnail>(a).style.background, "#2e86ab");

  const std::pair<uint32_t, uint16_t> sizes[] = {{40, 16}, {17, 6}, {18, 7}, {300, 96}, {0, 6}};
  for (const auto& [size, font] : sizes) {
    const PageElement element = avatar_element("a", "x", size);
    const auto& tile = std::get<element::Thumbnail>(element);
    EXPECT_EQ(tile.style.size, font) << size;
    EXPECT_EQ(tile.style.width, size);
    EXPECT_EQ(tile.style.height, size);
  }
  const PageElement odd = avatar_element("a", "x", 41);
  EXPECT_EQ(std::get<element::Thumbnail>(odd).style.radius, 20u);
}

TEST(CenteredRow, AppendsTheFiller) {
  const PageElement row = centered_row_element("bar", 6, {divider_element("d")});
  EXPECT_EQ(
      element_text(row),
      R"({"kind":"row","id":"bar","children":[{"kind":"divider","id":"d","style":{}},)"
      R"({"kind":"styled","id":"bar-rest","text":"","style":{"flex":64}}],"gap":6,"align":"center","style":{}})");
}

TEST(BrandHeader, ThemeColoursOrDefaults) {
  const auto plain = brand_header("Bank", "Money", PageTheme{});
  ASSERT_TRUE(plain);
  EXPECT_EQ(
      body_text(*plain),
      R"({"version":1,"title":"Bank","elements":[{"kind":"spacer","id":"brand-lead","height":48},)"
      R"({"kind":"styled","id":"brand","text":"Bank","style":{"size":40,"weight":"bold","color":"#1a73e8","align":"center"}},)"
      R"({"kind":"styled","id":"tagline","text":"Money","style":{"size":16,"color":"#5f6368","align":"center"}}],"theme":{}})");
  const auto page = read_page(body_text(*plain));
  ASSERT_TRUE(page);
  EXPECT_TRUE(page->validate());

  const auto themed = brand_header(
      "B", "t", PageTheme{"", std::nullopt, std::nullopt, std::nullopt, "#000000", std::nullopt});
  ASSERT_TRUE(themed);
  const auto read = read_page(body_text(*themed));
  ASSERT_TRUE(read);
  EXPECT_EQ(std::get<element::Styled>(read->elements[1]).style.color, "");
  EXPECT_EQ(std::get<element::Styled>(read->elements[2]).style.color, "#000000");
}

}  // namespace
}  // namespace zl::services::common
