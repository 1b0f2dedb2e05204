#include "environment/desktop/window_list.hpp"

#include <gtest/gtest.h>

#include "environment/desktop/work_area.hpp"

namespace zl::environment::desktop {
namespace {

using scene::IntRect;

TEST(WorkArea, InsetsPerFamilyNeverLeaveAnEmptyArea) {
  struct Case {
    std::optional<OsFamily> family;
    uint32_t width, height;
    applications::Rect want;
  };
  const Case cases[] = {
      {OsFamily::macos, 1280, 800, {0, 28, 1280, 694}},
      {OsFamily::macos, 1280, 100, {0, 28, 1280, 1}},  // the insets exceed the height
      {OsFamily::windows, 1280, 800, {0, 0, 1280, 748}},
      {OsFamily::ubuntu, 60, 500, {68, 32, 1, 468}},  // the launcher is wider than the screen
      {OsFamily::ubuntu, 1280, 20, {68, 32, 1212, 1}},
      {OsFamily::ios, 390, 844, {0, 0, 390, 844}},
      {OsFamily::android, 412, 915, {0, 0, 412, 915}},
      {std::nullopt, 1280, 800, {0, 0, 1280, 800}},  // no desktop
  };
  for (const Case& c : cases)
    EXPECT_EQ(work_area(c.family, c.width, c.height), c.want)
        << (c.family ? applications::to_string(*c.family) : "none") << " " << c.width << "x"
        << c.height;
}

WindowView view(uint64_t id, applications::Rect frame, bool minimized = false) {
  WindowView v;
  v.window = id;
  v.app = "terminal";
  v.title = "w" + std::to_string(id);
  v.frame = frame;
  v.minimized = minimized;
  v.tabs = {"a"};
  v.active_tab = 0;
  return v;
}

TEST(WindowList, OcclusionSkipsMinimizedWindowsAndSharedEdges) {
  const std::vector<WindowView> views = {
      view(1, {0, 0, 100, 100}), view(2, {100, 0, 100, 100}),  // shares the right edge of 1
      view(3, {50, 50, 100, 100}, true),                       // minimized, over both
      view(4, {50, 0, 100, 100}),  // over the right half of 1 and the left of 2
  };
  const auto list = window_list(OsFamily::macos, views);
  ASSERT_EQ(list.size(), 4u);
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(list[i].z, i);
  EXPECT_EQ(list[0].occluded_by, std::vector<uint64_t>{4});
  EXPECT_EQ(list[0].exposed, (IntRect{0, 0, 50, 100}));
  EXPECT_EQ(list[1].occluded_by, std::vector<uint64_t>{4});
  EXPECT_EQ(list[1].exposed, (IntRect{150, 0, 50, 100}));
  EXPECT_TRUE(list[2].occluded_by.empty());
  EXPECT_FALSE(list[2].exposed);
  EXPECT_TRUE(list[3].occluded_by.empty());
  EXPECT_EQ(list[3].exposed, list[3].bounds);
  EXPECT_EQ(list[3].bounds, (IntRect{50, 0, 100, 100}));
  EXPECT_EQ(list[3].tabs, std::vector<std::string>{"a"});
}

TEST(WindowList, ApplicationOverlayOccludesEveryWindowOnTheWorkArea) {
  const applications::Rect work = work_area(OsFamily::windows, 800, 600);
  WindowView overlay = view(k_app_overlay_window, work);
  overlay.app = "custom";
  const auto list =
      window_list(OsFamily::windows,
                  {view(1, {10, 10, 100, 100}), view(2, {300, 300, 50, 50}), std::move(overlay)});
  ASSERT_EQ(list.size(), 3u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(list[i].occluded_by, std::vector<uint64_t>{k_app_overlay_window}) << i;
    EXPECT_FALSE(list[i].exposed) << i;
  }
  EXPECT_EQ(list[2].id, k_app_overlay_window);
  EXPECT_EQ(list[2].z, 2u);
}

}  // namespace
}  // namespace zl::environment::desktop
