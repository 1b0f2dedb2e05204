// Projection, detail level, coast noise and polygon clipping.

#include <gtest/gtest.h>

#include <limits>

#include "map/clip.hpp"
#include "map/coast.hpp"
#include "map/projection.hpp"

namespace zl::map {
namespace {

constexpr int64_t k_min = std::numeric_limits<int64_t>::min();
constexpr int64_t k_max = std::numeric_limits<int64_t>::max();

TEST(Projection, MapsWorldToPixels) {
  struct Case {
    MapBounds view;
    uint32_t w, h;
    int64_t lon, lat;
    int32_t x, y;
  };
  const MapBounds v{1000, 2000, 5000, 6000};
  const Case cases[] = {
      {v, 400, 200, 2000, 1000, 0, 200},    // south-west corner
      {v, 400, 200, 6000, 5000, 400, 0},    // north-east corner
      {v, 400, 200, 3000, 3000, 100, 100},  // inside
      // Division truncates toward zero, not toward minus infinity.
      {v, 400, 200, 1999, 999, 0, 200},
      {v, 400, 200, 1989, 5001, -1, 0},
      {v, 400, 200, 1991, 5020, 0, -1},
      // Far outside: clamped to +-1048576.
      {v, 400, 200, -1000000000000, 1000000000000, -1048576, -1048576},
      {v, 400, 200, 1000000000000, -1000000000000, 1048576, 1048576},
      // Empty and inverted bounds count as a span of 1.
      {{7, 7, 7, 7}, 10, 20, 7, 7, 0, 20},
      {{7, 7, 7, 7}, 10, 20, 8, 8, 10, 0},
      {{9, 9, 7, 7}, 10, 20, 10, 10, 10, 0},
      // The whole 64-bit range: spans and products do not overflow.
      {{k_min, k_min, k_max, k_max}, 640, 320, k_max, k_max, 640, 0},
      {{k_min, k_min, k_max, k_max}, 640, 320, 0, 0, 320, 160},
      {{k_min, k_min, k_max, k_max}, 640, 320, k_min, k_min, 0, 320},
      {{-100, -100, 100, 100}, 4294967295u, 4294967295u, 100, -100, 1048576, 1048576},
  };
  for (const Case& c : cases) {
    const Projection p(c.view, c.w, c.h);
    EXPECT_EQ(p.x(c.lon), c.x) << "lon " << c.lon;
    EXPECT_EQ(p.y(c.lat), c.y) << "lat " << c.lat;
  }
}

TEST(Projection, RawValuesAreUnclamped) {
  const Projection p({0, 0, 1000, 1000}, 100, 100);
  EXPECT_EQ(static_cast<int64_t>(p.raw_x(20000000000)), 2000000000);
  EXPECT_EQ(static_cast<int64_t>(p.raw_y(20000000000)), 100 - 2000000000);
  EXPECT_EQ(p.x(20000000000), 1048576);
}

TEST(Projection, DetailLevelFollowsPixelsPerBlock) {
  struct Case {
    int64_t lat_span;  // with a 320-pixel picture
    uint64_t ppu;
    int64_t bl, bw;
    uint32_t road;
  };
  const Case cases[] = {
      {5000, 96, 500, 733, 5},      {5001, 95, 1500, 2200, 3}, {34285, 14, 1500, 2200, 3},
      {34286, 13, 4500, 6600, 3},   {96000, 5, 4500, 6600, 3}, {96001, 4, 13500, 19800, 2},
      {240000, 2, 13500, 19800, 2}, {240001, 1, 0, 0, 0},      {480001, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const Projection p({0, 0, c.lat_span, 1000}, 640, 320);
    EXPECT_EQ(p.ppu(), c.ppu) << c.lat_span;
    const auto d = detail_for(p.ppu());
    if (c.bl == 0) {
      EXPECT_FALSE(d.has_value()) << c.lat_span;
    } else {
      ASSERT_TRUE(d.has_value()) << c.lat_span;
      EXPECT_EQ(d->block_height, c.bl);
      EXPECT_EQ(d->block_width, c.bw);
      EXPECT_EQ(d->grid_road_width, c.road);
    }
  }
}

TEST(Coast, NoiseAndShore) {
  // Reference values of the step hash, computed independently.
  const std::pair<int64_t, uint64_t> steps[] = {
      {0, 1646}, {1, 3593}, {-1, 6198}, {2, 4384}, {123456, 5459}, {k_min, 870}, {k_max, 390}};
  for (auto [k, n] : steps) EXPECT_EQ(coast_hash(k), n) << k;

  const Coast coast({0, 1000, 0, 61000});  // offset = 60000 / 6
  const std::pair<int64_t, int64_t> noise[] = {
      {0, 1646},
      {9000, 3593},
      {4500, 1646 + 973},  // (3593 - 1646) * 4500 / 9000 = 973.5, truncated
      {-9000, 6198},
      {-8999, 6198},  // (1646 - 6198) / 9000 = -0.5, truncated toward zero
      {-4500, 6198 - 2276},
  };
  for (auto [lat, value] : noise) {
    EXPECT_EQ(coast.noise(lat), value) << lat;
    EXPECT_EQ(static_cast<int64_t>(coast.at(lat)), 1000 - 10000 - value) << lat;
  }
  EXPECT_TRUE(coast.on_land(0, 1000 - 10000 - 1646 + 1));
  EXPECT_FALSE(coast.on_land(0, 1000 - 10000 - 1646));

  // A narrow or inverted extent keeps the smallest offset, 4400.
  EXPECT_EQ(static_cast<int64_t>(Coast({0, 500, 0, 400}).at(0)), 500 - 4400 - 1646);
  EXPECT_EQ(static_cast<int64_t>(Coast({0, 0, 0, 26400}).at(0)), -4400 - 1646);
  EXPECT_EQ(static_cast<int64_t>(Coast({0, 0, 0, 26406}).at(0)), -4401 - 1646);
}

TEST(ClipPolygon, AgainstThePicture) {
  struct Case {
    const char* what;
    Polygon in;
    uint32_t w, h;
    Polygon out;
  };
  const Case cases[] = {
      {"inside",
       {{0, 0}, {10, 0}, {10, 10}, {0, 10}},
       20,
       20,
       {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
      {"past the right edge",
       {{10, 5}, {30, 5}, {30, 15}, {10, 15}},
       20,
       20,
       {{10, 5}, {20, 5}, {20, 15}, {10, 15}}},
      {"crossing truncated toward zero",
       {{-5, 0}, {5, 0}, {5, 7}},
       100,
       100,
       {{0, 4}, {0, 0}, {5, 0}, {5, 7}}},
      {"covering the picture",
       {{-5, -5}, {25, -5}, {25, 25}, {-5, 25}},
       20,
       20,
       {{0, 20}, {0, 0}, {20, 0}, {20, 20}}},
      {"outside", {{-10, -10}, {-5, -10}, {-5, -5}}, 20, 20, {}},
      {"beyond the right edge", {{30, 5}, {40, 5}, {40, 15}, {30, 15}}, 20, 20, {}},
      {"repeated vertices dropped",
       {{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 0}},
       20,
       20,
       {{0, 0}, {10, 0}, {10, 10}}},
      {"zero width collapses", {{5, 0}, {5, 0}, {5, 9}, {5, 9}}, 20, 20, {{5, 0}, {5, 9}}},
      {"empty", {}, 20, 20, {}},
      {"extreme 32-bit corners",
       {{-2147483647 - 1, -2147483647 - 1},
        {2147483647, -2147483647 - 1},
        {2147483647, 2147483647}},
       10,
       10,
       {{10, 0}, {10, 10}, {0, 0}}},
  };
  for (const Case& c : cases) EXPECT_EQ(clip_polygon(c.in, c.w, c.h), c.out) << c.what;
}

}  // namespace
}  // namespace zl::map
