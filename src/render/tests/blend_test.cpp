#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "render/blend.hpp"
#include "render/frame_renderer.hpp"
#include "render/node_painter.hpp"
#include "render/text_raster.hpp"

namespace zl::render {
namespace {

using scene::Color;
using scene::IntRect;
using scene::SceneNode;
using Px = std::array<uint8_t, 4>;

// A renderer whose frame is w x h pixels of one colour; no faces needed.
FrameRenderer blank(uint32_t w, uint32_t h, Px fill) {
  FrameRenderer r;
  r.frame.width = w;
  r.frame.height = h;
  r.frame.pixels.resize(size_t{4} * w * h);
  for (size_t i = 0; i < r.frame.pixels.size(); ++i) r.frame.pixels[i] = fill[i % 4];
  return r;
}

Px at(const RgbaFrame& f, uint32_t x, uint32_t y) {
  const uint8_t* p = f.pixels.data() + (size_t{y} * f.width + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

TEST(BlendPixel, WeightThresholdsAndStraightAlpha) {
  struct Case {
    uint32_t weight;
    Px colour, before, after;
  };
  const Case cases[] = {
      {127, {255, 0, 0, 0}, {0, 0, 0, 255}, {0, 0, 0, 255}},  // below the threshold: untouched
      {128, {255, 0, 0, 0}, {0, 0, 0, 255}, {1, 0, 0, 255}},
      {64897, {255, 0, 0, 0}, {0, 0, 0, 255}, {254, 0, 0, 255}},  // s 254 still blends
      {64898, {255, 0, 0, 0}, {5, 5, 5, 0}, {255, 0, 0, 255}},    // first full weight
      {65025, {255, 0, 0, 0}, {5, 5, 5, 5}, {255, 0, 0, 255}},
      // Half white over transparent: a transparent destination does not darken.
      {255 * 128, {255, 255, 255, 0}, {0, 0, 0, 0}, {255, 255, 255, 128}},
      // Half over half: alpha 128 + 128 * 127 / 255, colours weighted by alpha.
      {255 * 128, {200, 0, 100, 0}, {0, 100, 100, 128}, {134, 33, 100, 192}},
  };
  for (const Case& c : cases) {
    Px px = c.before;
    blend_pixel(px.data(), c.colour[0], c.colour[1], c.colour[2], c.weight);
    EXPECT_EQ(px, c.after) << "weight " << c.weight;
  }
}

TEST(RoundedClipCoverage, CornerSamplesRelativeToTheClip) {
  SceneNode node;
  EXPECT_EQ(rounded_clip_coverage(node, -100, 7), 255);  // no rounded clip
  // The clip sits at (5, 7): coverage is read relative to its corner.
  node.rounded_clip = scene::RoundedClip{{5, 7, 10, 10}, 3};
  struct Case {
    int64_t x, y;
    uint8_t coverage;
  };
  const Case cases[] = {{0, 0, 0},   {0, 1, 143}, {1, 0, 143}, {2, 0, 239}, {1, 1, 255},
                        {3, 0, 255}, {9, 9, 0},   {10, 5, 0},  {-1, 5, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(rounded_clip_coverage(node, 5 + c.x, 7 + c.y), c.coverage) << c.x << "," << c.y;
  }
}

// A 4 x 2 raster at node position (2, 1): row 0 inked at columns 0..3, row 1
// at columns 1..2.
TextRaster small_raster(uint8_t ink) {
  TextRaster t;
  t.width = 4;
  t.height = 2;
  t.mask.assign(8, 0);
  for (int x = 0; x < 4; ++x) t.mask[x] = ink;
  t.mask[4 + 1] = t.mask[4 + 2] = ink;
  t.spans = {{0, 0, 4}, {1, 1, 3}};
  return t;
}

SceneNode text_node(Color colour, uint8_t opacity = 255) {
  SceneNode n;
  n.id = 1;
  n.bounds = {2, 1, 4, 2};
  n.primitive = scene::Text{"ab", colour, 12};
  n.opacity = opacity;
  return n;
}

TEST(CompositeTextSpans, MaskWeightsColourOpacityAndDrawRectangle) {
  const Px black{0, 0, 0, 255};
  struct Case {
    const char* what;
    Color colour;
    uint8_t opacity;
    IntRect draw;
    uint32_t x, y;  // frame pixel checked
    Px expected;
  };
  const Case cases[] = {
      {"full ink", {255, 255, 255, 255}, 255, {0, 0, 8, 4}, 2, 1, {255, 255, 255, 255}},
      {"row 1 outside its span", {255, 255, 255, 255}, 255, {0, 0, 8, 4}, 2, 2, black},
      {"alpha 0 draws nothing", {255, 255, 255, 0}, 255, {0, 0, 8, 4}, 3, 1, black},
      // Opacity 128 halves the glyph alpha: weight 255 * 128, s = 128.
      {"half opacity", {255, 255, 255, 255}, 128, {0, 0, 8, 4}, 3, 1, {128, 128, 128, 255}},
      {"left of the draw rectangle", {255, 255, 255, 255}, 255, {4, 0, 4, 4}, 3, 1, black},
      {"inside the draw rectangle",
       {255, 255, 255, 255},
       255,
       {4, 0, 4, 4},
       4,
       1,
       {255, 255, 255, 255}},
      {"row outside the draw rectangle", {255, 255, 255, 255}, 255, {0, 2, 8, 2}, 2, 1, black},
  };
  for (const Case& c : cases) {
    FrameRenderer r = blank(8, 4, black);
    composite_text_spans(r, text_node(c.colour, c.opacity), c.draw, small_raster(255));
    EXPECT_EQ(at(r.frame, c.x, c.y), c.expected) << c.what;
  }
}

TEST(CompositeTextSpans, ColourLayerOverTheTextColour) {
  const Px grey{50, 50, 50, 255};
  struct Case {
    const char* what;
    Px layer;  // premultiplied
    Px expected;
  };
  const Case cases[] = {
      {"opaque layer keeps its colour", {10, 200, 30, 255}, {10, 200, 30, 255}},
      {"clear layer shows the text colour", {0, 0, 0, 0}, {255, 0, 0, 255}},
      // Half-covered layer of premultiplied (0, 0, 128, 128) over red text:
      // a = 128 + 127 = 255; blue = (255*128 + 127) / 255, red = 127 * 255 / 255.
      {"half layer mixes with the text", {0, 0, 128, 128}, {127, 0, 128, 255}},
  };
  for (const Case& c : cases) {
    FrameRenderer r = blank(8, 4, grey);
    TextRaster raster = small_raster(255);
    raster.colour.assign(size_t{4} * 8, 0);
    for (int i = 0; i < 4; ++i) raster.colour[i] = c.layer[i];  // raster pixel (0, 0)
    composite_text_spans(r, text_node({255, 0, 0, 255}), {0, 0, 8, 4}, raster);
    EXPECT_EQ(at(r.frame, 2, 1), c.expected) << c.what;
  }
}

TEST(CompositeTextSpans, SpansBeyondTheRasterAreIgnored) {
  FrameRenderer r = blank(16, 4, {0, 0, 0, 255});
  TextRaster raster = small_raster(255);
  raster.spans = {{0, 2, 12}, {5, 0, 4}};  // past the width, past the height
  composite_text_spans(r, text_node({255, 255, 255, 255}), {0, 0, 16, 4}, raster);
  EXPECT_EQ(at(r.frame, 5, 1), (Px{255, 255, 255, 255}));  // column 3: last of the raster
  EXPECT_EQ(at(r.frame, 6, 1), (Px{0, 0, 0, 255}));
}

SceneNode opaque_box(IntRect bounds, std::optional<scene::RoundedClip> clip) {
  SceneNode n;
  n.id = 1;
  n.bounds = bounds;
  n.primitive = scene::Box{{20, 140, 220, 255}, std::nullopt, 0};
  n.rounded_clip = clip;
  return n;
}

// The direct fill must leave exactly what the general painter would: the
// band rows filled, the corner rows weighed by coverage, nothing beside the
// clip touched.
TEST(FillOpaqueBox, MatchesTheGeneralPainter) {
  struct Case {
    const char* what;
    std::optional<scene::RoundedClip> clip;
    IntRect draw;
  };
  const Case cases[] = {
      {"no rounded clip", std::nullopt, {1, 1, 10, 9}},
      {"radius 0: all of the clip filled", scene::RoundedClip{{2, 2, 8, 6}, 0}, {0, 0, 12, 10}},
      {"radius 3", scene::RoundedClip{{1, 1, 10, 8}, 3}, {0, 0, 12, 10}},
      {"only the top corner rows", scene::RoundedClip{{1, 1, 10, 8}, 3}, {0, 0, 12, 3}},
      {"radius larger than half a side", scene::RoundedClip{{3, 2, 6, 7}, 99}, {0, 0, 12, 10}},
      {"clip beside the draw rectangle", scene::RoundedClip{{20, 20, 4, 4}, 2}, {0, 0, 12, 10}},
  };
  for (const Case& c : cases) {
    const SceneNode node = opaque_box({0, 0, 12, 10}, c.clip);
    FrameRenderer direct = blank(12, 10, {9, 9, 9, 0});
    fill_opaque_box(direct, node, c.draw);
    FrameRenderer general = blank(12, 10, {9, 9, 9, 0});
    paint_node(general, node, c.draw, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(direct.frame.pixels, general.frame.pixels) << c.what;
  }
  // Radius 0 fills the whole clip directly and nothing beyond it.
  FrameRenderer r = blank(12, 10, {9, 9, 9, 0});
  fill_opaque_box(r, opaque_box({0, 0, 12, 10}, scene::RoundedClip{{2, 2, 8, 6}, 0}),
                  {0, 0, 12, 10});
  EXPECT_EQ(at(r.frame, 2, 2), (Px{20, 140, 220, 255}));
  EXPECT_EQ(at(r.frame, 9, 7), (Px{20, 140, 220, 255}));
  EXPECT_EQ(at(r.frame, 10, 7), (Px{9, 9, 9, 0}));
}

}  // namespace
}  // namespace zl::render
