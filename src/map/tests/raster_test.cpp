// The rasteriser: primitives, markers, labels and whole maps checked by
// digest. With ZL_WRITE_PICTURES=1 each whole map is also written as a PNG
// into pictures/ beside this file, for a person to look at.

#include "map/raster.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "common/digest.hpp"
#include "map/layout.hpp"
#include "map_test_util.hpp"
#include "render/png_codec.hpp"

namespace zl::map {
namespace {

using test::place;

struct Colour {
  uint8_t r, g, b;
  bool operator==(const Colour&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Colour& c) {
  return os << "rgb(" << int{c.r} << ", " << int{c.g} << ", " << int{c.b} << ")";
}

constexpr Colour k_bg{0xf2, 0xf0, 0xe9};
constexpr Colour k_white{0xff, 0xff, 0xff};
constexpr Colour k_red{0xd9, 0x30, 0x25};
constexpr Colour k_blue{0x1a, 0x73, 0xe8};
constexpr Colour k_grid_casing{0xd6, 0xd3, 0xcb};
constexpr Colour k_text{0x20, 0x21, 0x24};
constexpr Rgb k_ink{1, 2, 3};
constexpr Colour k_ink_c{1, 2, 3};

Colour pixel(const MapImage& img, int x, int y) {
  const uint8_t* p = &img.rgba.at((static_cast<size_t>(y) * img.width + x) * 4);
  return {p[0], p[1], p[2]};
}

MapImage blank(uint32_t w, uint32_t h) {
  MapLayout l;
  l.width = w;
  l.height = h;
  return rasterize(l).value();
}

// The picture as rows of characters: '.' background, '#' anything else.
std::vector<std::string> mask(const MapImage& img) {
  std::vector<std::string> rows;
  for (uint32_t y = 0; y < img.height; ++y) {
    std::string row;
    for (uint32_t x = 0; x < img.width; ++x) row += pixel(img, x, y) == k_bg ? '.' : '#';
    rows.push_back(row);
  }
  return rows;
}

bool all_opaque(const MapImage& img) {
  for (size_t i = 3; i < img.rgba.size(); i += 4)
    if (img.rgba[i] != 255) return false;
  return true;
}

TEST(Raster, EmptyLayoutAndSizes) {
  const MapImage one = blank(0, 0);
  EXPECT_EQ(one.width, 1u);
  EXPECT_EQ(one.height, 1u);
  EXPECT_EQ(one.rgba, (std::vector<uint8_t>{0xf2, 0xf0, 0xe9, 0xff}));
  EXPECT_EQ(blank(3, 0).rgba.size(), 12u);

  // 2^30 pixels or more would wrap the byte count: refused, not drawn.
  for (auto [w, h] : {std::pair<uint32_t, uint32_t>{65536, 16384},
                      {4294967295u, 0},
                      {4294967295u, 4294967295u}}) {
    MapLayout l;
    l.width = w;
    l.height = h;
    const Result<MapImage> r = rasterize(l);
    ASSERT_FALSE(r.has_value()) << w << " x " << h;
    EXPECT_EQ(r.error().code, ErrorCode::invalid);
  }
}

TEST(Raster, FillPolygon) {
  struct Case {
    const char* what;
    Polygon polygon;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"two points paint nothing", {{0, 0}, {7, 5}}, {".......", ".......", "......."}},
      // Edges at pixel boundaries: pixel centres strictly inside only; the
      // horizontal edges give no crossing.
      {"rectangle", {{2, 0}, {6, 0}, {6, 2}, {2, 2}}, {"..####.", "..####.", "......."}},
      {"rows through vertices are sampled between rows",
       {{3, 0}, {6, 3}, {3, 6}, {0, 3}},
       {"..#....", ".###...", "#####.."}},
      {"even-odd: a bow tie", {{0, 0}, {6, 3}, {6, 0}, {0, 3}}, {"#....#.", "######.", "#....#."}},
      {"partly outside", {{-3, -3}, {3, -3}, {3, 9}, {-3, 9}}, {"###....", "###....", "###...."}},
      // Crossings of edges between 32-bit extremes are exact: the diagonal
      // y = x passes through pixel centres, which lie outside.
      {"32-bit extremes",
       {{-2147483647 - 1, -2147483647 - 1},
        {2147483647, 2147483647},
        {-2147483647 - 1, 2147483647}},
       {".......", "#......", "##....."}},
  };
  for (const Case& c : cases) {
    MapImage img = blank(7, 3);
    fill_polygon(img, c.polygon, k_ink);
    EXPECT_EQ(mask(img), c.want) << c.what;
  }

  // A diamond with vertices on pixel boundaries: 1, 3, 5, 7, 9, 9, 7, 5, 3, 1.
  MapImage img = blank(10, 10);
  fill_polygon(img, {{5, 0}, {10, 5}, {5, 10}, {0, 5}}, k_ink);
  const std::vector<std::string> diamond = {
      "....#.....", "...###....", "..#####...", ".#######..", "#########.",
      "#########.", ".#######..", "..#####...", "...###....", "....#.....",
  };
  EXPECT_EQ(mask(img), diamond);
  EXPECT_EQ(pixel(img, 4, 4), k_ink_c);
  EXPECT_TRUE(all_opaque(img));
}

TEST(Raster, DrawPolyline) {
  struct Case {
    const char* what;
    Polyline line;
    uint32_t width;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"one point paints nothing", {{3, 2}}, 9, {"........", "........", "........", "........"}},
      {"width 1 between pixel rows",
       {{1, 2}, {6, 2}},
       1,
       {"........", ".#####..", ".#####..", "........"}},
      {"width 3, round caps",
       {{2, 2}, {5, 2}},
       3,
       {"..###...", ".#####..", ".#####..", "..###..."}},
      {"a point of width 4 is a disc",
       {{4, 2}, {4, 2}},
       4,
       {"...##...", "..####..", "..####..", "...##..."}},
      {"a corner", {{1, 1}, {6, 1}, {6, 4}}, 1, {".#####..", ".######.", ".....##.", ".....##."}},
      {"far outside: nothing",
       {{-100, -100}, {-50, -100}},
       5,
       {"........", "........", "........", "........"}},
      {"diagonal", {{0, 0}, {7, 3}}, 2, {"####....", ".#####..", "...#####", ".....###"}},
      {"rising diagonal", {{1, 3}, {6, 0}}, 3, {"...####.", ".######.", "#####...", "####...."}},
      {"diagonal between 32-bit extremes",
       {{-2147483647 - 1, -2147483647 - 1}, {2147483647, 2147483647}},
       2,
       {"##......", "###.....", ".###....", "..###..."}},
  };
  for (const Case& c : cases) {
    MapImage img = blank(8, 4);
    draw_polyline(img, c.line, c.width, k_ink);
    EXPECT_EQ(mask(img), c.want) << c.what;
  }

  // Coordinates at the ends of the 32-bit range take the wide path and give
  // the same pixels as a short line along the same row.
  MapImage wide = blank(8, 4), narrow = blank(8, 4);
  draw_polyline(wide, {{-2147483647 - 1, 2}, {2147483647, 2}}, 2, k_ink);
  draw_polyline(narrow, {{-10, 2}, {20, 2}}, 2, k_ink);
  EXPECT_EQ(wide, narrow);
  EXPECT_EQ(mask(wide)[1], "########");

  // A picture whose buffer does not match its size is left alone.
  MapImage broken{{1, 2, 3}, 8, 4};
  draw_polyline(broken, {{0, 0}, {7, 3}}, 3, k_ink);
  fill_polygon(broken, {{0, 0}, {7, 0}, {7, 3}}, k_ink);
  EXPECT_EQ(broken.rgba, (std::vector<uint8_t>{1, 2, 3}));
}

TEST(Raster, RoadCasingAndInnerLine) {
  // Width 2: casing 2, inner 1, so the inner colour covers all but the caps.
  MapLayout l;
  l.width = 20;
  l.height = 10;
  l.items.push_back(GridRoadsItem{2, {{{2, 5}, {17, 5}}}});
  const MapImage img = rasterize(l).value();
  for (int y : {4, 5}) {
    EXPECT_EQ(pixel(img, 0, y), k_bg);
    EXPECT_EQ(pixel(img, 1, y), k_grid_casing);
    for (int x = 2; x <= 16; ++x) EXPECT_EQ(pixel(img, x, y), k_white) << x;
    EXPECT_EQ(pixel(img, 17, y), k_grid_casing);
    EXPECT_EQ(pixel(img, 18, y), k_bg);
  }
  for (int x = 0; x < 20; ++x) {
    EXPECT_EQ(pixel(img, x, 3), k_bg);
    EXPECT_EQ(pixel(img, x, 6), k_bg);
  }
}

TEST(Raster, MarkersAndRoute) {
  struct Case {
    MarkerKind kind;
    Colour ring_colour;  // what lies at each distance from the centre
    std::vector<std::pair<int, Colour>> along;
  };
  const Case cases[] = {
      {MarkerKind::place,
       k_red,
       {{0, k_white}, {2, k_white}, {3, k_red}, {6, k_red}, {7, k_white}, {8, k_white}, {9, k_bg}}},
      {MarkerKind::selected,
       k_red,
       {{3, k_white}, {4, k_red}, {9, k_red}, {11, k_white}, {12, k_bg}}},
      {MarkerKind::route_start,
       k_blue,
       {{2, k_white}, {3, k_blue}, {7, k_blue}, {9, k_white}, {10, k_bg}}},
      {MarkerKind::route_end, k_blue, {{7, k_blue}, {8, k_white}, {10, k_bg}}},
  };
  for (const Case& c : cases) {
    MapLayout l;
    l.width = 40;
    l.height = 40;
    l.items.push_back(MarkersItem{{{"m", "", 20, 20, c.kind}}});
    const MapImage img = rasterize(l).value();
    for (auto [d, colour] : c.along) {
      EXPECT_EQ(pixel(img, 20 + d, 20), colour) << static_cast<int>(c.kind) << " at " << d;
      EXPECT_EQ(pixel(img, 20, 20 - d), colour) << static_cast<int>(c.kind) << " at " << d;
    }
  }

  MapLayout l;
  l.width = 30;
  l.height = 30;
  l.items.push_back(RouteItem{{{5, 25}, {5, 5}, {25, 5}}});
  const MapImage img = rasterize(l).value();
  EXPECT_EQ(pixel(img, 5, 15), k_blue);   // on the line
  EXPECT_EQ(pixel(img, 7, 15), k_blue);   // within 2.5 of it
  EXPECT_EQ(pixel(img, 8, 15), k_white);  // within 4.5: the casing
  EXPECT_EQ(pixel(img, 10, 15), k_bg);
}

TEST(Raster, Labels) {
  // The background colour lightened: (c * 1151395 + 1845521700) >> 23.
  const Colour light{253, 252, 251};
  struct Case {
    const char* what;
    MapLabel label;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      // "I" bold: columns doubled; box 3 wider on each side, rows y-2..y+8.
      {"primary",
       {"I", 4, 2, false, false},
       {".+++++++++", ".+++++++++", ".+++######", ".+++++##++", ".+++++##++", ".+++++##++",
        ".+++++##++", ".+++++##++", ".+++######", ".+++++++++", ".+++++++++"}},
      {"secondary, centred",
       {"I", 4, 2, true, true},
       {"++++++++++", "++++++++++", "++#####+++", "++++#+++++", "++++#+++++", "++++#+++++",
        "++++#+++++", "++++#+++++", "++#####+++", "++++++++++", "++++++++++"}},
      // Cut at the picture's edges, never drawn outside it.
      {"past the top-left corner",
       {"I", -3, -5, false, false},
       {"#+++++....", "###+++....", "++++++....", "++++++....", "..........", "..........",
        "..........", "..........", "..........", "..........", ".........."}},
  };
  for (const Case& c : cases) {
    MapLayout l;
    l.width = 10;
    l.height = 11;
    l.items.push_back(LabelsItem{{c.label}});
    const MapImage img = rasterize(l).value();
    std::vector<std::string> got;
    for (int y = 0; y < 11; ++y) {
      std::string row;
      for (int x = 0; x < 10; ++x) {
        const Colour p = pixel(img, x, y);
        row += p == k_bg ? '.' : p == light ? '+' : '#';
      }
      got.push_back(row);
    }
    EXPECT_EQ(got, c.want) << c.what;
    EXPECT_TRUE(all_opaque(img));
  }

  // Characters outside the font leave the full advance free; a character of
  // several bytes is one character.
  auto draw = [](std::string text) {
    MapLayout l;
    l.width = 40;
    l.height = 12;
    l.items.push_back(LabelsItem{{{std::move(text), 2, 2, false, false}}});
    return rasterize(l).value();
  };
  const MapImage spaced = draw("A A");
  EXPECT_EQ(draw("A~A"), spaced);
  EXPECT_EQ(draw("A\xc3\xa9"
                 "A"),
            spaced);
  EXPECT_EQ(draw("A\xff"
                 "A"),
            spaced);  // one ill-formed byte: one character
  EXPECT_NE(draw("AAA"), spaced);
  EXPECT_EQ(pixel(spaced, 2 + 14 + 1, 2 + 3), k_text);  // the second A's bar
}

// Whole maps, pinned by the SHA-256 of their pixels.
struct Picture {
  const char* name;
  MapView view;
  const char* sha256;
};

// The finest detail level, with the shore along the left and a route.
MapView harbour_town() {
  MapView v;
  v.view = {0, 0, 3600, 5400};
  v.width = 360;
  v.height = 240;
  v.extent = {0, 7400, 0, 9000};
  v.places = {
      place("bakery", "Bakery", "Elm St", 1900, 4100),
      place("school", "School", "Harbour Rd", 900, 4600),
      place("pier", "Pier", "Quay", 3100, 3600),
      place("museum", "Museum", "5th Ave", 3200, 5200),
      place("cafe", "Cafe & Bar", " Elm St ", 1950, 4300),
      place("clinic", "Clinic", "Market Lane", 400, 5300),
      place("lab", "", "Old Mill Way", 2600, 4900),
  };
  v.route = MapRoute{1900, 4100, 3200, 5200};
  v.selected = "school";
  return v;
}

// A coarser level: grid roads of width 2 and a shore along the left.
MapView region() {
  MapView v;
  v.view = {-20000, -30000, 40000, 60000};
  v.width = 240;
  v.height = 160;
  v.extent = {0, 5000, 0, 50000};
  v.places = {place("a", "North Mill", "Mill Road", 30000, 20000),
              place("b", "Old Town", "Main Street", 5000, 25000),
              place("c", "Lighthouse", "Cape Way", -10000, 8000),
              place("d", "Airfield", "Airport Blvd", 10000, 50000)};
  v.route = MapRoute{5000, 25000, 30000, 20000};
  return v;
}

// Too coarse for blocks, grid roads and street names.
MapView coast_overview() {
  MapView v;
  v.view = {0, 0, 300000, 450000};
  v.width = 200;
  v.height = 120;
  v.extent = {0, 150000, 0, 300000};
  v.places = {place("x", "Bay", "Shore Rd", 100000, 200000),
              place("y", "Port", "Dock Ave", 250000, 280000)};
  v.selected = "y";
  return v;
}

void maybe_write_png(const char* name, const MapImage& img) {
  const char* flag = std::getenv("ZL_WRITE_PICTURES");
  if (flag == nullptr || std::string_view(flag) != "1") return;
  const auto png = render::encode_png(img.width, img.height, img.rgba);
  ASSERT_TRUE(png.has_value());
  const auto dir = std::filesystem::path(__FILE__).parent_path() / "pictures";
  std::filesystem::create_directories(dir);
  std::ofstream out(dir / (std::string(name) + ".png"), std::ios::binary);
  out.write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
  ASSERT_TRUE(out.good());
}

TEST(Raster, WholeMapsByDigest) {
  const Picture pictures[] = {
      {"harbour_town", harbour_town(),
       "a73fa4b2a6bedb88ac3baa5653c80643fc10059c9fcce8a9017a535bf7599cc7"},
      {"region", region(), "ea44125345ae334363dc7ae3e063bf8130d578cd8ef2fccf214f315737a3dee9"},
      {"coast_overview", coast_overview(),
       "b6e1f4832ed2777b35c6fa817fb7f9860f03ae0df36e120ef540da81d9c2eff8"},
  };
  for (const Picture& p : pictures) {
    const Result<MapImage> img = render_map_image(p.view);
    ASSERT_TRUE(img.has_value()) << p.name;
    EXPECT_EQ(img->width, p.view.width);
    EXPECT_EQ(img->height, p.view.height);
    EXPECT_EQ(img->rgba.size(), size_t{p.view.width} * p.view.height * 4);
    EXPECT_TRUE(all_opaque(*img)) << p.name;
    const std::string_view bytes(reinterpret_cast<const char*>(img->rgba.data()), img->rgba.size());
    EXPECT_EQ(to_hex(sha256(bytes)), p.sha256) << p.name;
    EXPECT_EQ(render_map_image(p.view), img) << p.name;
    maybe_write_png(p.name, *img);
  }
}

}  // namespace
}  // namespace zl::map
