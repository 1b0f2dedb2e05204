#include "environment/window_list.hpp"

#include <gtest/gtest.h>

#include "environment/work_area.hpp"

namespace zl::environment {
namespace {

using scene::IntRect;

TEST(WorkArea, InsetsPerFamilyNeverLeaveAnEmptyArea) {
  struct Case {
    uint8_t family;
    uint32_t width, height;
    applications::Rect want;
  };
  const Case cases[] = {
      {0, 1280, 800, {0, 28, 1280, 694}},
      {0, 1280, 100, {0, 28, 1280, 1}},  // the insets exceed the height
      {1, 1280, 800, {0, 0, 1280, 748}},
      {2, 60, 500, {68, 32, 1, 468}},  // the launcher is wider than the screen
      {2, 1280, 20, {68, 32, 1212, 1}},
      {3, 390, 844, {0, 0, 390, 844}},
      {4, 412, 915, {0, 0, 412, 915}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(work_area(c.family, c.width, c.height), c.want)
        << int(c.family) << " " << c.width << "x" << c.height;
}

TEST(ExposedRect, LargestUncoveredPieceWithTiesToTheTopThenLeft) {
  const IntRect r{0, 0, 100, 100};
  struct Case {
    const char* name;
    std::vector<IntRect> covers;
    std::optional<IntRect> want;
  };
  const Case cases[] = {
      {"nothing above", {}, r},
      {"left half covered", {{0, 0, 50, 100}}, IntRect{50, 0, 50, 100}},
      {"fully covered", {{-10, -10, 200, 200}}, std::nullopt},
      {"middle band: equal strips, top wins", {{0, 40, 100, 20}}, IntRect{0, 0, 100, 40}},
      {"centre square: equal side strips, left wins",
       {{-5, 0, 5, 100}, {40, -5, 20, 110}},
       IntRect{0, 0, 40, 100}},
      {"touching edge cuts nothing", {{100, 0, 50, 100}}, r},
      {"two covers cut in turn", {{0, 0, 100, 30}, {0, 30, 60, 70}}, IntRect{60, 30, 40, 70}},
  };
  for (const Case& c : cases) EXPECT_EQ(exposed_rect(r, c.covers), c.want) << c.name;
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
  const auto list = window_list(0, views);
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
  const applications::Rect work = work_area(1, 800, 600);
  WindowView overlay = view(k_app_overlay_window, work);
  overlay.app = "custom";
  const auto list = window_list(
      1, {view(1, {10, 10, 100, 100}), view(2, {300, 300, 50, 50}), std::move(overlay)});
  ASSERT_EQ(list.size(), 3u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(list[i].occluded_by, std::vector<uint64_t>{k_app_overlay_window}) << i;
    EXPECT_FALSE(list[i].exposed) << i;
  }
  EXPECT_EQ(list[2].id, k_app_overlay_window);
  EXPECT_EQ(list[2].z, 2u);
}

}  // namespace
}  // namespace zl::environment
