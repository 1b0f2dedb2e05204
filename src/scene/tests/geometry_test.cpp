// Transformed bounds, clipped rectangles and the requested screen size.

#include "scene/geometry.hpp"

#include <gtest/gtest.h>

#include "scene/viewport.hpp"
#include "print_rect.hpp"

namespace zl::scene {
namespace {

constexpr int32_t k_max = 2147483647;
constexpr int32_t k_min = -2147483647 - 1;

TEST(TransformBounds, Cases) {
  struct Case {
    const char* name;
    Transform t;
    IntRect in;
    IntRect out;
  };
  const Case cases[] = {
      {"identity keeps the rectangle", {}, {-3, 4, 10, 20}, {-3, 4, 10, 20}},
      {"half scale rounds the far edge down", {512, 0, 0, 512, 0, 0}, {10, 10, 5, 5}, {5, 5, 2, 2}},
      {"negative coordinates round towards minus infinity",
       {512, 0, 0, 512, 0, 0},
       {-3, -3, 0, 0},
       {-2, -2, 0, 0}},
      {"translation", {1024, 0, 0, 1024, 7, -9}, {1, 1, 2, 2}, {8, -8, 2, 2}},
      {"mirror keeps a non-negative width",
       {-1024, 0, 0, 1024, 0, 0},
       {10, 0, 5, 3},
       {-15, 0, 5, 3}},
      {"quarter turn swaps the sides", {0, 1024, -1024, 0, 0, 0}, {0, 0, 10, 4}, {-4, 0, 4, 10}},
      {"far edge held to the largest i32", {}, {k_max - 5, 0, 100, 1}, {k_max - 5, 0, 5, 1}},
      {"whole i32 range stays representable",
       {},
       {k_min, k_min, 4294967295u, 4294967295u},
       {k_min, k_min, 4294967295u, 4294967295u}},
      {"huge scale clamps to the i32 range",
       {k_max, 0, 0, k_max, 0, 0},
       {-k_max, 0, 4294967295u, 1},
       {k_min, 0, 4294967295u, 2097151}},
      {"products past 64 bits do not wrap",
       {k_min, k_min, k_min, k_min, 0, 0},
       {k_min, k_min, 0, 0},
       {k_max, k_max, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(transform_bounds(c.t, c.in), c.out) << c.name;
}

TEST(ClipRect, Cases) {
  struct Case {
    const char* name;
    Transform t;
    IntRect bounds;
    std::optional<IntRect> clip;
    IntRect out;
  };
  const Case cases[] = {
      {"no clip gives the transformed bounds",
       {1024, 0, 0, 1024, 5, 5},
       {0, 0, 10, 10},
       std::nullopt,
       {5, 5, 10, 10}},
      {"overlap", {}, {0, 0, 10, 10}, IntRect{5, -5, 10, 10}, {5, 0, 5, 5}},
      {"clip inside", {}, {0, 0, 10, 10}, IntRect{2, 3, 4, 5}, {2, 3, 4, 5}},
      {"clip beside gives all zero", {}, {0, 0, 10, 10}, IntRect{50, 60, 10, 10}, {0, 0, 0, 0}},
      {"touching edges do not overlap", {}, {0, 0, 10, 10}, IntRect{10, 0, 5, 10}, {0, 0, 0, 0}},
      {"empty clip gives all zero", {}, {0, 0, 10, 10}, IntRect{3, 3, 0, 4}, {0, 0, 0, 0}},
      {"clip far edge past i32 in 64 bits",
       {},
       {k_max - 10, 0, 10, 1},
       IntRect{k_max - 4, 0, 4294967295u, 1},
       {k_max - 4, 0, 4, 1}},
  };
  for (const Case& c : cases) {
    SceneNode node;
    node.transform = c.t;
    node.bounds = c.bounds;
    node.clip = c.clip;
    node.rounded_clip = RoundedClip{{0, 0, 1, 1}, 0};  // never considered
    EXPECT_EQ(clip_rect(node), c.out) << c.name;
  }
}

TEST(Viewport, Limits) {
  struct Case {
    uint32_t width, height;
    bool ok;
  };
  const Case cases[] = {
      {1024, 768, true},     {4096, 4096, true},   {1, 1, true},
      {16777216, 1, true},   {4097, 4096, false},  {0, 10, false},
      {10, 0, false},        {16777217, 1, false}, {4294967295u, 4294967295u, false},
      {65536, 65536, false},  // product wraps 32 bits to 0
  };
  for (const Case& c : cases) {
    const Result<void> r = check_viewport(c.width, c.height);
    EXPECT_EQ(r.has_value(), c.ok) << c.width << "x" << c.height;
    if (!r) {
      EXPECT_EQ(r.error().display(), "invalid: viewport must contain 1..16777216 pixels");
      EXPECT_EQ(r.error().reason, std::nullopt);
    }
  }
}

}  // namespace
}  // namespace zl::scene
