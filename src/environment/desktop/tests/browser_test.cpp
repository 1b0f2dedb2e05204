#include <gtest/gtest.h>

#include "environment/desktop/browser_actions.hpp"
#include "environment/desktop/browser_focus.hpp"
#include "environment/desktop/machine_page.hpp"
#include "tests/support/desktop_fixture.hpp"

namespace zl::environment::desktop {
namespace {

using applications::Browser;
using applications::Terminal;

class BrowserFocus : public testing::DesktopTest {};

TEST_F(BrowserFocus, EachBrowserWindowKeepsItsOwnState) {
  start();
  add_window(3, Browser{});
  add_window(7, Browser{});
  focus(3);
  ASSERT_TRUE(sync_focused_browser({world, session, "pc", "agent"}));
  ms().browser = browser_at("http://three/");
  focus(7);
  ASSERT_TRUE(sync_focused_browser({world, session, "pc", "agent"}));
  EXPECT_EQ(ms().active_browser_window, 7u);
  EXPECT_EQ(current_page_url(ms().browser), "");
  EXPECT_EQ(current_page_url(ms().browser_windows.at(3)), "http://three/");
  focus(3);
  ASSERT_TRUE(sync_focused_browser({world, session, "pc", "agent"}));
  EXPECT_EQ(current_page_url(ms().browser), "http://three/");
  EXPECT_FALSE(ms().browser_windows.contains(3));
  EXPECT_TRUE(ms().browser_windows.contains(7));
}

TEST_F(BrowserFocus, ClosingAndOtherWindowsAndTransientState) {
  start();
  add_window(2, Terminal{});
  add_window(5, Browser{});
  ms().browser = browser_at("http://before/");
  focus(5);
  ASSERT_TRUE(sync_focused_browser({world, session, "pc", "agent"}));
  // No browser window was live: the earlier live state is dropped.
  EXPECT_EQ(current_page_url(ms().browser), "");
  ms().browser = browser_at("http://five/");

  focus(2);
  ms().address_focused = true;
  ms().active_app = "app";
  ms().custom_page = Json::object();
  ASSERT_TRUE(sync_focused_browser({world, session, "pc", "agent"}));
  EXPECT_FALSE(ms().browser_visible);
  EXPECT_EQ(current_page_url(ms().browser), "http://five/");
  EXPECT_FALSE(ms().address_focused);
  EXPECT_FALSE(ms().active_app);
  EXPECT_FALSE(ms().custom_page);

  ASSERT_TRUE(desktop().close_window(5));
  ASSERT_TRUE(sync_focused_browser({world, session, "pc", "agent"}));
  EXPECT_EQ(ms().active_browser_window, std::nullopt);
  EXPECT_EQ(current_page_url(ms().browser), "");
  EXPECT_EQ(sync_focused_browser({world, session, "other", "agent"}).error().message,
            "machine unavailable");
}

TEST_F(BrowserFocus, ViewportOnlyFromBothDimensions) {
  start();
  const std::vector<std::tuple<Json, uint32_t, uint32_t, bool>> cases = {
      {Json{{"width", 390}, {"height", 844}}, 390, 844, true},
      {Json{{"width", 390}}, 390, 844, false},
      {Json{{"width", 0}, {"height", 844}}, 0, 844, false},
      {Json{{"width", "x"}, {"height", true}}, 10, 20, true},
  };
  for (const auto& [payload, width, height, stored] : cases) {
    ms().viewport.reset();
    ASSERT_TRUE(viewport_from_payload({world, session, "pc", "agent"}, payload, width, height));
    EXPECT_EQ(ms().viewport.has_value(), stored) << json::to_text(payload);
  }
}

class BrowserActions : public testing::DesktopTest {
 protected:
  Result<Json> browse(std::string op, Json payload = Json::object()) {
    return browser_action(
        {world, session, "pc", "agent"},
        environment::ActionEnvelope{"browser.v1", std::move(op), "pc", std::move(payload)});
  }
};

TEST_F(BrowserActions, RefusalsAndTheirOrder) {
  start({"application.v1"});
  EXPECT_EQ(browse("new_tab").error(),
            SimError::make(ErrorCode::denied, "browser interaction is not permitted"));
  start();
  const std::vector<std::tuple<std::string, Json, SimError>> cases = {
      {"Navigate", Json::object(),
       SimError::make(ErrorCode::invalid, "unsupported browser operation")},
      {"navigate", Json{{"url", 5}}, SimError::make(ErrorCode::invalid, "missing string argument")},
      {"switch_tab", Json{{"tab", -1}}, SimError::make(ErrorCode::invalid, "tab required")},
      {"switch_tab", Json{{"tab", "1"}}, SimError::make(ErrorCode::invalid, "tab required")},
      {"switch_tab", Json{{"tab", 1}}, SimError::make(ErrorCode::not_found, "tab")},
      {"fill", Json{{"value", "x"}}, SimError::make(ErrorCode::invalid, "missing string argument")},
  };
  for (const auto& [op, payload, error] : cases) {
    const auto result = browse(op, payload);
    ASSERT_FALSE(result) << op;
    EXPECT_EQ(result.error(), error) << op;
  }
  // Even failing actions leave a browser window open, focused and live.
  EXPECT_TRUE(ms().browser_visible);
  ASSERT_TRUE(desktop().focused);
  EXPECT_EQ(ms().active_browser_window, desktop().focused);
  EXPECT_EQ(desktop().windows.size(), 1u);
}

TEST_F(BrowserActions, TabsScrollAndTheWindowAddress) {
  start();
  add_window(2, Browser{});
  add_window(4, Browser{});
  add_window(6, Terminal{});
  focus(6);
  ASSERT_TRUE(browse("new_tab"));
  // A non-browser window was focused: the highest browser window comes forward.
  EXPECT_EQ(desktop().focused, 4u);
  ASSERT_EQ(ms().browser.tabs.size(), 2u);
  ASSERT_TRUE(browse("switch_tab", Json{{"tab", 0.0}}));
  EXPECT_EQ(ms().browser.active, 0u);
  ms().browser.tabs[0] = browser_at("http://x/").tabs[0];
  ASSERT_TRUE(browse("scroll", Json{{"row", "r1"}, {"x", 40}, {"y", 9}}));
  EXPECT_EQ(ms().browser.tabs[0].scroll_x.at("r1"), 40);
  EXPECT_EQ(ms().browser.tabs[0].scroll_y, 0);
  ASSERT_TRUE(browse("scroll", Json{{"y", -30}}));
  EXPECT_EQ(ms().browser.tabs[0].scroll_y, 0);
  EXPECT_EQ(std::get<Browser>(desktop().windows.at(4).state).address, "http://x/");
  ASSERT_TRUE(browse("switch_tab", Json{{"tab", 1}}));
  EXPECT_EQ(std::get<Browser>(desktop().windows.at(4).state).address, "");
}

TEST_F(BrowserActions, WithoutADesktopNoWindowOpens) {
  start({"browser.v1"});
  const auto page = browse("new_tab");
  ASSERT_TRUE(page);
  EXPECT_TRUE(desktop().windows.empty());
  EXPECT_TRUE(ms().browser_visible);
  EXPECT_EQ((*page)["title"], "Browser");
}

TEST(PageInputs, OnlyFormsAndGroupsAreSearched) {
  const Json input = Json{{"kind", "input"}, {"id", "q"}, {"value", ""}};
  const Json page = Json{
      {"version", 1},
      {"title", "t"},
      {"elements",
       Json::array(
           {Json{{"kind", "form"},
                 {"id", "f"},
                 {"children",
                  Json::array({Json{{"kind", "group"}, {"children", Json::array({input})}}})}},
            Json{{"kind", "card"},
                 {"children", Json::array({Json{{"kind", "input"}, {"id", "c"}}})}},
            Json{{"kind", "form"},
                 {"children",
                  Json::array({Json{
                      {"kind", "row"},
                      {"children", Json::array({Json{{"kind", "input"}, {"id", "r"}}})}}})}}})}};
  EXPECT_TRUE(page_has_input(&page, "q"));
  EXPECT_FALSE(page_has_input(&page, "c"));
  EXPECT_FALSE(page_has_input(&page, "r"));
  EXPECT_FALSE(page_has_input(nullptr, "q"));
  Json filled = page;
  fill_page_inputs(filled, {{"q", "typed"}, {"c", "no"}});
  EXPECT_EQ(filled["elements"][0]["children"][0]["children"][0]["value"], "typed");
  EXPECT_FALSE(filled["elements"][1]["children"][0].contains("value"));
}

TEST(MachinePage, FirstCaseThatAppliesDecides) {
  environment::MachineSession session;
  session.terminal = Json{{"stdout", "a"}, {"stderr", "b"}, {"exit_code", 0}};
  EXPECT_EQ(machine_page(session)["elements"][0],
            (Json{{"kind", "text"}, {"id", "terminal-output"}, {"text", "ab"}}));
  session.terminal = Json(nullptr);
  EXPECT_EQ(machine_page(session),
            (Json{{"version", 1}, {"title", "Terminal"}, {"elements", Json::array()}}));
  session.desktop.windows[1].state = applications::Terminal{};
  session.browser_visible = true;
  EXPECT_EQ(machine_page(session)["title"], "Browser");
  session.custom_page = Json{{"title", "custom"}};
  EXPECT_EQ(machine_page(session), *session.custom_page);
}

}  // namespace
}  // namespace zl::environment::desktop
