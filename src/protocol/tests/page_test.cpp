#include "protocol/page.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/headers.hpp"

namespace zl::protocol {
namespace {

std::string body_text(const HttpResponse& r) { return std::string(r.body.begin(), r.body.end()); }

// One element of every kind, with optional parts both set and unset.
Page every_kind() {
  Style small;
  small.size = 12;
  small.one_line = true;
  PageAction go{"GET", "http://x.test/a", {{"q", "$find-q"}, {"a", "1"}}};
  Page page;
  page.title = "All";
  page.lang = "en";
  page.theme.emplace();
  page.theme->accent = "#112233";
  page.theme->content_width = 800;
  page.elements = {
      element::Heading{"h", "Title", 1},
      element::Text{"t", "Body \"quoted\""},
      element::Link{"l", "Next", "/next", std::nullopt},
      element::Link{"l2", "Styled", "/s", small},
      element::Button{"b", "Go", go, small},
      element::Input{"i", "Name", "", "your name"},
      element::Form{"f", go, {element::Input{"f-q", "Q", "x", ""}}},
      element::Group{"g", {element::Text{"g-t", "inside"}}},
      element::Image{"img", "/a.png", "A", 10, 20, std::nullopt, go},
      element::Row{"r", {element::Badge{"r-b", "new", Style{}}}, 4, "center", Style{}},
      element::Grid{"gr", 3, {}, 2, small.bold()},
      element::Card{"c", {}, Style{}, go},
      element::Styled{"s", "st", small.medium()},
      element::Thumbnail{"th", "AB", Style{}, std::nullopt},
      element::Badge{"ba", "1", Style{}},
      element::Divider{"d", Style{}},
      element::Icon{"ic", "home", "Home", Style{}, std::nullopt},
      element::Spacer{"sp", 8},
  };
  return page;
}

TEST(PageJson, WritesKeysInDeclarationOrderAndReadsBack) {
  const Page page = every_kind();
  const std::string text = write_page_text(page);
  EXPECT_TRUE(
      text.starts_with(R"({"version":1,"title":"All","elements":[{"kind":"heading","id":"h",)"));
  EXPECT_NE(text.find(R"({"kind":"link","id":"l","text":"Next","url":"/next"})"),
            std::string::npos);
  EXPECT_NE(
      text.find(
          R"("action":{"method":"GET","url":"http://x.test/a","fields":{"a":"1","q":"$find-q"}})"),
      std::string::npos);
  EXPECT_NE(
      text.find(R"({"kind":"input","id":"i","label":"Name","value":"","placeholder":"your name"})"),
      std::string::npos);
  EXPECT_NE(
      text.find(
          R"({"kind":"row","id":"r","children":[{"kind":"badge","id":"r-b","text":"new","style":{}}],"gap":4,"align":"center","style":{}})"),
      std::string::npos);
  EXPECT_NE(
      text.find(
          R"({"kind":"grid","id":"gr","columns":3,"children":[],"gap":2,"style":{"size":12,"weight":"bold","one_line":true}})"),
      std::string::npos);
  EXPECT_NE(text.find(R"({"kind":"thumbnail","id":"th","label":"AB","style":{}})"),
            std::string::npos);
  EXPECT_NE(text.find(R"({"kind":"spacer","id":"sp","height":8})"), std::string::npos);
  EXPECT_TRUE(
      text.ends_with(R"(}],"theme":{"accent":"#112233","content_width":800},"lang":"en"})"));
  const auto back = read_page(text);
  ASSERT_TRUE(back) << back.error().display();
  EXPECT_EQ(*back, page);
  EXPECT_EQ(write_page_text(*back), text);
}

TEST(PageJson, AbsentPartsAreLeftOutOrEmpty) {
  Page page;
  page.title = "T";
  EXPECT_EQ(write_page_text(page), R"({"version":1,"title":"T","elements":[]})");
  page.theme = PageTheme{};
  EXPECT_EQ(write_page_text(page), R"({"version":1,"title":"T","elements":[],"theme":{}})");
  // A representable but invalid heading level is written as it is.
  page.theme.reset();
  page.elements = {element::Heading{"h", "x", 7}};
  EXPECT_EQ(
      write_page_text(page),
      R"({"version":1,"title":"T","elements":[{"kind":"heading","id":"h","text":"x","level":7}]})");
}

TEST(PageJson, ReadingFillsDefaults) {
  const auto page = read_page(
      R"({"title":"T","extra":[1,{"x":null}],"elements":[
          {"id":"r","kind":"row","children":[]},
          {"kind":"spacer","id":"s"},
          {"kind":"button","id":"b","text":"B","action":{"url":"/u","method":"POST"}},
          {"kind":"link","id":"l","text":"L","url":"/","style":null},
          {"kind":"input","id":"i","label":"L","value":"v","unknown":5}]})");
  ASSERT_TRUE(page) << page.error().display();
  EXPECT_EQ(page->version, 1u);
  EXPECT_FALSE(page->theme);
  ASSERT_EQ(page->elements.size(), 5u);
  EXPECT_EQ(page->elements[0], PageElement(element::Row{"r", {}, 0, "", Style{}}));
  EXPECT_EQ(page->elements[1], PageElement(element::Spacer{"s", 0}));
  EXPECT_EQ(page->elements[2],
            PageElement(element::Button{"b", "B", PageAction{"POST", "/u", {}}, std::nullopt}));
  EXPECT_EQ(page->elements[3], PageElement(element::Link{"l", "L", "/", std::nullopt}));
  EXPECT_EQ(page->elements[4], PageElement(element::Input{"i", "L", "v", ""}));

  const auto bare = read_page(R"({"title":"T"})");
  ASSERT_TRUE(bare);
  EXPECT_TRUE(bare->elements.empty());
}

TEST(PageJson, KindMayComeAfterTheOtherMembers) {
  // Members before "kind" that the kind does not have are ignored whatever
  // their type; the ones it has are read as usual.
  const auto page = read_page(
      R"({"title":"T","elements":[{"id":"h","url":5,"text":"x","level":2,"kind":"heading"}]})");
  ASSERT_TRUE(page) << page.error().display();
  EXPECT_EQ(page->elements[0], PageElement(element::Heading{"h", "x", 2}));
  const auto bad = read_page(R"({"title":"T","elements":[{"level":300,"kind":"heading"}]})");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().code, ErrorCode::serialization);
  EXPECT_TRUE(bad.error().message.starts_with("invalid value: integer `300`, expected u8"))
      << bad.error().message;
}

TEST(PageJson, MalformedDocumentsAreRefused) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {R"({"elements":[]})", "missing field `title` at line 1 column 15"},
      {R"({"title":"T","elements":[{"id":"x"}]})", "missing field `kind` at line 1 column 35"},
      {R"({"title":"T","elements":[{"kind":"video","id":"x"}]})",
       "unknown variant `video`, expected one of `heading`, `text`, `link`, `button`, `input`, "
       "`form`, `group`, `image`, `row`, `grid`, `card`, `styled`, `thumbnail`, `badge`, "
       "`divider`, `icon`, `spacer` at line 1 column 40"},
      {R"({"title":"T","elements":[{"kind":"heading","id":"h","text":"x"}]})",
       "missing field `level` at line 1 column 63"},
      {R"({"title":"T","elements":[{"kind":"text","id":"a","id":"b","text":""}]})",
       "duplicate field `id` at line 1 column 53"},
      {R"({"title":"T","elements":[{"kind":"text","kind":"text","id":"a","text":""}]})",
       "duplicate field `kind` at line 1 column 46"},
      {R"({"title":"T","elements":[{"kind":"row","id":"r","children":[],"style":null}]})",
       "invalid type: unit value, expected struct Style at line 1 column 74"},
      {R"({"title":"T","elements":[{"kind":"button","id":"b","text":"","action":{"url":"/"}}]})",
       "missing field `method` at line 1 column 81"},
      {R"({"title":"T","elements":["text"]})",
       "invalid type: string \"text\", expected internally tagged enum PageElement at line 1 "
       "column 31"},
      {R"({"title":"T","elements":[]} x)", "trailing characters at line 1 column 29"},
      {R"({"title":"T","elements":[{"kind":"spacer","id":"s","height":-1}]})",
       "invalid value: integer `-1`, expected u32 at line 1 column 62"},
  };
  for (const Case& c : cases) {
    const auto page = read_page(c.text);
    ASSERT_FALSE(page) << c.text;
    EXPECT_EQ(page.error().code, ErrorCode::serialization) << c.text;
    EXPECT_EQ(page.error().message, c.message) << c.text;
  }
}

// Pages as deep as validation allows read back; the reader's own nesting limit
// would otherwise refuse them before validation could look.
TEST(PageJson, DeepPagesRead) {
  std::string text = R"({"title":"T","elements":[)";
  for (int i = 0; i < 65; ++i)
    text += R"({"kind":"card","id":"g)" + std::to_string(i) +
            R"(","style":{},"action":{"method":"GET","url":"/","fields":{}},"children":[)";
  for (int i = 0; i < 65; ++i) text += "]}";
  text += "]}";
  const auto page = read_page(text);
  ASSERT_TRUE(page) << page.error().display();
  const auto checked = page->validate();
  ASSERT_FALSE(checked);
  EXPECT_EQ(checked.error().message, "page nesting exceeds 64 levels");
}

TEST(PageAnswer, CarriesTheContentTypeAndCompactBody) {
  Page page;
  page.title = "T";
  page.elements = {element::Text{"a", "b"}};
  const auto answer = page.into_response();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200);
  EXPECT_EQ(answer->headers, (std::map<std::string, std::string>{
                                 {"content-type", "application/vnd.zephyrlattice.page+json"}}));
  EXPECT_EQ(body_text(*answer),
            R"({"version":1,"title":"T","elements":[{"kind":"text","id":"a","text":"b"}]})");
}

TEST(StyleBuilders, ReplaceOnlyTheWeight) {
  Style s;
  s.weight = "light";
  s.size = 10;
  Style b = s.bold();
  EXPECT_EQ(b.weight, "bold");
  EXPECT_EQ(b.size, 10);
  EXPECT_EQ(s.medium().weight, "medium");
  b.weight = "light";
  EXPECT_EQ(b, s);
}

}  // namespace
}  // namespace zl::protocol
