#include "render/colour_glyphs.hpp"
#include "render/shaping.hpp"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace zl::render::colr {
namespace {

// Outlines drawn by a test: glyph n calls shapes[n].
class FakeOutlines : public OutlineSource {
 public:
  std::vector<std::function<void(PathFlattener&)>> shapes;
  void outline(uint16_t glyph, PathFlattener& sink) const override {
    if (glyph < shapes.size()) shapes[glyph](sink);
  }
};

// A rectangle in the given winding; y grows downward in these tests (the
// identity transform), so "clockwise" is as seen on screen.
std::function<void(PathFlattener&)> rect(float x0, float y0, float x1, float y1,
                                         bool clockwise = true) {
  return [=](PathFlattener& p) {
    p.move_to(x0, y0);
    if (clockwise) {
      p.line_to(x1, y0);
      p.line_to(x1, y1);
      p.line_to(x0, y1);
    } else {
      p.line_to(x0, y1);
      p.line_to(x1, y1);
      p.line_to(x1, y0);
    }
    p.close();
  };
}

std::vector<uint8_t> coverage_of(std::vector<std::function<void(PathFlattener&)>> contours,
                                 uint64_t w, uint64_t h) {
  std::vector<Edge> edges;
  PathFlattener flat(Affine{}, edges);
  for (auto& c : contours) c(flat);
  flat.close();
  return rasterize_coverage(edges, w, h);
}

TEST(ColourPainter, RootEntriesStay) {
  const Affine base{2, 0, 0, -2, 1, 7};
  GlyphPainter painter(nullptr, base, 3, 2);
  painter.restore_clip();
  painter.end_layer();
  painter.restore_transform();
  EXPECT_EQ(painter.transform_depth(), 1u);
  EXPECT_EQ(painter.clip_depth(), 1u);
  EXPECT_EQ(painter.layer_depth(), 1u);
  EXPECT_EQ(painter.top_transform(), base);
  EXPECT_EQ(painter.top_clip(), std::vector<uint8_t>(6, 255));
  EXPECT_EQ(painter.result().mode, k_source_over);
  EXPECT_EQ(painter.result().pixels, std::vector<float>(24, 0.0f));

  // Pushes and restores pair up; one restore too many stops at the root.
  painter.translate(1, 1);
  painter.begin_layer(5);
  painter.clip_to_box(0, 0, 1, 1);
  painter.restore_transform();
  painter.restore_transform();
  painter.end_layer();
  painter.end_layer();
  painter.restore_clip();
  painter.restore_clip();
  EXPECT_EQ(painter.top_transform(), base);
  EXPECT_EQ(painter.layer_depth(), 1u);
  EXPECT_EQ(painter.clip_depth(), 1u);
}

TEST(ColourPainter, SquareCoverageIsExactOnPixelAndSubpixelEdges) {
  // Pixels 1 and 2 of rows 1 and 2 fully covered.
  std::vector<uint8_t> want(25, 0);
  for (int y = 1; y < 3; ++y)
    for (int x = 1; x < 3; ++x) want[y * 5 + x] = 255;
  EXPECT_EQ(coverage_of({rect(1, 1, 3, 3)}, 5, 5), want);
  // The opposite winding covers the same pixels.
  EXPECT_EQ(coverage_of({rect(1, 1, 3, 3, false)}, 5, 5), want);

  // A vertical edge at x = 1.5 gives half of pixel 1: (2048·255 + 2048) / 4096.
  want[1 * 5 + 1] = want[2 * 5 + 1] = 128;
  EXPECT_EQ(coverage_of({rect(1.5f, 1, 3, 3)}, 5, 5), want);

  // A horizontal edge at y = 1.5 covers 8 of the 16 sample rows.
  std::vector<uint8_t> half_row(25, 0);
  for (int x = 1; x < 3; ++x) {
    half_row[1 * 5 + x] = 128;
    half_row[2 * 5 + x] = 255;
  }
  EXPECT_EQ(coverage_of({rect(1, 1.5f, 3, 3)}, 5, 5), half_row);
}

TEST(ColourPainter, NonZeroWinding) {
  // Same direction: the overlap stays full; opposite directions: a hole.
  const auto same = coverage_of({rect(0, 0, 4, 4), rect(1, 1, 3, 3)}, 4, 4);
  const auto hole = coverage_of({rect(0, 0, 4, 4), rect(1, 1, 3, 3, false)}, 4, 4);
  EXPECT_EQ(same, std::vector<uint8_t>(16, 255));
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      const bool inner = x >= 1 && x < 3 && y >= 1 && y < 3;
      EXPECT_EQ(hole[y * 4 + x], inner ? 0 : 255) << x << "," << y;
    }
  }
}

TEST(ColourPainter, CoverageSurvivesHostileEdges) {
  const float inf = INFINITY, nan = NAN;
  const std::vector<Edge> edges = {
      {nan, 0, nan, 3}, {-inf, -inf, inf, inf}, {1e30f, -1e30f, -1e30f, 1e30f}, {0, 1, 5, 1}};
  const auto mask = rasterize_coverage(edges, 4, 4);
  EXPECT_EQ(mask.size(), 16u);
  EXPECT_TRUE(rasterize_coverage(edges, 0, 4).empty());
}

TEST(ColourPainter, CurvePieces) {
  const struct {
    const char* name;
    std::function<void(PathFlattener&)> draw;
    size_t edges;  // including the closing edge
  } cases[] = {
      // Control point at the midpoint of the ends: dd = 0, one piece.
      {"straight quad",
       [](PathFlattener& p) {
         p.move_to(0, 0);
         p.quad_to(5, 0, 10, 0);
       },
       2},
      // dd = |0 − 2·40 + 0| = 80: ceil(sqrt(160)) = 13 pieces.
      {"bent quad",
       [](PathFlattener& p) {
         p.move_to(0, 0);
         p.quad_to(5, 40, 10, 0);
       },
       14},
      // dd = 1e6 is clamped to 16 pieces.
      {"huge quad",
       [](PathFlattener& p) {
         p.move_to(0, 0);
         p.quad_to(5, 5e5f, 10, 0);
       },
       17},
      // dd = 12: ceil(sqrt(36)) = 6 pieces.
      {"cubic",
       [](PathFlattener& p) {
         p.move_to(0, 0);
         p.cubic_to(0, 12, 10, 12, 10, 0);
       },
       7},
      {"huge cubic",
       [](PathFlattener& p) {
         p.move_to(0, 0);
         p.cubic_to(0, 1e6f, 1, 1e6f, 1, 0);
       },
       25},
      // Repeated points make no edges.
      {"repeats",
       [](PathFlattener& p) {
         p.move_to(1, 1);
         p.line_to(1, 1);
         p.line_to(1, 1);
       },
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Edge> edges;
    PathFlattener flat(Affine{}, edges);
    c.draw(flat);
    flat.close();
    EXPECT_EQ(edges.size(), c.edges);
    if (!edges.empty()) {  // closed
      EXPECT_EQ(edges.back().x1, edges.front().x0);
      EXPECT_EQ(edges.back().y1, edges.front().y0);
    }
  }
  // Points are mapped before the curve is measured: the same quad scaled by
  // 1/8 has dd = 10 and ceil(sqrt(20)) = 5 pieces.
  std::vector<Edge> edges;
  PathFlattener flat(Affine{0.125f, 0, 0, 0.125f, 0, 0}, edges);
  flat.move_to(0, 0);
  flat.quad_to(5, 40, 10, 0);
  EXPECT_EQ(edges.size(), 5u);
  EXPECT_EQ(edges.back().x1, 1.25f);
}

TEST(ColourPainter, RotationAndSkew) {
  GlyphPainter painter(nullptr, Affine{}, 1, 1);
  painter.rotate(1.0f);
  EXPECT_EQ(painter.top_transform(), (Affine{-1, 0, 0, -1, 0, 0}));
  painter.restore_transform();
  painter.rotate(2.0f);
  EXPECT_EQ(painter.top_transform(), Affine{});
  painter.restore_transform();
  painter.rotate(0.5f);
  const Affine quarter = painter.top_transform();
  EXPECT_NE(quarter.a, 0.0f);
  EXPECT_LT(std::fabs(quarter.a), 1e-4f);
  EXPECT_NEAR(quarter.b, 1.0f, 1e-4f);
  painter.restore_transform();

  const SinCos neg = sin_cos_half_turns(-0.25f);
  EXPECT_NEAR(neg.sin, -std::sqrt(0.5f), 1e-4f);
  EXPECT_NEAR(neg.cos, std::sqrt(0.5f), 1e-4f);

  // skew(0.25, 0) leans x by −tan(45°) per unit of y; a skew whose cosine is
  // 0 adds nothing rather than an infinity.
  painter.skew(0.25f, 0.0f);
  EXPECT_NEAR(painter.top_transform().c, -1.0f, 1e-4f);
  EXPECT_EQ(painter.top_transform().b, 0.0f);
  painter.restore_transform();
  const SinCos right = sin_cos_half_turns(0.5f);
  EXPECT_NE(right.cos, 0.0f);  // the polynomial's cosine at π/2 is tiny, not 0
}

TEST(ColourPainter, VectorAngle) {
  const struct {
    float x, y, want;
  } cases[] = {{0, 0, 0},     {1, 0, 0},     {0, 1, 0.5f},   {-1, 0, 1},
               {0, -1, 1.5f}, {1, 1, 0.25f}, {-1, -1, 1.25f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_NEAR(vector_angle(c.x, c.y), c.want, 1e-4f);
  }
}

TEST(ColourPainter, StopsSampling) {
  const Premul a{1, 0, 0, 1}, b{0, 1, 0, 1}, c{0, 0, 1, 1}, d{0, 0, 0, 1};
  std::vector<GradientStop> stops = {{1.0f, d}, {0.5f, b}, {0.0f, a}, {0.5f, c}};
  sort_stops(stops);
  ASSERT_EQ(stops.size(), 4u);
  EXPECT_EQ(stops[1].colour, b);  // equal offsets keep their order
  EXPECT_EQ(stops[2].colour, c);

  EXPECT_EQ(sample_stops(stops, Extend::pad, 0.5f), b);  // ends the segment before
  const Premul above = sample_stops(stops, Extend::pad, 0.75f);
  EXPECT_NEAR(above[2], 0.5f, 1e-6f);  // from the second of the pair toward d
  EXPECT_EQ(sample_stops(stops, Extend::pad, -3.0f), a);
  EXPECT_EQ(sample_stops(stops, Extend::pad, 7.0f), d);
  EXPECT_EQ(sample_stops(stops, Extend::repeat, 1.25f), sample_stops(stops, Extend::pad, 0.25f));
  EXPECT_EQ(sample_stops(stops, Extend::reflect, 1.25f), sample_stops(stops, Extend::pad, 0.75f));
  EXPECT_EQ(sample_stops(stops, Extend::reflect, -0.25f), sample_stops(stops, Extend::pad, 0.25f));

  const Premul clear{0, 0, 0, 0};
  EXPECT_EQ(sample_stops(stops, Extend::pad, NAN), clear);
  EXPECT_EQ(sample_stops(stops, Extend::repeat, INFINITY), clear);
  EXPECT_EQ(sample_stops({}, Extend::pad, 0.5f), clear);
  // One stop (span 0): everything is its colour, even when repeating.
  const std::vector<GradientStop> one = {{0.3f, b}};
  EXPECT_EQ(sample_stops(one, Extend::repeat, 9.0f), b);

  // -0 sorts before +0 under the total order.
  std::vector<GradientStop> zeros = {{0.0f, a}, {-0.0f, b}};
  sort_stops(zeros);
  EXPECT_EQ(zeros[0].colour, b);
}

// The colour a 1 × 1 painter ends with after `paint` under `transform`.
Premul painted(const Paint& paint, const Affine& transform = Affine{}) {
  GlyphPainter painter(nullptr, transform, 1, 1);
  painter.fill(paint);
  const auto& p = painter.result().pixels;
  return {p[0], p[1], p[2], p[3]};
}

TEST(ColourPainter, DegenerateFillsDrawNothing) {
  const std::vector<GradientStop> stops = {{0, {1, 0, 0, 1}}, {1, {0, 0, 1, 1}}};
  const Premul nothing{0, 0, 0, 0};
  const struct {
    const char* name;
    Paint paint;
    Affine transform;
  } cases[] = {
      {"sweep with equal angles", SweepGradient{stops, Extend::pad, 0, 0, 0.25f, 0.25f}, {}},
      {"coinciding circles", RadialGradient{stops, Extend::pad, 0.5f, 0.5f, 2, 0.5f, 0.5f, 2}, {}},
      {"zero-length linear", LinearGradient{stops, Extend::pad, 1, 1, 1, 1, 3, 3}, {}},
      {"singular transform",
       LinearGradient{stops, Extend::pad, 0, 0, 1, 0, 0, 1},
       {1, 1, 1, 1, 0, 0}},
      {"infinite transform",
       LinearGradient{stops, Extend::pad, 0, 0, 1, 0, 0, 1},
       {INFINITY, 0, 0, 1, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(painted(c.paint, c.transform), nothing);
  }
  // A solid colour fills even under a singular transform.
  const Premul solid = painted(SolidPaint{{255, 0, 0, 51}}, Affine{0, 0, 0, 0, 0, 0});
  EXPECT_FLOAT_EQ(solid[0], 0.2f);
  EXPECT_FLOAT_EQ(solid[3], 0.2f);
}

TEST(ColourPainter, GradientsSampleAtPixelCentres) {
  // Paint space = pixels (identity); pixel centre 0.5.
  const std::vector<GradientStop> stops = {{0, {0, 0, 0, 1}}, {1, {1, 1, 1, 1}}};
  // Linear from x = 0 to x = 2: t = 0.25 at the centre. The p2 vector along y
  // keeps the direction along x.
  EXPECT_NEAR(painted(LinearGradient{stops, Extend::pad, 0, 0, 2, 0, 0, 5})[0], 0.25f, 1e-6f);
  // p2 not perpendicular: p1 is projected onto the normal of p0→p2.
  EXPECT_NEAR(painted(LinearGradient{stops, Extend::pad, 0, 0, 2, 2, 0, 5})[0], 0.25f, 1e-6f);
  // Radial from r = 0 to r = 2 around (0.5, 0.5 + 1): t = 0.5.
  EXPECT_NEAR(painted(RadialGradient{stops, Extend::pad, 0.5f, 1.5f, 0, 0.5f, 1.5f, 2})[0], 0.5f,
              1e-6f);
  // Sweep around (0.5, -0.5): the centre lies at a quarter turn, t = 0.5/2.
  EXPECT_NEAR(painted(SweepGradient{stops, Extend::pad, 0.5f, -0.5f, 0, 2})[0], 0.25f, 1e-4f);
}

TEST(ColourPainter, FillIsWeightedByTheClip) {
  FakeOutlines shapes;
  shapes.shapes = {rect(0, 0, 1.5f, 1)};
  GlyphPainter painter(&shapes, Affine{}, 2, 1);
  painter.outline(0);
  painter.clip_to_path();
  EXPECT_EQ(painter.top_clip(), (std::vector<uint8_t>{255, 128}));
  painter.fill(SolidPaint{{255, 255, 255, 255}});
  const auto& p = painter.result().pixels;
  EXPECT_FLOAT_EQ(p[3], 1.0f);
  EXPECT_FLOAT_EQ(p[7], 128.0f / 255.0f);

  // Clips multiply: the half pixel under a second half clip.
  painter.clip_to_box(1, 0, 1.5f, 1);
  EXPECT_EQ(painter.top_clip(), (std::vector<uint8_t>{0, (128 * 128 + 127) / 255}));
  // A glyph without an outline empties the path.
  painter.outline(7);
  EXPECT_TRUE(painter.path().empty());
}

TEST(ColourPainter, CompositeModes) {
  const Premul src{0.4f, 0.2f, 0.0f, 0.5f};
  const Premul dst{0.0f, 0.3f, 0.6f, 0.75f};
  const auto run = [&](uint8_t mode) {
    GlyphPainter painter(nullptr, Affine{}, 1, 1);
    // Lay dst down in a layer, then src in a layer with the mode.
    painter.begin_layer(k_source_over);
    painter.fill(SolidPaint{{0, 102, 204, 191}});
    painter.begin_layer(mode);
    painter.fill(SolidPaint{{204, 102, 0, 128}});
    painter.end_layer();
    painter.end_layer();
    const auto& p = painter.result().pixels;
    return Premul{p[0], p[1], p[2], p[3]};
  };
  // The fills land as premultiplied colours close to src and dst above.
  const Premul over = run(3);
  EXPECT_EQ(run(0), (Premul{0, 0, 0, 0}));
  EXPECT_NEAR(over[3], 0.5f + 0.75f * 0.5f, 2e-3f);
  EXPECT_NEAR(run(1)[0], src[0], 3e-3f);
  EXPECT_NEAR(run(2)[2], dst[2], 3e-3f);
  EXPECT_NEAR(run(8)[3], 0.75f * 0.5f, 3e-3f);  // destination-out
  EXPECT_NEAR(run(12)[3], 1.0f, 1e-6f);         // plus clamps at 1
  EXPECT_NEAR(run(23)[1], 0.2f * (1 - 0.75f) + 0.3f * (1 - 0.5f) + (0.4f * 0.4f) * 0.5f * 0.75f,
              3e-3f);  // multiply
  for (uint8_t mode = 24; mode <= 27; ++mode) EXPECT_EQ(run(mode), over) << int(mode);
}

TEST(ColourPainter, EndLayerIsWeightedByTheClip) {
  FakeOutlines shapes;
  shapes.shapes = {rect(0, 0, 1.5f, 1)};
  GlyphPainter painter(&shapes, Affine{}, 2, 1);
  painter.fill(SolidPaint{{0, 0, 255, 255}});
  painter.begin_layer(1);  // source: replaces what lies below
  painter.fill(SolidPaint{{255, 0, 0, 255}});
  painter.outline(0);
  painter.clip_to_path();
  painter.end_layer();
  const auto& p = painter.result().pixels;
  EXPECT_FLOAT_EQ(p[0], 1.0f);  // fully inside
  EXPECT_FLOAT_EQ(p[2], 0.0f);
  EXPECT_NEAR(p[4], 128.0f / 255.0f, 1e-6f);  // half: a mix of both
  EXPECT_NEAR(p[6], 127.0f / 255.0f, 1e-6f);
}

TEST(ColourPainter, EmojiFaceWalk) {
  ColourFace& face = emoji_face();
  std::lock_guard<std::mutex> hold(face.lock());
  EXPECT_GT(face.units_per_em(), 0u);
  EXPECT_FALSE(face.has_colour_glyph(0));

  // Paint U+1F600 at 32 pixels into a box that holds the em square.
  const auto shaped =
      text::shape_with_face(font_pack::k_colour_emoji_face, "\xF0\x9F\x98\x80", false);
  ASSERT_EQ(shaped.size(), 1u);
  const uint16_t glyph = shaped[0].glyph_id;
  ASSERT_TRUE(face.has_colour_glyph(glyph));
  const float scale = 32.0f / static_cast<float>(face.units_per_em());
  GlyphPainter painter(&face, Affine{scale, 0, 0, -scale, 8, 40}, 48, 48);
  ASSERT_TRUE(walk_colour_glyph(face, glyph, painter));
  EXPECT_EQ(painter.transform_depth(), 1u);  // every push was restored
  EXPECT_EQ(painter.clip_depth(), 1u);
  EXPECT_EQ(painter.layer_depth(), 1u);
  size_t inked = 0;
  for (size_t i = 3; i < painter.result().pixels.size(); i += 4) {
    const float a = painter.result().pixels[i];
    EXPECT_GE(a, 0.0f);
    EXPECT_LE(a, 1.0f + 1e-5f);
    inked += a > 0.0f;
  }
  EXPECT_GT(inked, 600u);  // a disc of about 30 pixels across

  GlyphPainter none(&face, Affine{}, 4, 4);
  EXPECT_FALSE(walk_colour_glyph(face, 0, none));
}

// A colour table built by hand: base glyph records, then paint tables, each
// paint placed by the test and its children after it (offsets are forward).
class TableBuilder {
 public:
  // Room for `records` base glyph records right after the header, so every
  // paint lies after the list that points at it.
  explicit TableBuilder(size_t records) : bytes_(34 + 4 + 6 * records, 0) {
    bytes_[1] = 1;  // version 1
    set32(14, 34);
  }
  // Appends raw bytes; returns their offset.
  size_t put(std::initializer_list<uint8_t> data) {
    const size_t at = bytes_.size();
    bytes_.insert(bytes_.end(), data);
    return at;
  }
  void set24(size_t at, size_t value) {
    bytes_[at] = uint8_t(value >> 16), bytes_[at + 1] = uint8_t(value >> 8),
    bytes_[at + 2] = uint8_t(value);
  }
  void set32(size_t at, size_t value) {
    bytes_[at] = uint8_t(value >> 24);
    set24(at + 1, value & 0xFFFFFF);
  }
  // The base glyph records (glyph → paint offset), sorted by glyph.
  void base_glyphs(std::vector<std::pair<uint16_t, size_t>> records) {
    set32(34, records.size());
    size_t rec = 38;
    for (auto [glyph, paint] : records) {
      bytes_[rec] = uint8_t(glyph >> 8), bytes_[rec + 1] = uint8_t(glyph);
      set32(rec + 2, paint - 34);
      rec += 6;
    }
  }
  // One clip box for `glyph`, placed at the end.
  void clip(uint16_t glyph, int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
    const size_t list = put({1, 0, 0, 0, 1, uint8_t(glyph >> 8), uint8_t(glyph),
                             uint8_t(glyph >> 8), uint8_t(glyph), 0, 0, 0});
    const size_t box = put({1, uint8_t(x0 >> 8), uint8_t(x0), uint8_t(y0 >> 8), uint8_t(y0),
                            uint8_t(x1 >> 8), uint8_t(x1), uint8_t(y1 >> 8), uint8_t(y1)});
    set24(list + 9, box - list);
    set32(22, list);
  }
  std::vector<uint8_t> bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

TEST(ColourTable, Walks) {
  const std::vector<Rgba8> palette = {{255, 0, 0, 255}, {0, 0, 255, 255}};
  FakeOutlines shapes;
  shapes.shapes = {rect(0, 0, 4, 4)};

  // Glyph 1: the outline of glyph 0 filled with the foreground at half alpha.
  // Glyph 2: a composite whose source keeps the backdrop (mode 2).
  // Glyph 3: red limited to its clip box, the left half.
  // Glyph 4: a palette index the palette lacks.
  TableBuilder t(4);
  const size_t glyph = t.put({10, 0, 0, 6, 0, 0});        // PaintGlyph(child +6, glyph 0)
  t.put({2, 0xFF, 0xFF, 0x20, 0x00});                     // solid foreground, alpha 0.5
  const size_t comp = t.put({32, 0, 0, 8, 2, 0, 0, 13});  // source +8, mode 2, backdrop +13
  t.put({2, 0, 1, 0x40, 0x00});                           // source: blue
  t.put({2, 0, 0, 0x40, 0x00});                           // backdrop: red
  const size_t red = t.put({2, 0, 0, 0x40, 0x00});
  const size_t missing = t.put({2, 0, 9, 0x40, 0x00});
  t.base_glyphs({{1, glyph}, {2, comp}, {3, red}, {4, missing}});
  t.clip(3, 0, 0, 2, 4);
  const std::vector<uint8_t> table = t.bytes();

  ASSERT_EQ(base_paint(table, 1), glyph);
  EXPECT_FALSE(base_paint(table, 5).has_value());
  EXPECT_EQ(clip_box(table, 3), (std::array<float, 4>{0, 0, 2, 4}));
  EXPECT_FALSE(clip_box(table, 1).has_value());

  const auto pixel = [](const GlyphPainter& p, size_t i) {
    const auto& px = p.result().pixels;
    return Premul{px[4 * i], px[4 * i + 1], px[4 * i + 2], px[4 * i + 3]};
  };
  {
    GlyphPainter p(&shapes, Affine{}, 4, 4);
    ASSERT_TRUE(walk_colour_table(table, palette, 1, p));
    EXPECT_EQ(pixel(p, 5), (Premul{0, 0, 0, 128.0f / 255.0f}));
    EXPECT_EQ(p.clip_depth(), 1u);
  }
  {
    GlyphPainter p(&shapes, Affine{}, 2, 2);
    ASSERT_TRUE(walk_colour_table(table, palette, 2, p));
    EXPECT_EQ(pixel(p, 0), (Premul{1, 0, 0, 1}));
    EXPECT_EQ(p.layer_depth(), 1u);
  }
  {
    GlyphPainter p(&shapes, Affine{}, 4, 1);
    ASSERT_TRUE(walk_colour_table(table, palette, 3, p));
    EXPECT_EQ(pixel(p, 1), (Premul{1, 0, 0, 1}));
    EXPECT_EQ(pixel(p, 2), (Premul{0, 0, 0, 0}));
    EXPECT_EQ(p.clip_depth(), 1u);
  }
  GlyphPainter p(&shapes, Affine{}, 1, 1);
  EXPECT_FALSE(walk_colour_table(table, palette, 4, p));
  EXPECT_FALSE(walk_colour_table(table, palette, 5, p));
  EXPECT_FALSE(walk_colour_table({}, palette, 1, p));
}

TEST(ColourTable, CyclesAndDeepNestingFail) {
  const std::vector<Rgba8> palette = {{255, 0, 0, 255}};
  // Glyph 1 paints glyph 1; glyph 2 paints glyph 3, which paints glyph 2.
  TableBuilder t(7);
  const size_t self = t.put({11, 0, 1});
  const size_t to3 = t.put({11, 0, 3});
  const size_t to2 = t.put({11, 0, 2});
  // A chain of translates ending in a solid: glyph 10 nests 64 paints,
  // glyph 11 nests 65.
  std::vector<size_t> chain;
  for (int i = 0; i < 64; ++i) chain.push_back(t.put({14, 0, 0, 8, 0, 1, 0, 0}));
  t.put({2, 0, 0, 0x40, 0x00});
  // A paint whose child is itself (offset 0).
  const size_t loop = t.put({14, 0, 0, 0, 0, 0, 0, 0});
  // An offset past the end of the table.
  const size_t wild = t.put({14, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0});
  t.base_glyphs(
      {{1, self}, {2, to3}, {3, to2}, {10, chain[1]}, {11, chain[0]}, {12, loop}, {13, wild}});
  const std::vector<uint8_t> table = t.bytes();

  const struct {
    uint16_t glyph;
    bool ok;
  } cases[] = {{1, false}, {2, false}, {10, true}, {11, false}, {12, false}, {13, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.glyph);
    GlyphPainter p(nullptr, Affine{}, 1, 1);
    EXPECT_EQ(walk_colour_table(table, palette, c.glyph, p), c.ok);
  }
}

}  // namespace
}  // namespace zl::render::colr
