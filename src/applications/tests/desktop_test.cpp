#include <gtest/gtest.h>

#include "applications/desktop.hpp"
#include "applications/window_input.hpp"

namespace zl::applications {
namespace {

DesktopState with_windows(int count) {
  DesktopState d;
  for (int i = 0; i < count; ++i) EXPECT_TRUE(open_app_window(d, "terminal", "").has_value());
  return d;
}

TEST(DesktopFocus, CloseAndMinimiseHandFocusToTopmostVisibleWindow) {
  DesktopState d = with_windows(3);  // 1, 2, 3; 3 on top and focused
  ASSERT_EQ(d.focused, 3u);
  ASSERT_TRUE(d.minimize_window(2));
  ASSERT_TRUE(d.close_window(3));
  EXPECT_EQ(d.focused, 1u);
  EXPECT_EQ(d.stacking, (std::vector<uint64_t>{1, 2}));
  ASSERT_TRUE(d.minimize_window(1));
  EXPECT_FALSE(d.focused.has_value());
  EXPECT_EQ(d.close_window(9).error(), "window not found");
  EXPECT_EQ(d.focus_window(9).error(), "window not found");
}

// Where a window refusal meets the engine it is an "invalid" SimError with
// the same text, so ZL_TRY carries it out of a Result function unchanged.
TEST(DesktopFocus, RefusalsCarryIntoEngineErrors) {
  DesktopState d = with_windows(1);
  const auto close = [&](uint64_t id) -> Result<uint64_t> {
    ZL_TRY(d.close_window(id));
    return id;
  };
  EXPECT_EQ(close(9), Result<uint64_t>(fail(ErrorCode::invalid, "window not found")));
  EXPECT_EQ(close(1), Result<uint64_t>(1u));
}

TEST(DesktopFocus, OrderKeepsUnstackedWindowsOnTopInIdOrder) {
  DesktopState d = with_windows(3);
  d.stacking = {3, 7};
  EXPECT_EQ(d.window_order(), (std::vector<uint64_t>{3, 1, 2}));
}

TEST(DesktopFocus, SwitcherAlternatesAndShowDesktopResetsHomePageOnSecondCall) {
  DesktopState d = with_windows(2);
  ASSERT_TRUE(d.switch_to_previous_window());
  EXPECT_EQ(d.focused, 1u);
  ASSERT_TRUE(d.switch_to_previous_window());
  EXPECT_EQ(d.focused, 2u);
  d.home_page = 3;
  d.show_desktop();
  EXPECT_EQ(d.home_page, 3u);
  EXPECT_FALSE(d.focused.has_value());
  EXPECT_TRUE(d.windows.at(1).minimized && d.windows.at(2).minimized);
  d.show_desktop();
  EXPECT_EQ(d.home_page, 0u);
  DesktopState empty;
  EXPECT_TRUE(empty.switch_to_previous_window());
}

TEST(DesktopGeometry, CascadeFramesAreFittedIntoTheWorkArea) {
  DesktopState d = with_windows(8);
  const Rect work{0, 28, 1024, 660};
  const std::vector<std::pair<int32_t, int32_t>> expected = {
      {84, 94}, {112, 122}, {140, 150}, {168, 160}, {196, 160}, {205, 160}, {56, 66}, {84, 94}};
  for (uint64_t id = 1; id <= 8; ++id) {
    const Rect f = d.display_frame(id, work);
    EXPECT_EQ(std::make_pair(f.x, f.y), expected[id - 1]) << id;
    EXPECT_EQ(f.width, 819u);
    EXPECT_EQ(f.height, 528u);
  }
  EXPECT_EQ(d.display_frame(99, work), work);
}

TEST(DesktopGeometry, SnapHalvesAndMaximiseRoundTrip) {
  DesktopState d = with_windows(1);
  const Rect work{0, 0, 1025, 700};
  d.windows.at(1).snapped = SnapZone::left;
  EXPECT_EQ(d.display_frame(1, work), (Rect{0, 0, 512, 700}));
  d.windows.at(1).snapped = SnapZone::right;
  EXPECT_EQ(d.display_frame(1, work), (Rect{512, 0, 513, 700}));
  d.windows.at(1).snapped.reset();
  d.windows.at(1).frame = Rect{10, 20, 300, 200};
  ASSERT_TRUE(d.toggle_maximize(1, work));
  EXPECT_TRUE(d.windows.at(1).maximized);
  EXPECT_EQ(d.windows.at(1).snapped, SnapZone::full);
  ASSERT_TRUE(d.toggle_maximize(1, work));
  EXPECT_FALSE(d.windows.at(1).maximized);
  EXPECT_EQ(d.windows.at(1).frame, (Rect{10, 20, 300, 200}));
  EXPECT_FALSE(d.windows.at(1).restored_frame.has_value());
}

TEST(DesktopGeometry, DragHonoursThresholdAndSnapsOnRelease) {
  const Rect work{0, 0, 1000, 700};
  struct Case {
    int32_t release_x, release_y;
    std::optional<SnapZone> zone;
  };
  for (const Case& c : {Case{12, 300, SnapZone::left}, Case{988, 300, SnapZone::right},
                        Case{500, 10, SnapZone::full}, Case{500, 11, std::nullopt}}) {
    DesktopState d = with_windows(1);
    d.windows.at(1).frame = Rect{100, 100, 400, 300};
    ASSERT_TRUE(d.begin_window_capture(1, "drag", 200, 110, work));
    EXPECT_EQ(d.move_pointer(202, 112, work), true);
    EXPECT_EQ(d.windows.at(1).frame, (Rect{100, 100, 400, 300}));  // within the threshold
    EXPECT_EQ(d.move_pointer(203, 110, work), true);
    EXPECT_EQ(d.windows.at(1).frame, (Rect{103, 100, 400, 300}));
    EXPECT_EQ(d.release_pointer(c.release_x, c.release_y, work), true);
    EXPECT_FALSE(d.pointer_capture.has_value());
    EXPECT_EQ(d.windows.at(1).snapped, c.zone) << c.release_x << "," << c.release_y;
  }
  DesktopState d = with_windows(1);
  EXPECT_EQ(d.begin_window_capture(1, "resize:x", 0, 0, work).error(),
            "invalid window pointer operation");
  EXPECT_EQ(d.move_pointer(5, 5, work), false);  // no capture
}

TEST(DesktopGeometry, DraggingAMaximisedWindowRestoresItsSizeUnderThePointer) {
  DesktopState d = with_windows(1);
  const Rect work{0, 0, 1024, 700};
  d.windows.at(1).frame = Rect{0, 0, 600, 400};
  ASSERT_TRUE(d.toggle_maximize(1, work));
  ASSERT_TRUE(d.begin_window_capture(1, "drag", 512, 10, work));
  ASSERT_EQ(d.move_pointer(512, 40, work), true);
  const Window& w = d.windows.at(1);
  EXPECT_FALSE(w.maximized);
  EXPECT_EQ(w.frame, (Rect{212, 30, 600, 400}));  // top clamped to the area, then moved by 30
}

TEST(DesktopGeometry, ResizeFromTheLeftStopsAtTheMinimumWidth) {
  DesktopState d = with_windows(1);
  const Rect work{0, 0, 1000, 700};
  d.windows.at(1).frame = Rect{100, 100, 400, 300};
  ASSERT_TRUE(d.begin_window_capture(1, "resize:w", 100, 200, work));
  ASSERT_EQ(d.move_pointer(900, 200, work), true);
  EXPECT_EQ(d.windows.at(1).frame, (Rect{180, 100, 320, 300}));
}

TEST(DesktopWorkspaces, CreateCloseSwitchAndMove) {
  DesktopState d = with_windows(3);
  d.workspaces = 0;
  ASSERT_TRUE(d.new_workspace());
  EXPECT_EQ(d.workspaces, 2u);
  EXPECT_EQ(d.workspace, 1u);
  ASSERT_TRUE(d.new_workspace());
  ASSERT_TRUE(d.move_window_to_workspace(2, 1));
  ASSERT_TRUE(d.move_window_to_workspace(3, 2));
  ASSERT_TRUE(d.close_workspace(1));  // on 2: window 2 goes to 0, window 3 down to 1
  EXPECT_EQ(d.windows.at(2).workspace, 0u);
  EXPECT_EQ(d.windows.at(3).workspace, 1u);
  EXPECT_EQ(d.workspace, 1u);
  EXPECT_EQ(d.focused, 3u);
  EXPECT_EQ(d.switch_workspace(5).error(), "no such desktop");
  ASSERT_TRUE(d.close_workspace(0));
  EXPECT_EQ(d.close_workspace(0).error(), "the last desktop cannot be closed");
  d.workspaces = 8;
  EXPECT_EQ(d.new_workspace().error(), "at most 8 desktops");
}

TEST(DesktopLists, BookmarksDownloadsAndNotices) {
  DesktopState d;
  EXPECT_EQ(d.add_bookmark("x", "").error(), "an empty page cannot be saved");
  for (int i = 0; i < 64; ++i) ASSERT_TRUE(d.add_bookmark("t", "u" + std::to_string(i)));
  EXPECT_EQ(d.add_bookmark("t", "new").error(), "at most 64 bookmarks");
  ASSERT_TRUE(d.add_bookmark("renamed", "u3"));  // renaming works when full
  EXPECT_EQ(d.bookmarks[3].title, "renamed");
  ASSERT_TRUE(d.remove_bookmark("u3"));
  EXPECT_EQ(d.remove_bookmark("u3").error(), "no such bookmark");

  d.record_download("a", "/p", "u1", 1);
  d.record_download("b", "/q", "u2", 2);
  d.record_download("c", "/p", "u3", 3);
  ASSERT_EQ(d.downloads.size(), 2u);
  EXPECT_EQ(d.downloads[0], (Download{"c", "/p", "u3", 3}));

  d.clock_us = 42;
  for (int i = 0; i < 70; ++i) d.push_notice("mail", "t" + std::to_string(i), "", std::nullopt);
  d.push_notice("mail", "t69", "again", "open");
  EXPECT_EQ(d.notifications.size(), 64u);
  EXPECT_EQ(d.notifications[0].body, "again");
  EXPECT_EQ(d.notifications[0].time_us, 42u);
  EXPECT_EQ(d.notifications[1].title, "t68");
}

TEST(SystemSettingsTest, SwitchesLevelsAndNames) {
  SystemSettings s;
  s.wifi = s.bluetooth = s.hotspot = true;
  EXPECT_EQ(s.toggle_switch("airplane_mode"), true);
  EXPECT_FALSE(s.wifi || s.bluetooth || s.hotspot);
  EXPECT_EQ(s.toggle_switch("wifi"), true);
  EXPECT_FALSE(s.airplane_mode);
  ASSERT_TRUE(s.set_level("volume", 250));
  EXPECT_EQ(s.volume, 100);
  EXPECT_EQ(s.set_level("Volume", 1).error(), "unknown system level Volume");
  EXPECT_EQ(s.toggle_mut("brightness").error(), "unknown system switch brightness");
  EXPECT_EQ(s.level("contrast"), 0);
}

}  // namespace
}  // namespace zl::applications
