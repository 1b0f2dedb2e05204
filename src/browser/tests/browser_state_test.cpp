#include <gtest/gtest.h>

#include "browser/browser_state.hpp"
#include "browser/page_view.hpp"
#include "common/codec.hpp"

namespace zl::browser {
namespace {

HistoryEntry page_entry(std::string url, std::string title) {
  Json elements = Json::array();
  elements.push_back(Json{{"type", "text"}, {"id", "t"}, {"text", "hello"}});
  elements.push_back(Json{{"type", "input"}, {"id", "q"}, {"value", ""}});
  return HistoryEntry{std::move(url), title,
                      Json{{"version", 1}, {"title", title}, {"elements", elements}}, {}, {}};
}

BrowserState with_history() {
  BrowserState b = BrowserState::make();
  b.tabs[0].history = {page_entry("http://a.test/", "A"), page_entry("http://b.test/x", "B")};
  b.tabs[0].position = 1;
  b.tabs[0].fields = {{"q", ""}};
  return b;
}

TEST(BrowserTabs, HistoryMovesStopAtTheEnds) {
  BrowserState b = with_history();
  EXPECT_EQ(b.forward().error().message, "next history entry");
  ASSERT_TRUE(b.back());
  EXPECT_EQ(b.back().error().message, "previous history entry");
  EXPECT_EQ(b.back().error().code, ErrorCode::not_found);
  BrowserState blank = BrowserState::make();
  EXPECT_FALSE(blank.back());
  EXPECT_FALSE(blank.forward());
}

TEST(BrowserTabs, CloseKeepsTheActiveIndexInside) {
  struct Case {
    size_t tabs;
    uint64_t active, close;
    size_t after;
    uint64_t active_after;
  };
  for (const Case& c : {Case{3, 2, 0, 2, 1}, Case{3, 1, 2, 2, 1}, Case{3, 2, 2, 2, 1},
                        Case{1, 0, 0, 1, 0}}) {
    BrowserState b;
    b.tabs.resize(c.tabs);
    b.active = c.active;
    ASSERT_TRUE(b.close_tab(c.close));
    EXPECT_EQ(b.tabs.size(), c.after);
    EXPECT_EQ(b.active, c.active_after);
  }
  BrowserState b = BrowserState::make();
  EXPECT_EQ(b.close_tab(1).error().message, "tab");
  b.new_tab();
  EXPECT_EQ(b.active, 1u);
}

TEST(BrowserTabs, FillAndTypeNeedAKnownOrFocusedInput) {
  BrowserState b = with_history();
  EXPECT_EQ(type_text(b, "x").error().message, "no focused input");
  EXPECT_EQ(b.fill("nope", "x").error().message, "input nope");
  ASSERT_TRUE(b.fill("q", "cats"));
  ASSERT_TRUE(type_text(b, " and dogs"));
  EXPECT_EQ(b.tabs[0].fields.at("q"), "cats and dogs");
}

TEST(BrowserZoom, StepsPerHostAndTheScaledScene) {
  BrowserState b = with_history();
  EXPECT_EQ(b.zoom("in"), 115);
  EXPECT_EQ(b.zoom("in"), 125);
  EXPECT_EQ(zoom_percent(b), 125);
  EXPECT_EQ(b.zoom("bigger").error().message, "unknown zoom step bigger");
  EXPECT_EQ(b.zoom("reset"), 100);
  for (int i = 0; i < 5; ++i) (void)b.zoom("out");
  EXPECT_EQ(b.zoom("out"), 50);  // the smallest step holds
  ASSERT_TRUE(b.back());         // another host keeps its own zoom
  EXPECT_EQ(zoom_percent(b), 100);
  ASSERT_TRUE(b.forward());
  const scene::Scene s = tab_scene(b, 400, 300);
  EXPECT_EQ(s.width, 400u);
  ASSERT_FALSE(s.nodes.empty());
  EXPECT_EQ(s.nodes[0].bounds.width, 400u);  // laid out at 800 wide, scaled by half
  BrowserState blank = BrowserState::make();
  EXPECT_EQ(blank.zoom("in").error().message, "no page to zoom");
  EXPECT_TRUE(tab_scene(blank, 0, 0).nodes.empty());
  EXPECT_EQ(url_host("https://user@shop.test:8080/a?b"), "shop.test:8080");
}

TEST(BrowserCheckpoint, ImagesMustMatchTheirSizeAndTheCacheBudget) {
  BrowserState b = with_history();
  ASSERT_TRUE(validate_checkpoint(b));
  b.image_cache["ok"] = RgbaImage{2, 2, std::vector<uint8_t>(16)};
  ASSERT_TRUE(validate_checkpoint(b));
  b.tabs[0].history[0].images["bad"] = RgbaImage{2, 2, std::vector<uint8_t>(15)};
  EXPECT_EQ(validate_checkpoint(b).error().message, "invalid or oversized RGBA image");
  b.tabs[0].history[0].images.clear();
  for (int i = 0; i < 5; ++i)
    b.image_cache["big" + std::to_string(i)] = RgbaImage{1024, 1024, std::vector<uint8_t>(0x400000)};
  EXPECT_EQ(validate_checkpoint(b).error().message, "image cache exceeds budget");
}

TEST(BrowserRecord, RoundTripsAndFingerprintTextsSeparateScroll) {
  BrowserState b = with_history();
  b.tabs[0].history[0].refresh = Refresh{500, 7};
  const std::string text = json::write_text(b);
  auto back = json::read_text<BrowserState>(text);
  ASSERT_TRUE(back) << back.error().message;
  EXPECT_EQ(*back, b);
  const auto before = b.fingerprint_texts();
  b.tabs[0].scroll_y = 120;
  const auto after = b.fingerprint_texts();
  EXPECT_EQ(before.first, after.first);
  EXPECT_NE(before.second, after.second);
}

}  // namespace
}  // namespace zl::browser
