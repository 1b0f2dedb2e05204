#include "render/assets.hpp"
#include "render/frame_renderer.hpp"
#include "render/node_painter.hpp"
#include "render/node_resources.hpp"
#include "render/text_raster.hpp"

#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace zl::render {
namespace {

using scene::Color;
using scene::IntRect;
using scene::PathPoint;
using scene::SceneNode;
using Px = std::array<uint8_t, 4>;

constexpr Px k_clear{0, 0, 0, 0};

// A frame of w x h pixels all set to `bg`, painted through paint_node.
struct Canvas {
  FrameRenderer renderer;
  Canvas(uint32_t w, uint32_t h, Px bg = k_clear) {
    renderer.frame.width = w;
    renderer.frame.height = h;
    renderer.frame.pixels.resize(size_t{w} * h * 4);
    for (size_t i = 0; i < renderer.frame.pixels.size(); ++i) renderer.frame.pixels[i] = bg[i % 4];
  }
  IntRect whole() const { return {0, 0, renderer.frame.width, renderer.frame.height}; }
  void paint(const SceneNode& node, const TextRaster* text = nullptr,
             const assets::AssetImage* asset = nullptr, const ShadowMask* shadow = nullptr,
             const BackdropSample* backdrop = nullptr) {
    paint_node(renderer, node, whole(), text, asset, shadow, backdrop);
  }
  Px at(uint32_t x, uint32_t y) const {
    const uint8_t* p = renderer.frame.pixels.data() + (size_t{y} * renderer.frame.width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
  }
};

SceneNode node_with(IntRect bounds, scene::Primitive primitive) {
  SceneNode node;
  node.id = 1;
  node.bounds = bounds;
  node.primitive = std::move(primitive);
  return node;
}

// An image whose texel (x, y) is (x, y, 7, 255), so a pixel tells which texel
// reached it.
scene::Image coordinate_image(uint32_t w, uint32_t h) {
  scene::Image img{w, h, {}};
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      img.rgba.insert(img.rgba.end(), {static_cast<uint8_t>(x), static_cast<uint8_t>(y), 7, 255});
    }
  }
  return img;
}

// ---- rounded coverage ---------------------------------------------------------

TEST(RoundedCoverage, CornersAreSampledAndTheRestIsFull) {
  struct Case {
    int64_t x, y;
    uint32_t w, h, r;
    uint8_t want;
  };
  const Case cases[] = {
      // 10 x 10 with radius 3: a quarter circle in each corner.
      {0, 0, 10, 10, 3, 0},
      {0, 1, 10, 10, 3, 143},
      {1, 0, 10, 10, 3, 143},
      {2, 0, 10, 10, 3, 239},
      {1, 1, 10, 10, 3, 255},
      {3, 0, 10, 10, 3, 255},
      {9, 9, 10, 10, 3, 0},
      {9, 8, 10, 10, 3, 143},
      {8, 0, 10, 10, 3, 143},
      {0, 8, 10, 10, 3, 143},
      // The radius is limited to half the shorter side.
      {0, 0, 10, 10, 10, 0},
      {5, 5, 10, 10, 10, 255},
      {4, 4, 10, 10, 10, 255},
      // Outside the rectangle, and radius 0.
      {-1, 5, 10, 10, 3, 0},
      {10, 5, 10, 10, 3, 0},
      {5, 10, 10, 10, 3, 0},
      {0, 0, 10, 10, 0, 255},
      {0, 0, 0, 0, 0, 0},
      // Huge sides and radius must not overflow.
      {0, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0},
      {1u << 30, 1u << 30, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 255},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rounded_coverage(c.x, c.y, c.w, c.h, c.r), c.want)
        << c.x << "," << c.y << " in " << c.w << "x" << c.h << " r" << c.r;
  }
}

// ---- polyline distance --------------------------------------------------------

TEST(NearPolyline, SegmentsEndsAndClosingSegment) {
  const std::vector<PathPoint> line{{0, 0}, {10, 0}};
  const std::vector<PathPoint> corner{{0, 0}, {10, 0}, {10, 10}};
  struct Case {
    const std::vector<PathPoint>* pts;
    EighthPoint q;
    bool closed;
    uint32_t limit;
    bool want;
  };
  const Case cases[] = {
      {&line, {40, 8}, false, 8, true},  // beside the middle, on the limit
      {&line, {40, 9}, false, 8, false},
      {&line, {-6, 8}, false, 10, true},  // before the start: distance to it is 10
      {&line, {-7, 8}, false, 10, false},
      {&line, {86, -8}, false, 10, true},    // beyond the end
      {&corner, {40, 40}, false, 8, false},  // near only the closing segment
      {&corner, {40, 40}, true, 8, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(near_polyline(c.q, *c.pts, c.closed, c.limit), c.want) << c.q.x << "," << c.q.y;
  }
  EXPECT_FALSE(near_polyline({0, 0}, std::vector<PathPoint>{{0, 0}}, true, 100));
  EXPECT_FALSE(near_polyline({0, 0}, std::vector<PathPoint>{}, true, 100));
}

TEST(NearPolyline, ExactAcrossTheWhole32BitRange) {
  constexpr int32_t lo = std::numeric_limits<int32_t>::min();
  constexpr int32_t hi = std::numeric_limits<int32_t>::max();
  const std::vector<PathPoint> diagonal{{lo, lo}, {hi, hi}};
  // On the line through the middle, and 8/sqrt(2) off it.
  EXPECT_TRUE(near_polyline({0, 0}, diagonal, false, 0));
  EXPECT_TRUE(near_polyline({0, 8}, diagonal, false, 6));
  EXPECT_FALSE(near_polyline({0, 8}, diagonal, false, 5));
  // Inside the segment's box but far from it: the products exceed 128 bits.
  EXPECT_FALSE(near_polyline({int64_t{hi} * 8, int64_t{lo} * 8}, diagonal, false, 0xFFFFFFFFu));
}

// ---- transforms ---------------------------------------------------------------

// Division whose remainder is never negative.
int64_t euclid_div(int64_t n, int64_t d) {
  const int64_t q = n / d;
  return n % d < 0 ? (d > 0 ? q - 1 : q + 1) : q;
}

TEST(PaintNode, MapsEachPixelBackThroughTheInverseTransform) {
  struct Case {
    const char* name;
    scene::Transform t;
    IntRect bounds;
  };
  const Case cases[] = {
      {"rotated 90", {0, 1024, -1024, 0, 6, 1}, {1, 1, 3, 4}},
      {"mirrored", {-1024, 0, 0, 1024, 7, 0}, {1, 1, 3, 4}},
      // det < 0 with inexact quotients: remainders stay non-negative.
      {"mirrored and doubled", {-2048, 0, 0, 2048, 8, 1}, {1, 1, 3, 4}},
      // det > 0 with negative numerators: floor, not truncation.
      {"scaled by 1.5", {1536, 0, 0, 1536, 5, 6}, {-3, -3, 3, 4}},
      {"sheared", {1024, 0, 512, 1024, 0, 0}, {1, 1, 3, 4}},
      // Coefficients beyond 2^20 take the 128-bit mapping.
      {"magnified 2048 times", {1 << 21, 0, 0, 1 << 21, 6 - 2048, 3 - 4096}, {0, 0, 3, 4}},
      {"magnified and mirrored", {-(1 << 21), 0, 0, 1 << 21, 6, 0}, {0, 0, 3, 4}},
  };
  const scene::Image img = coordinate_image(3, 4);
  for (const Case& c : cases) {
    Canvas canvas(12, 12);
    SceneNode node = node_with(c.bounds, img);
    node.transform = c.t;
    canvas.paint(node);
    const int64_t det = int64_t{c.t.a} * c.t.d - int64_t{c.t.b} * c.t.c;
    int painted = 0;
    for (uint32_t Y = 0; Y < 12; ++Y) {
      for (uint32_t X = 0; X < 12; ++X) {
        const int64_t ux = int64_t{X} - c.t.tx, uy = int64_t{Y} - c.t.ty;
        const int64_t x = euclid_div((c.t.d * ux - c.t.c * uy) * 1024, det) - c.bounds.x;
        const int64_t y = euclid_div((c.t.a * uy - c.t.b * ux) * 1024, det) - c.bounds.y;
        const bool inside = x >= 0 && x < 3 && y >= 0 && y < 4;
        painted += inside;
        const Px want = inside ? Px{uint8_t(x), uint8_t(y), 7, 255} : k_clear;
        ASSERT_EQ(canvas.at(X, Y), want) << c.name << " at " << X << "," << Y;
      }
    }
    EXPECT_GE(painted, 12) << c.name;
  }
}

TEST(PaintNode, SingularOrAbsurdTransformsStayInsideTheDrawRectangle) {
  constexpr int32_t lo = std::numeric_limits<int32_t>::min();
  constexpr int32_t hi = std::numeric_limits<int32_t>::max();
  const scene::Transform transforms[] = {
      {0, 0, 0, 0, 0, 0},  // det 0: paints nothing although the node is visible
      {lo, lo, lo, lo, 0, 0}, {hi, lo, lo, hi, lo, hi}, {1, 0, 0, 1, hi, lo}, {lo, 0, 0, 1, 3, 3},
  };
  for (const scene::Transform& t : transforms) {
    Canvas canvas(16, 16, {9, 9, 9, 9});
    SceneNode node = node_with({0, 0, 16, 16}, scene::Box{{200, 0, 0, 255}, std::nullopt, 0});
    node.transform = t;
    paint_node(canvas.renderer, node, {4, 4, 4, 4}, nullptr, nullptr, nullptr, nullptr);
    for (uint32_t y = 0; y < 16; ++y) {
      for (uint32_t x = 0; x < 16; ++x) {
        const bool in_draw = x >= 4 && x < 8 && y >= 4 && y < 8;
        if (!in_draw || (t.a == 0 && t.d == 0)) {
          ASSERT_EQ(canvas.at(x, y), (Px{9, 9, 9, 9}));
        }
      }
    }
  }
  // A draw rectangle reaching past the frame is cut to it.
  Canvas canvas(4, 4);
  const SceneNode node =
      node_with({-100, -100, 1000, 1000}, scene::Box{{1, 2, 3, 255}, std::nullopt, 0});
  paint_node(canvas.renderer, node, {-50, -50, 500, 500}, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(canvas.at(3, 3), (Px{1, 2, 3, 255}));
}

// ---- boxes --------------------------------------------------------------------

TEST(PaintNode, BoxBorderAndRoundedBox) {
  const Color fill{10, 20, 30, 255}, border{200, 100, 50, 255};
  const Px f{10, 20, 30, 255}, b{200, 100, 50, 255};
  {
    // A 2-pixel border on a 3 x 3 box leaves no room for the fill.
    Canvas canvas(3, 3);
    canvas.paint(node_with({0, 0, 3, 3}, scene::Box{fill, border, 2}));
    for (uint32_t i = 0; i < 9; ++i) EXPECT_EQ(canvas.at(i % 3, i / 3), b);
  }
  {
    Canvas canvas(3, 3);
    canvas.paint(node_with({0, 0, 3, 3}, scene::Box{fill, border, 1}));
    EXPECT_EQ(canvas.at(1, 1), f);
    EXPECT_EQ(canvas.at(0, 1), b);
    EXPECT_EQ(canvas.at(2, 2), b);
  }
  {
    // Radius 10 on 10 x 10 is limited to 5: full centre, empty corner.
    Canvas canvas(10, 10);
    canvas.paint(node_with({0, 0, 10, 10}, scene::RoundedBox{fill, std::nullopt, 0, 10}));
    EXPECT_EQ(canvas.at(5, 5), f);
    EXPECT_EQ(canvas.at(0, 0), k_clear);
    EXPECT_EQ(canvas.at(9, 9), k_clear);
    EXPECT_EQ(canvas.at(0, 5), f);
  }
  {
    // A bordered rounded box: fill inside, border on the ring, and on the
    // curved inner edge a mix weighted by coverage.
    Canvas canvas(20, 20);
    canvas.paint(node_with({0, 0, 20, 20}, scene::RoundedBox{fill, border, 3, 8}));
    EXPECT_EQ(canvas.at(10, 10), f);
    EXPECT_EQ(canvas.at(10, 1), b);
    EXPECT_EQ(canvas.at(0, 0), k_clear);
    // Pixel (4, 4) lies on the inner curve: partly fill, partly border.
    const Px mixed = canvas.at(4, 4);
    EXPECT_EQ(mixed[3], 255);
    EXPECT_GT(mixed[0], f[0]);
    EXPECT_LT(mixed[0], b[0]);
  }
}

TEST(PaintNode, OpacityAndRoundedClipScaleTheWeight) {
  Canvas canvas(10, 10);
  SceneNode node = node_with({0, 0, 10, 10}, scene::Box{{255, 255, 255, 255}, std::nullopt, 0});
  node.opacity = 128;
  node.rounded_clip = scene::RoundedClip{{0, 0, 10, 10}, 3};
  canvas.paint(node);
  // Half weight of white over a transparent pixel keeps white.
  EXPECT_EQ(canvas.at(5, 5), (Px{255, 255, 255, 128}));
  EXPECT_EQ(canvas.at(0, 0), k_clear);  // clip coverage 0
  // Coverage 143 x opacity 128: weight 18304, alpha 72.
  EXPECT_EQ(canvas.at(0, 1), (Px{255, 255, 255, 72}));
  // An alpha that rounds to no weight leaves the pixel alone.
  Canvas faint(1, 1, {1, 2, 3, 4});
  SceneNode dim = node_with({0, 0, 1, 1}, scene::Box{{255, 255, 255, 1}, std::nullopt, 0});
  dim.opacity = 127;
  faint.paint(dim);
  EXPECT_EQ(faint.at(0, 0), (Px{1, 2, 3, 4}));
}

// ---- pictures -----------------------------------------------------------------

TEST(PaintNode, LargeAssetCoversTheNodeAndShowsItsMiddle) {
  // 300 x 150 texels, R = x - 50 (so the middle 150 columns read 25..174),
  // B = y; drawn into 100 x 100 the middle 150 x 150 texels show.
  assets::AssetImage img;
  img.width = 300;
  img.height = 150;
  for (uint32_t y = 0; y < 150; ++y) {
    for (uint32_t x = 0; x < 300; ++x) {
      img.pixels.insert(img.pixels.end(), {static_cast<uint8_t>(x < 50 ? 0 : x - 50), 0,
                                           static_cast<uint8_t>(y), 255});
    }
  }
  Canvas canvas(100, 100);
  canvas.paint(node_with({0, 0, 100, 100}, scene::AssetImage{"wallpaper/test"}), nullptr, &img);
  // Column 0 samples texel 75.25, column 99 texel 223.75; row 0 texel 0.25,
  // row 99 texel 148.75.
  EXPECT_EQ(canvas.at(0, 0), (Px{25, 0, 0, 255}));
  EXPECT_EQ(canvas.at(99, 99), (Px{174, 0, 149, 255}));
  EXPECT_EQ(canvas.at(50, 50), (Px{100, 0, 75, 255}));
  // The same under a transform that moves it by one pixel: same samples.
  Canvas moved(101, 100);
  SceneNode node = node_with({0, 0, 100, 100}, scene::AssetImage{"wallpaper/test"});
  node.transform = {1024, 0, 0, 1024, 1, 0};
  moved.paint(node, nullptr, &img);
  EXPECT_EQ(moved.at(1, 0), canvas.at(0, 0));
  EXPECT_EQ(moved.at(100, 99), canvas.at(99, 99));
  EXPECT_EQ(moved.at(0, 0), k_clear);
}

TEST(PaintNode, NearestSamplesOfImagesSymbolsAndShadows) {
  {
    // A 2 x 2 image stretched over 4 x 4: each texel covers 2 x 2 pixels.
    Canvas canvas(4, 4);
    canvas.paint(node_with({0, 0, 4, 4}, coordinate_image(2, 2)));
    EXPECT_EQ(canvas.at(1, 1), (Px{0, 0, 7, 255}));
    EXPECT_EQ(canvas.at(2, 1), (Px{1, 0, 7, 255}));
    EXPECT_EQ(canvas.at(3, 3), (Px{1, 1, 7, 255}));
  }
  {
    // Bytes too short for the claimed size: samples beyond them paint nothing.
    scene::Image img = coordinate_image(2, 2);
    img.rgba.resize(8);
    Canvas canvas(2, 2);
    canvas.paint(node_with({0, 0, 2, 2}, img));
    EXPECT_EQ(canvas.at(1, 0), (Px{1, 0, 7, 255}));
    EXPECT_EQ(canvas.at(0, 1), k_clear);
    canvas.paint(node_with({0, 0, 2, 2}, scene::Image{0, 5, {}}));
  }
  {
    // A symbol takes its colour and the picture's alpha.
    assets::AssetImage glyph{{9, 9, 9, 255, 9, 9, 9, 0}, 2, 1};
    Canvas canvas(2, 1);
    canvas.paint(node_with({0, 0, 2, 1}, scene::Symbol{"symbol/x", {0, 128, 255, 255}}), nullptr,
                 &glyph);
    EXPECT_EQ(canvas.at(0, 0), (Px{0, 128, 255, 255}));
    EXPECT_EQ(canvas.at(1, 0), k_clear);
    // Without a picture a symbol or asset paints nothing.
    Canvas empty(2, 1);
    empty.paint(node_with({0, 0, 2, 1}, scene::Symbol{"symbol/x", {0, 128, 255, 255}}));
    empty.paint(node_with({0, 0, 2, 1}, scene::AssetImage{"x"}));
    EXPECT_EQ(empty.at(0, 0), k_clear);
  }
  {
    // A shadow scales its colour's alpha by the mask.
    const ShadowMask mask{2, 1, {255, 128}};
    Canvas canvas(2, 1);
    canvas.paint(node_with({0, 0, 2, 1}, scene::Shadow{{0, 0, 0, 200}, 0, 0}), nullptr, nullptr,
                 &mask);
    EXPECT_EQ(canvas.at(0, 0), (Px{0, 0, 0, 200}));
    EXPECT_EQ(canvas.at(1, 0), (Px{0, 0, 0, 100}));
  }
}

TEST(PaintNode, TextRasterWithAndWithoutColourLayer) {
  TextRaster raster;
  raster.width = 3;
  raster.height = 1;
  raster.mask = {255, 255, 128};
  const Color ink{0, 0, 255, 255};
  Canvas plain(4, 1);
  SceneNode node = node_with({0, 0, 4, 1}, scene::Text{"x", ink, 12});
  node.transform = {1024, 0, 0, 1024, 0, 0};
  plain.paint(node, &raster);
  EXPECT_EQ(plain.at(0, 0), (Px{0, 0, 255, 255}));
  EXPECT_EQ(plain.at(2, 0), (Px{0, 0, 255, 128}));
  EXPECT_EQ(plain.at(3, 0), k_clear);  // beyond the raster

  // An opaque layer pixel keeps its colour; a transparent one under full
  // coverage shows the text colour; a half one mixes.
  raster.colour = {255, 0, 0, 255, 0, 0, 0, 0, 64, 0, 0, 128};
  raster.mask = {255, 255, 255};
  Canvas colour(3, 1);
  colour.paint(node, &raster);
  EXPECT_EQ(colour.at(0, 0), (Px{255, 0, 0, 255}));
  EXPECT_EQ(colour.at(1, 0), (Px{0, 0, 255, 255}));
  // u = 255 * 127, N = 128 + 127 = 255: red 64*255/255, blue 127.
  EXPECT_EQ(colour.at(2, 0), (Px{64, 0, 127, 255}));
  // No raster: nothing.
  Canvas none(3, 1);
  none.paint(node);
  EXPECT_EQ(none.at(0, 0), k_clear);
}

TEST(PaintNode, BackdropDrawsItsSampleInsideTheRoundedShape) {
  BackdropSample sample;
  sample.region = {1, 0, 2, 2};
  sample.rgb = {10, 11, 12, 20, 21, 22, 30, 31, 32, 40, 41, 42};
  Canvas canvas(4, 2);
  canvas.paint(node_with({0, 0, 4, 2}, scene::Backdrop{0, 4}), nullptr, nullptr, nullptr, &sample);
  EXPECT_EQ(canvas.at(0, 0), k_clear);  // outside the sample region
  EXPECT_EQ(canvas.at(1, 0), (Px{10, 11, 12, 255}));
  EXPECT_EQ(canvas.at(2, 1), (Px{40, 41, 42, 255}));
  EXPECT_EQ(canvas.at(3, 1), k_clear);
}

// ---- paths --------------------------------------------------------------------

// Alpha per pixel of a path drawn opaque red over a transparent frame.
std::vector<std::vector<uint8_t>> path_alpha(const scene::Path& path, uint32_t w, uint32_t h) {
  Canvas canvas(w, h);
  canvas.paint(node_with({0, 0, w, h}, path));
  std::vector<std::vector<uint8_t>> rows(h, std::vector<uint8_t>(w));
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) rows[y][x] = canvas.at(x, y)[3];
  }
  return rows;
}

constexpr uint8_t samples(uint32_t n) { return static_cast<uint8_t>((n * 255 + 8) / 16); }

TEST(PaintNode, StrokedSegmentCoverage) {
  const Color red{255, 0, 0, 255};
  scene::Path thin{{{0, 5}, {10, 5}}, std::nullopt, red, 1, false};
  const auto a = path_alpha(thin, 12, 12);
  for (uint32_t x = 1; x <= 9; ++x) EXPECT_EQ(a[5][x], 255) << x;
  EXPECT_EQ(a[5][0], samples(14));
  EXPECT_EQ(a[5][10], samples(14));
  EXPECT_EQ(a[5][11], 0);
  for (uint32_t x = 0; x < 12; ++x) {
    EXPECT_EQ(a[4][x], 0) << x;
    EXPECT_EQ(a[6][x], 0) << x;
  }

  scene::Path wide = thin;
  wide.stroke_width = 4;
  const auto b = path_alpha(wide, 12, 12);
  for (uint32_t x = 0; x <= 10; ++x) {
    EXPECT_EQ(b[4][x], 255) << x;
    EXPECT_EQ(b[5][x], 255) << x;
    EXPECT_EQ(b[6][x], 255) << x;
  }
  for (uint32_t x = 1; x <= 9; ++x) {
    EXPECT_EQ(b[3][x], samples(8)) << x;
    EXPECT_EQ(b[7][x], samples(8)) << x;
  }
  EXPECT_EQ(b[2][5], 0);
  EXPECT_EQ(b[8][5], 0);
}

TEST(PaintNode, FilledTriangleNeedsClosed) {
  scene::Path tri{{{1, 1}, {18, 1}, {1, 18}}, Color{0, 255, 0, 255}, std::nullopt, 0, true};
  const auto a = path_alpha(tri, 20, 20);
  EXPECT_EQ(a[5][5], 255);  // interior: solid
  EXPECT_EQ(a[15][15], 0);  // beyond the hypotenuse
  EXPECT_EQ(a[0][10], 0);   // above the top edge
  // Along the hypotenuse the pixels are supersampled: partial coverage.
  EXPECT_GT(a[9][10], 0);
  EXPECT_LT(a[9][10], 255);
  tri.closed = false;
  const auto open = path_alpha(tri, 20, 20);
  for (const auto& row : open) {
    for (uint8_t v : row) ASSERT_EQ(v, 0);
  }
}

// The path rule for one pixel straight from near_polyline, with no narrowing
// or per-row selection of segments: the painter's shortcuts must agree.
uint8_t reference_path_alpha(const scene::Path& p, int64_t px, int64_t py) {
  auto inside = [&](EighthPoint s) {
    bool in = false;
    const size_t n = p.points.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
      const int64_t xi = p.points[i].x * 8, yi = p.points[i].y * 8;
      const int64_t xj = p.points[j].x * 8, yj = p.points[j].y * 8;
      if ((yi > s.y) == (yj > s.y)) continue;
      // Crossing strictly right of the sample.
      const double cross_x = xi + double(s.y - yi) * double(xj - xi) / double(yj - yi);
      if (double(s.x) < cross_x) in = !in;
    }
    return in;
  };
  const uint32_t sw = p.stroke_width, e = 4 * sw;
  const bool stroke = p.stroke && sw > 0 && p.points.size() >= 2;
  const bool fill = p.fill && p.closed && p.points.size() >= 3;
  const EighthPoint q{px * 8, py * 8};
  if (stroke && sw >= 2 && near_polyline(q, p.points, p.closed, e - 5)) return p.stroke->a;
  const bool edge = (stroke && near_polyline(q, p.points, p.closed, e + 5)) ||
                    (fill && near_polyline(q, p.points, true, 5));
  if (!edge) return fill && inside(q) ? p.fill->a : 0;
  uint32_t total = 0;
  for (int64_t j : {-3, -1, 1, 3}) {
    for (int64_t i : {-3, -1, 1, 3}) {
      const EighthPoint s{q.x + i, q.y + j};
      if (stroke && near_polyline(s, p.points, p.closed, e)) {
        total += p.stroke->a;
      } else if (fill && inside(s)) {
        total += p.fill->a;
      }
    }
  }
  return static_cast<uint8_t>(total == 0 ? 0 : (total + 8) / 16);
}

TEST(PaintNode, PathShortcutsAgreeWithThePlainRule) {
  std::vector<PathPoint> zigzag;
  for (int i = 0; i < 9; ++i) zigzag.push_back({i * 7 - 3, (i % 2) * 37 + (i * 5) % 11});
  const std::vector<PathPoint> star{{30, 2}, {40, 60}, {2, 20}, {60, 22}, {18, 58}};
  const scene::Path paths[] = {
      {zigzag, std::nullopt, Color{255, 0, 0, 255}, 1, false},
      {zigzag, std::nullopt, Color{255, 0, 0, 255}, 5, false},
      {zigzag, Color{0, 0, 255, 255}, Color{255, 0, 0, 255}, 3, true},
      {star, Color{0, 0, 255, 255}, std::nullopt, 0, true},
      {star, Color{0, 0, 255, 255}, Color{255, 0, 0, 255}, 2, true},
  };
  for (size_t k = 0; k < std::size(paths); ++k) {
    const auto got = path_alpha(paths[k], 64, 64);
    for (int64_t y = 0; y < 64; ++y) {
      for (int64_t x = 0; x < 64; ++x) {
        ASSERT_EQ(got[y][x], reference_path_alpha(paths[k], x, y)) << k << " at " << x << "," << y;
      }
    }
  }
}

TEST(PaintNode, PathAtTheCoordinateLimitsDoesNotOverflow) {
  constexpr int32_t hi = std::numeric_limits<int32_t>::max();
  const scene::Path path{{{-16777216, 0}, {16777216, 3}, {0, 16777216}},
                         Color{1, 2, 3, 255},
                         Color{4, 5, 6, 255},
                         65535,
                         true};
  Canvas canvas(8, 8);
  canvas.paint(node_with({hi - 4, hi - 4, 100, 100}, path));
  canvas.paint(node_with({-5, -5, 100, 100}, path));
  EXPECT_EQ(canvas.at(3, 3)[3], 255);  // inside the very wide stroke
}

}  // namespace
}  // namespace zl::render
