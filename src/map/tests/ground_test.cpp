// Ground features and named streets of the layout.

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <set>

#include "map/coast.hpp"
#include "map/layout.hpp"
#include "map/streets.hpp"
#include "map_test_util.hpp"

namespace zl::map {
namespace {

using test::city_view;
using test::find_item;
using test::kinds;
using test::place;

TEST(Streets, MajorOrMinor) {
  const std::pair<const char*, bool> cases[] = {
      {"Main St", false},
      {"MAIN ST", false},
      {"Elm Street.", false},
      {"Quarry Rd", false},
      {"Old Row", false},
      {"Bay Court", false},
      {"5th Ave", true},
      {"Ocean HWY", true},
      {"Park Boulevard", true},
      {"Sunset Blvd!", true},
      {"Skyline Parkway", true},
      // No known suffix: even XOR of all bytes means major.
      {"Kings Cross", true},
      {"Rue Verte", true},
      {"Quay", true},
      {"Route 66", false},
      {"Harbor Walk", false},
      {"St-Laurent", false},
      {"", true},
      {"!!!", false},
  };
  for (auto [text, major] : cases) EXPECT_EQ(is_major_street(text), major) << text;
}

TEST(Streets, RowsColumnsAndLabels) {
  MapView v = city_view();
  v.places = {
      place("a", "A", "Elm St", 2000, 100),      // east-west, row 1500
      place("b", "B", "  Elm St\t", 3500, 100),  // same text once trimmed
      place("c", "C", "5th Ave", 100, 3000),     // north-south, column 2200
      place("d", "D", "MAIN ST", 3400, 100),     // capital suffix: east-west, row 3000
      place("e", "E", "Oak Ave", 100, 5000),     // column 4400
      place("f", "F", " \u3000 ", 100, 100),     // blank: no street
      place("g", "G", "", 100, 100),
  };
  const MapLayout l = layout(v);
  const StreetsItem* streets = find_item<StreetsItem>(l);
  ASSERT_NE(streets, nullptr);
  EXPECT_EQ(streets->width, 6u);
  const std::vector<MapStreet> want_streets = {
      {"Elm St", {{0, 200}, {640, 200}}},
      {"5th Ave", {{234, 0}, {234, 320}}},
      {"MAIN ST", {{0, 80}, {640, 80}}},
      {"Oak Ave", {{469, 0}, {469, 320}}},
  };
  EXPECT_EQ(streets->streets, want_streets);
  const LabelsItem* labels = find_item<LabelsItem>(l);
  ASSERT_NE(labels, nullptr);
  const std::vector<MapLabel> want_labels = {
      {"Elm St", 10, 187, false, true},
      {"5th Ave", 240, 6, false, true},
      {"MAIN ST", 190, 67, false, true},  // third label: 90 * (2 mod 3) further right
      {"Oak Ave", 475, 30, false, true},  // two labels above y 103 so far: 12 * 2 lower
  };
  ASSERT_GE(labels->labels.size(), want_labels.size());
  EXPECT_EQ(std::vector<MapLabel>(labels->labels.begin(), labels->labels.begin() + 4), want_labels);
}

TEST(Streets, RowsOutsideThePictureAreSkipped) {
  struct Case {
    int64_t lat;
    bool drawn;
  };
  const Case cases[] = {
      {-700, false},  // row 0 lies on the bottom edge (y = H)
      {-800, false},  // row -1500 below it
      {760, true},    // row 1500
      {3749, true},   // row 3000
      {3750, false},  // row 4500, above the top edge
  };
  for (const Case& c : cases) {
    MapView v = city_view();
    v.places = {place("a", "A", "Elm St", c.lat, 100)};
    const MapLayout l = layout(v);
    EXPECT_EQ(find_item<StreetsItem>(l)->streets.size(), c.drawn ? 1u : 0u) << c.lat;
    // A skipped street has no label either.
    size_t street_labels = 0;
    for (const MapLabel& label : find_item<LabelsItem>(l)->labels) street_labels += label.secondary;
    EXPECT_EQ(street_labels, c.drawn ? 1u : 0u) << c.lat;
  }
  // A text whose first place was off the picture is still made by a later one.
  MapView v = city_view();
  v.places = {place("a", "", "Elm St", -700, 100), place("b", "", "Elm St", 2000, 100)};
  const MapLayout l = layout(v);
  const StreetsItem* streets = find_item<StreetsItem>(l);
  ASSERT_EQ(streets->streets.size(), 1u);
  EXPECT_EQ(streets->streets[0].points[0].y, 200);
}

TEST(Streets, MajorStreetStartsAtTheFirstLandRowNearTheTop) {
  // The coast runs between longitudes 9000 and 15600 of this view.
  MapView v = city_view();
  v.view = {0, 0, 40000, 60000};
  v.extent = {0, 20000, 0, 30000};
  v.places = {place("w", "", "West Ave", 100, 4400), place("e", "", "East Ave", 100, 17600)};
  const MapLayout l = layout(v);
  const StreetsItem* streets = find_item<StreetsItem>(l);
  ASSERT_EQ(streets->streets.size(), 2u);
  // In the water on every row tried: it starts at the last row tried, 57000
  // below the rounded top edge (40500), which is below the picture.
  EXPECT_EQ(streets->streets[0].points, (Polyline{{46, 452}, {46, 320}}));
  // On land at once: from above the picture, held at its top edge.
  EXPECT_EQ(streets->streets[1].points, (Polyline{{187, 0}, {187, 320}}));
}

TEST(Ground, ItemOrderByDetailLevel) {
  MapView v = city_view();
  v.places = {place("a", "A", "Elm St", 2000, 100)};
  EXPECT_EQ(kinds(layout(v)), (std::vector<uint32_t>{1, 2, 3, 4, 6, 7}));
  v.route = MapRoute{1000, 1000, 3000, 5000};
  EXPECT_EQ(kinds(layout(v)), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7}));

  // ppu 1: no blocks, parks, grid roads or street labels; streets 3 wide.
  v.view = {0, 0, 240001, 360000};
  v.route.reset();
  v.places = {place("a", "", "Elm St", 120000, 100)};
  const MapLayout coarse = layout(v);
  EXPECT_EQ(kinds(coarse), (std::vector<uint32_t>{4, 6, 7}));
  EXPECT_EQ(find_item<StreetsItem>(coarse)->width, 3u);
  EXPECT_EQ(find_item<StreetsItem>(coarse)->streets.size(), 1u);
  EXPECT_TRUE(find_item<LabelsItem>(coarse)->labels.empty());
}

TEST(Ground, WaterWestOfTheCoast) {
  MapView v = city_view();
  v.extent = {0, 9000, 0, 11000};  // coast at 4600 - noise: inside the view
  const MapLayout l = layout(v);
  const WaterItem* water = find_item<WaterItem>(l);
  ASSERT_NE(water, nullptr);
  EXPECT_EQ(item_kind(l.items.front()), 0u);
  ASSERT_EQ(water->polygons.size(), 1u);
  const Polygon& poly = water->polygons[0];
  ASSERT_GE(poly.size(), 3u);
  const Coast coast(v.extent);
  const Projection p(v.view, v.width, v.height);
  for (const MapPoint& pt : poly) {
    EXPECT_TRUE(pt.x >= 0 && pt.x <= 640 && pt.y >= 0 && pt.y <= 320);
  }
  // The sea reaches the left edge from top to bottom.
  EXPECT_TRUE(std::ranges::find(poly, MapPoint{0, 0}) != poly.end());
  EXPECT_TRUE(std::ranges::find(poly, MapPoint{0, 320}) != poly.end());

  // No block lies west of the shore, which is furthest west at the top.
  const BlocksItem* blocks = find_item<BlocksItem>(l);
  ASSERT_FALSE(blocks->polygons.empty());
  for (const Polygon& block : blocks->polygons)
    for (const MapPoint& pt : block) EXPECT_GE(pt.x, p.x(coast.at(4500)));
}

TEST(Ground, NoWaterWhenTheCoastIsWestOfThePicture) {
  MapView v = city_view();
  const MapLayout l = layout(v);
  EXPECT_EQ(find_item<WaterItem>(l), nullptr);
  // Every cell of the grid around the view is land: each one whose hash keeps
  // it yields a block or a park. FNV-1a over i, j (8 bytes each) and 1.
  auto fate = [](int64_t i, int64_t j) {
    uint64_t h = 0xcbf29ce484222325ULL;
    for (int64_t v : {i, j})
      for (int b = 0; b < 8; ++b)
        h = (h ^ ((static_cast<uint64_t>(v) >> (8 * b)) & 0xff)) * 0x100000001b3ULL;
    h = (h ^ 1) * 0x100000001b3ULL;
    return h % 100;
  };
  size_t parks = 0, blocks = 0;
  for (int64_t i = -1; i <= 9; ++i)      // latitudes 0..4000 in rows of 500
    for (int64_t j = -1; j <= 9; ++j) {  // longitudes 0..6000 in columns of 733
      // Cells outside the picture are clipped away.
      const bool visible = i >= 0 && i <= 7 && j >= 0 && j <= 8;
      if (!visible) continue;
      const uint64_t r = fate(i, j);
      if (r < 9)
        ++parks;
      else if (r < 55)
        ++blocks;
    }
  EXPECT_EQ(find_item<ParksItem>(l)->polygons.size(), parks);
  EXPECT_EQ(find_item<BlocksItem>(l)->polygons.size(), blocks);
  EXPECT_GT(blocks, 0u);
}

TEST(Ground, GridRoads) {
  MapView v = city_view();
  v.extent = {0, 9000, 0, 11000};
  const MapLayout l = layout(v);
  const GridRoadsItem* roads = find_item<GridRoadsItem>(l);
  ASSERT_NE(roads, nullptr);
  EXPECT_EQ(roads->width, 5u);
  const Coast coast(v.extent);
  const Projection p(v.view, v.width, v.height);
  // East-west roads first, every 500 units from the shore to the right edge.
  std::vector<Polyline> east_west;
  for (int64_t lat = -500; lat <= 4500; lat += 500) {
    const int32_t y = p.y(lat);
    if (p.raw_y(lat) < 0 || y >= 320) continue;
    east_west.push_back({{std::max(p.x(coast.at(lat)), 0), y}, {640, y}});
  }
  ASSERT_GT(roads->polylines.size(), east_west.size());
  EXPECT_EQ(
      std::vector<Polyline>(roads->polylines.begin(), roads->polylines.begin() + east_west.size()),
      east_west);
  // Then vertical runs, columns from west to east, each down a stretch of land.
  int32_t last_x = -1;
  for (size_t k = east_west.size(); k < roads->polylines.size(); ++k) {
    const Polyline& r = roads->polylines[k];
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].x, r[1].x);
    EXPECT_LT(r[0].y, r[1].y);
    EXPECT_GE(r[0].x, last_x);
    last_x = r[0].x;
  }
}

TEST(Layout, ExtremeCoordinates) {
  constexpr int64_t lo = std::numeric_limits<int64_t>::min();
  constexpr int64_t hi = std::numeric_limits<int64_t>::max();
  MapView v = city_view();
  // The widest extent puts the coast far west; wrapped 64-bit arithmetic
  // would put it east of everything and drown the picture.
  v.extent = {0, lo, 0, hi};
  v.places = {place("a", "Far", "Elm St", hi, lo), place("b", "Away", "5th Ave", lo, hi)};
  v.route = MapRoute{lo, lo, hi, hi};
  const MapLayout l = layout(v);
  EXPECT_EQ(kinds(l), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_TRUE(find_item<StreetsItem>(l)->streets.empty());
  EXPECT_EQ(find_item<RouteItem>(l)->polyline, (Polyline{{0, 320}, {0, 0}, {640, 0}}));
  const std::vector<MapMarker> ends = {{"", "", -1048576, 1048576, MarkerKind::route_start},
                                       {"", "", 1048576, -1048576, MarkerKind::route_end}};
  EXPECT_EQ(find_item<MarkersItem>(l)->markers, ends);

  // A view at the very top of the range: the grid walks past it without
  // wrapping around.
  v = city_view();
  v.view = {hi - 4000, hi - 6000, hi, hi};
  v.extent = {0, hi - 100000, 0, hi - 90000};
  const MapLayout top = layout(v);
  EXPECT_EQ(kinds(top), (std::vector<uint32_t>{1, 2, 3, 4, 6, 7}));
  EXPECT_FALSE(find_item<GridRoadsItem>(top)->polylines.empty());
  v.view = {lo, lo, lo + 4000, lo + 6000};
  v.extent = {0, lo, 0, lo + 10000};
  EXPECT_FALSE(find_item<GridRoadsItem>(layout(v))->polylines.empty());
}

TEST(Layout, SameViewSameLayout) {
  MapView v = city_view();
  v.extent = {0, 9000, 0, 11000};
  v.route = MapRoute{500, 5000, 3500, 2000};
  v.selected = "b";
  v.places = {place("a", "Mill", "Elm St", 500, 5000), place("b", "Bakery", "5th Ave", 3500, 2000),
              place("c", "Pier", "Quay", 2000, 4000)};
  const MapLayout first = layout(v);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(layout(v), first);
  EXPECT_EQ(first.width, 640u);
  EXPECT_EQ(first.height, 320u);
}

}  // namespace
}  // namespace zl::map
