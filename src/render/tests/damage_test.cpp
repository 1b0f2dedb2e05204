#include <gtest/gtest.h>

#include <vector>

#include "render/damage.hpp"

namespace zl::render {
namespace {

using scene::IntRect;
using scene::SceneNode;
using Rects = std::vector<IntRect>;

TEST(NormalizeDamage, ClipsSortsDeduplicatesAndMerges) {
  const IntRect frame{0, 0, 100, 50};
  struct Case {
    const char* what;
    Rects in, out;
  };
  const Case cases[] = {
      {"empty", {}, {}},
      {"side by side merge", {{0, 0, 10, 10}, {10, 0, 10, 10}}, {{0, 0, 20, 10}}},
      {"distant stay apart",
       {{20, 20, 10, 10}, {0, 0, 10, 10}},
       {{0, 0, 10, 10}, {20, 20, 10, 10}}},
      {"listed twice", {{3, 3, 4, 4}, {3, 3, 4, 4}}, {{3, 3, 4, 4}}},
      {"inside another", {{0, 0, 30, 30}, {5, 5, 2, 2}}, {{0, 0, 30, 30}}},
      {"clipped at the origin", {{-5, -5, 10, 10}}, {{0, 0, 5, 5}}},
      {"outside or empty dropped",
       {{100, 0, 5, 5}, {0, 50, 5, 5}, {4, 4, 0, 9}, {-9, 0, 9, 9}},
       {}},
      {"edges past the 32-bit range", {{2147483600, 0, 4294967295u, 4}}, {}},
      {"whole frame from a huge rectangle",
       {{-2147483647 - 1, -5, 4294967295u, 4294967295u}},
       {{0, 0, 100, 50}}},
      // Bounding box 270 > 100 + 100: no merge.
      {"overlap too loose to merge",
       {{0, 0, 10, 10}, {5, 8, 10, 10}},
       {{0, 0, 10, 10}, {5, 8, 10, 10}}},
      {"row of three", {{0, 0, 10, 10}, {20, 0, 10, 10}, {10, 0, 10, 10}}, {{0, 0, 30, 10}}},
      // The tall one does not merge with the first square until the square
      // below has: the scan must start again after each merge.
      {"merge restarts the scan",
       {{0, 0, 10, 10}, {10, 0, 10, 20}, {0, 10, 10, 10}},
       {{0, 0, 20, 20}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(normalize_damage(c.in, frame), c.out) << c.what;
  }
}

SceneNode backdrop(uint64_t id, IntRect bounds, uint32_t blur, uint8_t opacity = 255) {
  SceneNode n;
  n.id = id;
  n.bounds = bounds;
  n.primitive = scene::Backdrop{0, blur};
  n.opacity = opacity;
  return n;
}

TEST(BackdropSamplingRegion, BoundsWidenedByThreeBlursWithinTheFrame) {
  struct Case {
    const char* what;
    SceneNode node;
    std::optional<IntRect> region;
  };
  SceneNode box;
  box.bounds = {0, 0, 10, 10};
  const Case cases[] = {
      {"blur 4", backdrop(1, {100, 100, 10, 10}, 4), IntRect{88, 88, 34, 34}},
      {"blur above 48 counts as 48", backdrop(1, {100, 100, 10, 10}, 500), IntRect{0, 0, 254, 254}},
      {"cut at the frame edges", backdrop(1, {-5, 290, 10, 50}, 2), IntRect{0, 284, 11, 16}},
      {"invisible", backdrop(1, {100, 100, 10, 10}, 4, 0), std::nullopt},
      {"outside the frame", backdrop(1, {400, 0, 10, 10}, 4), std::nullopt},
      {"not a backdrop", box, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(backdrop_sampling_region(c.node, 300, 300), c.region) << c.what;
  }
}

TEST(ExpandDamageForBackdrops, GrowsTouchingDamageOverTheWholeRegion) {
  const SceneNode b = backdrop(1, {100, 100, 10, 10}, 4);
  const SceneNode* list[] = {&b};
  struct Case {
    const char* what;
    Rects in, out;
  };
  const Case cases[] = {
      {"touching pixel grows to the region", {{105, 105, 1, 1}}, {{88, 88, 34, 34}}},
      {"covering rectangle stays", {{80, 80, 50, 50}}, {{80, 80, 50, 50}}},
      {"far damage stays", {{0, 0, 5, 5}}, {{0, 0, 5, 5}}},
      {"two touching rectangles become one",
       {{88, 88, 2, 2}, {120, 120, 2, 2}},
       {{88, 88, 34, 34}}},
      {"no damage", {}, {}},
  };
  for (const Case& c : cases) {
    Rects damage = c.in;
    expand_damage_for_backdrops(damage, list, 300, 300);
    EXPECT_EQ(damage, c.out) << c.what;
  }
}

TEST(ExpandDamageForBackdrops, BridgedRegionsEndInOneRectangle) {
  // Regions (88,88,34,34) and (148,88,34,34); the second damage rectangle
  // touches both, the first touches only the left one.
  const SceneNode left = backdrop(1, {100, 100, 10, 10}, 4);
  const SceneNode right = backdrop(2, {160, 100, 10, 10}, 4);
  const SceneNode* list[] = {&left, &right};
  Rects damage = {{90, 90, 1, 1}, {115, 100, 40, 2}};
  expand_damage_for_backdrops(damage, list, 300, 300);
  EXPECT_EQ(damage, (Rects{{88, 88, 94, 34}}));
}

}  // namespace
}  // namespace zl::render
