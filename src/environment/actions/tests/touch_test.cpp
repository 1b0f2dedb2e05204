#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "applications/desktop.hpp"
#include "environment/actions/pane_offsets.hpp"
#include "environment/actions/touch_gestures.hpp"
#include "environment/actions/touch_scroll.hpp"
#include "environment/core/session.hpp"
#include "environment/shell/keys.hpp"
#include "tests/support/desktop_fixture.hpp"

namespace zl::environment::actions {
namespace {

using applications::DesktopState;

constexpr applications::OsFamily k_macos = applications::OsFamily::macos,
                                 k_ios = applications::OsFamily::ios,
                                 k_android = applications::OsFamily::android;

DesktopState with_windows(std::vector<uint64_t> ids) {
  DesktopState desktop;
  for (uint64_t id : ids) {
    applications::Window window;
    window.id = id;
    desktop.windows[id] = window;
    desktop.stacking.push_back(id);
  }
  return desktop;
}

GestureInput swipe(applications::OsFamily family, int32_t sx, int32_t sy, int32_t ex, int32_t ey,
                   uint32_t pages = 3) {
  return GestureInput{family, sx, sy, ex, ey, 390, 844, std::nullopt, pages};
}

TEST(ShellGesture, ClassifiesSwipesByFamilyAndDesktopState) {
  struct Case {
    const char* name;
    std::function<void(DesktopState&)> setup;
    GestureInput input;
    std::optional<std::string> expected;
  };
  const auto none = [](DesktopState&) {};
  const auto focused = [](DesktopState& d) {
    d = with_windows({4});
    d.focused = 4;
  };
  const std::vector<Case> cases = {
      {"70 pixels is no swipe", none, swipe(k_ios, 100, 100, 100, 170), std::nullopt},
      {"71 down, 70 across is vertical", none, swipe(k_ios, 100, 100, 170, 171), "shell:search"},
      {"diagonal is neither", none, swipe(k_ios, 100, 100, 200, 200), std::nullopt},
      {"ios top right pulls control center", none, swipe(k_ios, 300, 10, 300, 200),
       "shell:gesture:control-center"},
      {"ios top at the threshold pulls notifications", none, swipe(k_ios, 261, 10, 261, 200),
       "shell:gesture:notifications"},
      {"ios bottom up by a third less one goes home", none, swipe(k_ios, 100, 800, 100, 519),
       "shell:gesture:home"},
      {"ios bottom up by a third opens overview", none, swipe(k_ios, 100, 800, 100, 518),
       "shell:gesture:overview"},
      {"ios first page rightwards opens calendar", none, swipe(k_ios, 100, 400, 300, 400),
       "shell:panel:calendar"},
      {"ios last page leftwards opens launcher", [](DesktopState& d) { d.home_page = 2; },
       swipe(k_ios, 300, 400, 100, 400), "shell:launcher"},
      {"ios stored page beyond the last counts as the last",
       [](DesktopState& d) { d.home_page = 7; }, swipe(k_ios, 100, 400, 300, 400, 2),
       "shell:home-page:0"},
      {"ios launcher rightwards returns to the last page",
       [](DesktopState& d) { d.launcher_open = true; }, swipe(k_ios, 100, 400, 300, 400),
       "shell:home-page:2"},
      {"ios calendar leftwards returns to page 0", [](DesktopState& d) { d.panel = "calendar"; },
       swipe(k_ios, 300, 400, 100, 400), "shell:home-page:0"},
      {"ios switcher along the bottom edge", focused, swipe(k_ios, 100, 810, 300, 810),
       "shell:switcher"},
      {"ios window focused, swipe higher up", focused, swipe(k_ios, 100, 700, 300, 700),
       std::nullopt},
      {"ios dismisses notifications", [](DesktopState& d) { d.panel = "notifications"; },
       swipe(k_ios, 100, 500, 100, 300), "shell:dismiss"},
      {"android recents rightwards from the first window",
       [](DesktopState& d) {
         d = with_windows({1, 2, 3});
         d.stacking = {2, 1, 3};
         d.focused = 2;
         d.panel = "overview";
       },
       swipe(k_android, 100, 400, 300, 400), "shell:recents:slot:-1"},
      {"android recents leftwards past the last slot",
       [](DesktopState& d) {
         d = with_windows({1, 2, 3});
         d.panel = "overview";
         d.overview.slot = 2;
       },
       swipe(k_android, 300, 400, 100, 400), std::nullopt},
      {"android home leftwards flips a page", none, swipe(k_android, 300, 400, 100, 400),
       "shell:home-page:1"},
      {"android home upwards opens launcher", none, swipe(k_android, 100, 500, 100, 300),
       "shell:launcher"},
      {"android gesture bar is the system's", none, swipe(k_android, 100, 800, 100, 600),
       std::nullopt},
      {"android launcher downwards dismisses", [](DesktopState& d) { d.launcher_open = true; },
       swipe(k_android, 100, 300, 100, 500), "shell:dismiss"},
      {"locked screen wakes on an upward swipe",
       [](DesktopState& d) { d.screen = applications::Screen::locked; },
       swipe(k_macos, 100, 500, 100, 300), "shell:power:wake"},
      {"locked screen ignores a downward swipe",
       [](DesktopState& d) { d.screen = applications::Screen::locked; },
       swipe(k_ios, 100, 100, 100, 300), std::nullopt},
      {"desktop families have no gestures", none, swipe(k_macos, 100, 500, 100, 300), std::nullopt},
  };
  for (const Case& c : cases) {
    DesktopState desktop;
    c.setup(desktop);
    EXPECT_EQ(classify_gesture(desktop, c.input), c.expected) << c.name;
  }
}

TEST(ShellGesture, RecentsCardSwipedUpClosesItsWindowOnEveryFamily) {
  DesktopState desktop;
  desktop.panel = "overview";
  for (applications::OsFamily family : {k_macos, k_ios, k_android}) {
    GestureInput input = swipe(family, 100, 500, 100, 300);
    input.press_target = "window:12:focus";
    EXPECT_EQ(classify_gesture(desktop, input), "window:12:close")
        << applications::to_string(family);
    input.press_target = "window:12:drag";
    EXPECT_NE(classify_gesture(desktop, input), "window:12:close")
        << applications::to_string(family);
  }
}

TEST(LauncherSearch, TypingSkipsControlsAndStopsAtTheLimit) {
  std::string query;
  shell::append_search_text(query, "ab\tc\x7f\xc2\x85");
  EXPECT_EQ(query, "abc");

  query.assign(1023, 'x');
  shell::append_search_text(query,
                            "\xc3\xa9"
                            "a");  // a two-byte character no longer fits
  EXPECT_EQ(query.size(), 1023u);
  shell::append_search_text(query, "a\xc3\xa9");
  EXPECT_EQ(query, std::string(1023, 'x') + "a");
}

TEST(LauncherSearch, BackspaceRemovesOneWholeCharacter) {
  std::string query = "a\xe2\x82\xac";  // a euro sign: three bytes
  shell::erase_last_character(query);
  EXPECT_EQ(query, "a");
  shell::erase_last_character(query);
  EXPECT_EQ(query, "");
  shell::erase_last_character(query);
  EXPECT_EQ(query, "");
}

TEST(LauncherSearch, EnterPicksTheFirstEntryMatchingLabelIdOrKeyword) {
  const std::vector<desktop::LauncherEntry> entries = {
      {"files", "Filer", desktop::launcher_keywords("files")},
      {"editor", "TextDesk", desktop::launcher_keywords("editor")},
      {"notes", "Notes", {}},
      {"mail", "Mailroom Mail", {}},
  };
  EXPECT_EQ(shell::launcher_match(entries, ""), 0u);
  EXPECT_EQ(shell::launcher_match(entries, "FILER"), 0u);
  EXPECT_EQ(shell::launcher_match(entries, "notes"), 1u);  // the editor's keyword comes first
  EXPECT_EQ(shell::launcher_match(entries, "MAILROOM"), 3u);
  EXPECT_EQ(shell::launcher_match(entries, "nothing"), std::nullopt);
  EXPECT_EQ(shell::launcher_match({}, ""), std::nullopt);
}

TEST(TouchScroll, RubberBandGrowsSlowlyTowardsItsLimit) {
  EXPECT_EQ(rubber_band(-100, 800), -51);
  EXPECT_EQ(rubber_band(100, 800), 51);
  EXPECT_EQ(rubber_band(0, 800), 0);
  EXPECT_EQ(rubber_band(100, 0), 0);
  EXPECT_LT(rubber_band(int64_t{1} << 40, 4000000000u),
            4000000000);  // no overflow, below the limit
}

TEST(TouchScroll, ReleaseVelocityAndFling) {
  environment::TouchScroll scroll;
  scroll.prev = std::pair<int32_t, uint64_t>{100, 5000};
  scroll.last = {110, 6000};
  // Samples a millisecond apart count as one frame apart.
  EXPECT_EQ(release_velocity(scroll, 110, 6000), 599);
  EXPECT_EQ(fling_distance(599, k_ios), 298);
  EXPECT_EQ(release_velocity(scroll, 110, 6000 + 40001), 0);
  EXPECT_EQ(release_velocity(scroll, 110, 6000 + 40000), 599);
  scroll.prev.reset();
  EXPECT_EQ(release_velocity(scroll, 110, 6000), 0);

  EXPECT_EQ(fling_distance(49, k_ios), 0);
  EXPECT_EQ(fling_distance(-20000, k_macos), -3992);
  const int64_t android = fling_distance(2000, k_android);
  EXPECT_GT(android, 0);
  EXPECT_EQ(fling_distance(-2000, k_android), -android);
  EXPECT_EQ(fling_distance(20000, k_android), fling_distance(8000, k_android));
}

class TouchScrollTest : public testing::DesktopTest {
 protected:
  uint64_t now() const { return world.kernel.state->clock.tick; }
  environment::TouchScroll pane_scroll(uint64_t window, std::string pane) {
    environment::TouchScroll scroll;
    scroll.window = window;
    scroll.pane = std::move(pane);
    scroll.at = {100, 300};
    scroll.anchor = 300;
    scroll.max = 500;
    scroll.height = 800;
    return scroll;
  }
  const applications::Scroll& scroll_of(uint64_t window) {
    return desktop().windows.at(window).scroll;
  }
  // A pane never scrolled sits at 0.
  int32_t offset_of(uint64_t window, const std::string& pane) {
    const auto& offsets = scroll_of(window).offsets;
    const auto found = offsets.find(pane);
    return found == offsets.end() ? 0 : found->second;
  }
};

TEST_F(TouchScrollTest, PullingPastTheTopStretchesThePane) {
  start({"application.v1"}, "ios");
  add_window(3, applications::Terminal{});
  environment::TouchScroll scroll = pane_scroll(3, "list");
  ASSERT_TRUE(apply_touch_scroll({world, session, "pc", "agent"}, scroll, 400, 390, 844));
  EXPECT_EQ(offset_of(3, "list"), 0);
  EXPECT_EQ(scroll_of(3).stretch, (std::pair<std::string, int32_t>{"list", 51}));

  // Inside the range the pane follows the finger and the stretch goes.
  EXPECT_EQ(apply_touch_scroll({world, session, "pc", "agent"}, scroll, 200, 390, 844), true);
  EXPECT_EQ(offset_of(3, "list"), 100);
  EXPECT_EQ(scroll_of(3).stretch, std::nullopt);
  EXPECT_TRUE(ms().scrolled);
}

TEST_F(TouchScrollTest, ReleaseFlingsOnAndClearsTheStretch) {
  start({"application.v1"}, "ios");
  add_window(3, applications::Terminal{});
  environment::TouchScroll scroll = pane_scroll(3, "list");
  scroll.prev = std::pair<int32_t, uint64_t>{210, now() - 1000};
  scroll.last = {200, now()};
  ms().touch_scroll = scroll;
  set_pane_stretch({world, session, "pc", "agent"}, 3, "list", 7);
  // -599 pixels per second flings 298 pixels further up: 300 - (200 - 298).
  EXPECT_EQ(touch_scroll_release({world, session, "pc", "agent"}, 200, 390, 844, k_ios), true);
  EXPECT_EQ(offset_of(3, "list"), 398);
  EXPECT_EQ(scroll_of(3).stretch, std::nullopt);
  EXPECT_FALSE(ms().touch_scroll);
  EXPECT_EQ(touch_scroll_release({world, session, "pc", "agent"}, 200, 390, 844, k_ios), false);
}

TEST_F(TouchScrollTest, CancelDropsTheScrollAndItsStretch) {
  start({"application.v1"}, "android");
  add_window(3, applications::Terminal{});
  ms().touch_scroll = pane_scroll(3, "list");
  set_pane_stretch({world, session, "pc", "agent"}, 3, "list", 7);
  ASSERT_TRUE(cancel_touch_scroll({world, session, "pc", "agent"}));
  EXPECT_FALSE(ms().touch_scroll);
  EXPECT_EQ(scroll_of(3).stretch, std::nullopt);
}

TEST_F(TouchScrollTest, ShortMovesDoNotStartAScroll) {
  start({"application.v1"}, "ios");
  add_window(3, applications::Terminal{});
  focus(3);
  ms().touch_start = std::pair{100, 300};
  EXPECT_EQ(touch_scroll_move({world, session, "pc", "agent"}, 100, 312, 390, 844, k_ios),
            std::nullopt);
  EXPECT_EQ(touch_scroll_move({world, session, "pc", "agent"}, 114, 313, 390, 844, k_ios),
            std::nullopt);
  // A touch that began on the status bar belongs to the shell.
  ms().touch_start = std::pair{100, 40};
  EXPECT_EQ(touch_scroll_move({world, session, "pc", "agent"}, 100, 200, 390, 844, k_ios),
            std::nullopt);
  EXPECT_FALSE(ms().touch_scroll);
}

TEST_F(TouchScrollTest, PaneOffsetsOfBrowserAndOtherWindows) {
  start();
  add_window(3, applications::Terminal{});
  add_window(4, applications::Browser{});
  ms().active_browser_window = 4;
  EXPECT_EQ(set_pane_offset({world, session, "pc", "agent"}, 4, "page", 120), true);
  EXPECT_EQ(ms().browser.active_tab()->scroll_y, 120);
  EXPECT_EQ(set_pane_offset({world, session, "pc", "agent"}, 4, "page", 120), false);
  EXPECT_EQ(set_pane_offset({world, session, "pc", "agent"}, 4, "row:r1", 0),
            true);  // absent counts as changed
  EXPECT_EQ(ms().browser.active_tab()->scroll_x.at("r1"), 0);
  EXPECT_EQ(set_pane_offset({world, session, "pc", "agent"}, 3, "page", 30), true);
  EXPECT_EQ(set_pane_offset({world, session, "pc", "agent"}, 3, "page", -5), true);  // held at 0
  EXPECT_EQ(offset_of(3, "page"), 0);
  EXPECT_EQ(set_pane_offset({world, session, "pc", "agent"}, 9, "page", 1),
            fail(ErrorCode::invalid, "window not found"));
  EXPECT_TRUE(ms().scrolled);
}

}  // namespace
}  // namespace zl::environment::actions
