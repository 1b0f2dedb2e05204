// Route, markers and place labels of the layout.

#include <gtest/gtest.h>

#include <tuple>

#include "map/labels.hpp"
#include "map/layout.hpp"
#include "map/route_markers.hpp"
#include "map_test_util.hpp"

namespace zl::map {
namespace {

using test::city_view;
using test::find_item;
using test::place;

std::vector<MapMarker> markers_of(const MapView& v) {
  return find_item<MarkersItem>(layout(v))->markers;
}

std::vector<MapLabel> place_labels_of(const MapView& v) {
  const MapLayout layout_of_v = layout(v);
  std::vector<MapLabel> out;
  for (const MapLabel& l : find_item<LabelsItem>(layout_of_v)->labels)
    if (!l.secondary) out.push_back(l);
  return out;
}

TEST(Route, NorthSouthThenEastWestInsideThePicture) {
  const Projection p({0, 0, 4000, 6000}, 640, 320);
  struct Case {
    MapRoute route;
    Polyline want;
  };
  const Case cases[] = {
      {{1000, 1500, 3000, 4500}, {{160, 240}, {160, 80}, {480, 80}}},
      // Ends outside the picture are held at its edges.
      {{-5000, -9000, 9000, 9000}, {{0, 320}, {0, 0}, {640, 0}}},
      {{9000, 90000, -90000, -1}, {{640, 0}, {640, 320}, {0, 320}}},
  };
  for (const Case& c : cases) EXPECT_EQ(route_item(c.route, p).polyline, c.want);
}

TEST(Markers, InAndJustAroundTheView) {
  // A twentieth of the spans: 200 of latitude, 300 of longitude.
  MapView v = city_view();
  v.places = {
      place("in", "", "", 2000, 3000),        place("north", "", "", 4200, 3000),
      place("too-north", "", "", 4201, 3000), place("west", "", "", 2000, -300),
      place("too-west", "", "", 2000, -301),  place("south", "", "", -200, 6300),
  };
  const std::vector<MapMarker> want = {
      {"in", "", 320, 160, MarkerKind::place},
      {"north", "", 320, -16, MarkerKind::place},
      {"west", "", -32, 160, MarkerKind::place},
      {"south", "", 672, 336, MarkerKind::place},
  };
  EXPECT_EQ(markers_of(v), want);
}

TEST(Markers, KindsAndRouteEnds) {
  const MapPlace a = place("a", "Mill", "", 1000, 1500);
  const MapPlace b = place("b", "Bakery", "", 3000, 4500);
  const MapPlace c = place("c", "Pier", "", 2000, 3000);
  const MapRoute a_to_b{1000, 1500, 3000, 4500};
  const MapRoute c_to_far{2000, 3000, 500, 600};
  struct Case {
    const char* what;
    std::vector<MapPlace> places;
    std::optional<MapRoute> route;
    std::optional<std::string> selected;
    std::vector<MapMarker> want;
  };
  const Case cases[] = {
      {"no route",
       {a, b},
       std::nullopt,
       std::nullopt,
       {{"a", "Mill", 160, 240, MarkerKind::place}, {"b", "Bakery", 480, 80, MarkerKind::place}}},
      {"route ends are places",
       {c, b, a},
       a_to_b,
       std::nullopt,
       {{"c", "Pier", 320, 160, MarkerKind::place},
        {"b", "Bakery", 480, 80, MarkerKind::route_end},
        {"a", "Mill", 160, 240, MarkerKind::route_start}}},
      {"selected start stays selected",
       {a, b},
       a_to_b,
       std::string("a"),
       {{"a", "Mill", 160, 240, MarkerKind::selected},
        {"b", "Bakery", 480, 80, MarkerKind::route_end}}},
      {"an end that is no place gets an unnamed marker",
       {c},
       c_to_far,
       std::nullopt,
       {{"c", "Pier", 320, 160, MarkerKind::route_start},
        {"", "", 64, 280, MarkerKind::route_end}}},
      {"no place at all",
       {},
       a_to_b,
       std::nullopt,
       {{"", "", 160, 240, MarkerKind::route_start}, {"", "", 480, 80, MarkerKind::route_end}}},
      {"start and end on one pixel",
       {},
       MapRoute{1000, 1500, 1001, 1501},
       std::nullopt,
       {{"", "", 160, 240, MarkerKind::route_start}}},
      {"selection is compared byte for byte",
       {a},
       std::nullopt,
       std::string("A"),
       {{"a", "Mill", 160, 240, MarkerKind::place}}},
  };
  for (const Case& c : cases) {
    MapView v = city_view();
    v.places = c.places;
    v.route = c.route;
    v.selected = c.selected;
    EXPECT_EQ(markers_of(v), c.want) << c.what;
  }
}

TEST(PlaceLabels, BelowAboveOrNone) {
  // Three ordinary places on one spot: below, above, then no room.
  MapView v = city_view();
  v.places = {place("a", "One", "", 2000, 3000), place("b", "Two", "", 2000, 3000),
              place("c", "Three", "", 2000, 3000)};
  const std::vector<MapLabel> want = {{"One", 320, 170, true, false},
                                      {"Two", 320, 143, true, false}};
  EXPECT_EQ(place_labels_of(v), want);

  // A start that is no place gets an unnamed marker and so no label.
  v.places = {place("a", "One", "", 2000, 3000)};
  v.route = MapRoute{1000, 1500, 2000, 3000};
  const std::vector<MapLabel> end_only = {{"One", 320, 171, true, false}};
  EXPECT_EQ(place_labels_of(v), end_only);
}

TEST(PlaceLabels, CrowdedMapsLabelOnlySelectedAndRouteEnds) {
  // 12 or 13 places on a diagonal, far enough apart for every label.
  for (int count : {12, 13}) {
    MapView v = city_view();
    v.view = {0, 0, 40000, 60000};
    for (int k = 0; k < count; ++k) {
      const std::string id = "p" + std::to_string(k);
      v.places.push_back(place(id, "P" + std::to_string(k), "", 2500 * k + 1000, 4000 * k + 1000));
    }
    v.selected = "p3";
    v.route = MapRoute{6000, 9000, 11000, 17000};  // p2 to p4
    std::vector<std::string> labelled;
    for (const MapLabel& l : place_labels_of(v)) labelled.push_back(l.text);
    if (count == 12) {
      // Ranked: selected and route end, then start, then the rest in order.
      const std::vector<std::string> want = {"P3", "P4", "P2", "P0", "P1",  "P5",
                                             "P6", "P7", "P8", "P9", "P10", "P11"};
      EXPECT_EQ(labelled, want);
    } else {
      EXPECT_EQ(labelled, (std::vector<std::string>{"P3", "P4", "P2"}));
    }
  }
}

TEST(PlaceLabels, AvoidOccupiedBoxes) {
  // A named marker at (100, 100); its label box below is (x - w/2 - 3, 108)
  // to (x + w/2 + 3, 119) and above (.., 81) to (.., 92).
  const MapMarker place_marker{"p", "Abc", 100, 100, MarkerKind::place};  // w = 20
  const MapMarker end_marker{"e", "Abc", 100, 100, MarkerKind::route_end};
  const MapLabel blocks_below{"xxxxxxxxxx", 60, 115, false, true};
  const MapLabel blocks_above{"xxxxxxxxxx", 60, 85, false, true};
  const MapLabel touches_below{"x", 110 + 3 + 3, 110, false, true};  // left edge at 113: free
  struct Case {
    const char* what;
    std::vector<MapMarker> markers;
    std::vector<MapLabel> streets;
    std::vector<MapLabel> want;
  };
  const Case cases[] = {
      {"free", {place_marker}, {}, {{"Abc", 100, 110, true, false}}},
      {"touching is no collision",
       {place_marker},
       {touches_below},
       {{"Abc", 100, 110, true, false}}},
      {"below taken", {place_marker}, {blocks_below}, {{"Abc", 100, 83, true, false}}},
      {"both taken, place", {place_marker}, {blocks_below, blocks_above}, {}},
      {"both taken, route end",
       {end_marker},
       {blocks_below, blocks_above},
       {{"Abc", 100, 111, true, false}}},
      {"unnamed", {{"q", "", 100, 100, MarkerKind::selected}}, {}, {}},
      {"rank before order",
       {place_marker, {"s", "Sel", 100, 100, MarkerKind::selected}},
       {},
       {{"Sel", 100, 113, true, false}, {"Abc", 100, 83, true, false}}},
  };
  for (const Case& c : cases) EXPECT_EQ(place_labels(c.markers, c.streets), c.want) << c.what;
}

TEST(PlaceLabels, MeasureAndBox) {
  struct Case {
    MapLabel label;
    LabelBox box;
  };
  const Case cases[] = {
      {{"Abc", 100, 50, true, false}, {100 - 10 - 3, 48, 100 - 10 + 20 + 3, 59}},
      {{"Abc", 100, 50, false, true}, {97, 48, 100 + 17 + 3, 59}},
      {{"", 100, 50, true, false}, {97, 48, 103, 59}},
      // Characters, not bytes: two letters with accents are 13 pixels wide.
      {{"\xc3\xa9\xc3\xa8", 0, 0, true, false}, {-6 - 3, -2, -6 + 13 + 3, 9}},
  };
  for (const Case& c : cases) {
    const LabelBox b = label_box(c.label);
    EXPECT_EQ(std::tie(b.left, b.top, b.right, b.bottom),
              std::tie(c.box.left, c.box.top, c.box.right, c.box.bottom))
        << c.label.text;
  }
}

}  // namespace
}  // namespace zl::map
