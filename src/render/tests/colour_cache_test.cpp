#include "common/digest.hpp"
#include "render/colour_cache.hpp"
#include "render/frame_renderer.hpp"
#include "render/text_raster.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zl::render::colr {
namespace {

// The emoji face's glyph for U+1F600.
uint16_t grinning_face() {
  const ClusterPlacement placed = place_cluster_glyphs("\xF0\x9F\x98\x80", 24);
  return placed.glyphs.empty() ? 0 : placed.glyphs[0].glyph;
}

// A glyph of the emoji face without a colour graph.
uint16_t plain_glyph() {
  ColourFace& face = emoji_face();
  std::lock_guard<std::mutex> hold(face.lock());
  for (uint16_t g = 1; g < 1000; ++g) {
    if (!face.has_colour_glyph(g)) return g;
  }
  return 0;
}

TextRaster raster(uint32_t w, uint32_t h) {
  TextRaster r;
  r.width = w;
  r.height = h;
  return r;
}

// A one-pixel bitmap of the given bytes.
ColourGlyphBitmap dot(std::vector<uint8_t> rgba, int32_t left = 0, int32_t top = 0) {
  ColourGlyphBitmap b;
  b.pixels = std::move(rgba);
  b.left = left;
  b.top = top;
  b.width = 1;
  b.height = 1;
  return b;
}

TEST(ColourCache, PaintedGlyphIsCroppedAndPremultiplied) {
  const uint16_t glyph = grinning_face();
  ASSERT_NE(glyph, 0);
  const ColourGlyphBitmap bitmap = make_colour_glyph(emoji_face(), glyph, 24);
  ASSERT_TRUE(bitmap.pixels.has_value());
  ASSERT_EQ(bitmap.pixels->size(), size_t{bitmap.width} * bitmap.height * 4);
  // Cropped: the first and last rows and columns each hold ink.
  const auto alpha = [&](uint32_t x, uint32_t y) {
    return (*bitmap.pixels)[(size_t{y} * bitmap.width + x) * 4 + 3];
  };
  bool top = false, bottom = false, left = false, right = false;
  for (uint32_t x = 0; x < bitmap.width; ++x) {
    top |= alpha(x, 0) != 0;
    bottom |= alpha(x, bitmap.height - 1) != 0;
  }
  for (uint32_t y = 0; y < bitmap.height; ++y) {
    left |= alpha(0, y) != 0;
    right |= alpha(bitmap.width - 1, y) != 0;
  }
  EXPECT_TRUE(top && bottom && left && right);
  // The face at 24 pixels is a disc of about an em standing on the baseline
  // (its box is 30 × 30 from column -6 and 26 rows above the baseline).
  EXPECT_GE(bitmap.width, 18u);
  EXPECT_LE(bitmap.width, 30u);
  EXPECT_LE(bitmap.width > bitmap.height ? bitmap.width - bitmap.height
                                         : bitmap.height - bitmap.width,
            1u);
  EXPECT_GT(bitmap.top, 16);
  EXPECT_LE(bitmap.top, 26);
  EXPECT_GE(bitmap.left, -6);
  EXPECT_LE(bitmap.left, 4);
  // The same glyph paints the same bytes every time.
  EXPECT_EQ(make_colour_glyph(emoji_face(), glyph, 24).pixels, bitmap.pixels);
}

TEST(ColourCache, AbsentGlyphs) {
  const uint16_t plain = plain_glyph();
  ASSERT_NE(plain, 0);
  const ColourGlyphBitmap none = make_colour_glyph(emoji_face(), plain, 24);
  EXPECT_FALSE(none.pixels.has_value());

  ColourGlyphCache cache;
  const ColourGlyphRef ref = colour_glyph(cache, emoji_face(), plain, 24);
  EXPECT_FALSE(ref->pixels.has_value());
  EXPECT_EQ(cache.entries.size(), 1u);  // absent bitmaps are cached too
  EXPECT_EQ(cache.bytes, 0u);

  TextRaster r = raster(4, 4);
  blend_colour_glyph(*ref, r, 0, 0, 2);
  EXPECT_TRUE(r.colour.empty());  // nothing drawn, no layer made

  // A size whose box exceeds the pixel bound paints nothing.
  EXPECT_FALSE(make_colour_glyph(emoji_face(), grinning_face(), 65535).pixels.has_value());
}

TEST(ColourCache, HitsAndEviction) {
  const uint16_t glyph = grinning_face();
  ColourGlyphCache cache;
  const ColourGlyphRef first = colour_glyph(cache, emoji_face(), glyph, 20);
  EXPECT_EQ(colour_glyph(cache, emoji_face(), glyph, 20), first);  // the shared bitmap
  const ColourGlyphRef other = colour_glyph(cache, emoji_face(), glyph, 21);
  EXPECT_NE(other, first);
  EXPECT_EQ(cache.entries.size(), 2u);
  EXPECT_EQ(cache.bytes, first->pixels->size() + other->pixels->size());

  // A full cache is emptied whole by the next miss; bitmaps already handed
  // out stay valid.
  for (uint16_t g = 0; cache.entries.size() < k_colour_cache_entries; ++g) {
    cache.entries.emplace(std::pair<uint16_t, uint16_t>{g, 1},
                          std::make_shared<ColourGlyphBitmap>());
  }
  const ColourGlyphRef again = colour_glyph(cache, emoji_face(), glyph, 22);
  ASSERT_EQ(cache.entries.size(), 1u);
  EXPECT_EQ(cache.entries.begin()->first, (std::pair<uint16_t, uint16_t>{glyph, 22}));
  EXPECT_EQ(cache.bytes, again->pixels->size());
  EXPECT_TRUE(first->pixels.has_value());

  // So is one holding too many bytes.
  cache.bytes = k_colour_cache_bytes + 1;
  colour_glyph(cache, emoji_face(), glyph, 22);  // a hit: nothing dropped
  EXPECT_EQ(cache.entries.size(), 1u);
  colour_glyph(cache, emoji_face(), glyph, 23);
  EXPECT_EQ(cache.entries.size(), 1u);
}

TEST(ColourCache, BlendPosition) {
  const struct {
    int64_t x, y;
    uint32_t col, row;
  } cases[] = {
      {31, 0, 2, 3}, {32, 0, 3, 3}, {-32, 0, 2, 3}, {-33, 0, 1, 3},
      {0, 31, 2, 3}, {0, 32, 2, 2}, {0, -33, 2, 4}, {128, -64, 4, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    // left 2, top 1 above a baseline at row 4.
    TextRaster r = raster(6, 6);
    blend_colour_glyph(dot({10, 20, 30, 255}, 2, 1), r, c.x, c.y, 4);
    ASSERT_EQ(r.colour.size(), 6u * 6 * 4);
    std::vector<uint8_t> want(6 * 6 * 4, 0);
    const size_t at = (size_t{c.row} * 6 + c.col) * 4;
    want[at] = 10, want[at + 1] = 20, want[at + 2] = 30, want[at + 3] = 255;
    EXPECT_EQ(r.colour, want);
  }
}

TEST(ColourCache, BlendClipsAtTheRasterEdges) {
  // A 3 × 3 opaque bitmap whose top-left lands at (-1, -2): only its bottom
  // row's last two pixels fall inside.
  ColourGlyphBitmap b;
  b.width = b.height = 3;
  b.pixels = std::vector<uint8_t>(3 * 3 * 4, 0);
  for (size_t i = 0; i < 9; ++i) {
    (*b.pixels)[i * 4] = static_cast<uint8_t>(i);
    (*b.pixels)[i * 4 + 3] = 255;
  }
  TextRaster r = raster(4, 4);
  blend_colour_glyph(b, r, -64, 0, -2);
  size_t touched = 0;
  for (size_t i = 3; i < r.colour.size(); i += 4) touched += r.colour[i] != 0;
  EXPECT_EQ(touched, 2u);
  EXPECT_EQ(r.colour[0], 7);
  EXPECT_EQ(r.colour[4], 8);

  // Far away or extreme positions draw nothing and do not wrap around.
  for (const int64_t far : {INT64_MIN, INT64_MAX, int64_t{1} << 40}) {
    TextRaster e = raster(4, 4);
    blend_colour_glyph(b, e, far, far, far);
    blend_colour_glyph(b, e, far, 0, 0);
    blend_colour_glyph(b, e, 0, far, 0);
    EXPECT_EQ(e.colour, std::vector<uint8_t>(4 * 4 * 4, 0));
  }
}

TEST(ColourCache, BlendRule) {
  const struct {
    const char* name;
    std::vector<uint8_t> dst, src, want;
  } cases[] = {
      {"opaque source replaces", {9, 99, 200, 255}, {1, 2, 3, 255}, {1, 2, 3, 255}},
      {"onto an empty layer", {0, 0, 0, 0}, {40, 50, 60, 100}, {40, 50, 60, 100}},
      {"255 onto 255", {255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}},
      {"half over half", {100, 0, 0, 128}, {0, 64, 0, 128}, {50, 64, 0, 192}},
      {"transparent source skipped", {7, 7, 7, 7}, {9, 9, 9, 0}, {7, 7, 7, 7}},
      {"sums saturate", {255, 0, 0, 255}, {200, 0, 0, 200}, {255, 0, 0, 255}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TextRaster r = raster(1, 1);
    r.colour = c.dst;
    blend_colour_glyph(dot(c.src), r, 0, 0, 0);
    EXPECT_EQ(r.colour, c.want);
  }
}

TEST(ColourCache, RoundUnits) {
  const struct {
    int64_t v, upem, want;
  } cases[] = {
      {512, 1024, 1},    {511, 1024, 0}, {-512, 1024, -1}, {-511, 1024, 0}, {1536, 1024, 2},
      {-1536, 1024, -2}, {7, 0, 7},      {-7, 1, -7},      {3, 2, 2},       {-3, 2, -2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(round_units(c.v, c.upem), c.want) << c.v << "/" << c.upem;
  }
}

TEST(ColourCache, PlaceAndPaintThroughTheRenderer) {
  // U+1F600 and U+2764 U+FE0F: one colour glyph each.
  const ClusterPlacement placed =
      place_cluster_glyphs("\xF0\x9F\x98\x80\xE2\x9D\xA4\xEF\xB8\x8F", 32);
  ASSERT_EQ(placed.glyphs.size(), 2u);
  EXPECT_EQ(placed.glyphs[0].x, 0);
  EXPECT_GT(placed.glyphs[1].x, 0);
  EXPECT_EQ(placed.advance, 2 * placed.glyphs[1].x);  // equal advances
  EXPECT_TRUE(place_cluster_glyphs("", 32).glyphs.empty());

  FrameRenderer renderer;
  TextRaster r = raster(80, 40);
  for (const GlyphPosition& g : placed.glyphs) {
    paint_colour_glyph(renderer, r, g.glyph, 32, g.x, g.y, 32);
  }
  ASSERT_TRUE(renderer.colour_glyphs);
  EXPECT_EQ(renderer.colour_glyphs->entries.size(), 2u);
  ASSERT_EQ(r.colour.size(), 80u * 40 * 4);
  // Pins the painted pixels of the embedded face: painter, colour table
  // walk, cache and blend together.
  EXPECT_EQ(to_hex(sha256(std::string(r.colour.begin(), r.colour.end()))),
            "1d3c430fd9189a48578461962e7caf7822edfd8a83e7e252b765e45cdff0d25a");
}

}  // namespace
}  // namespace zl::render::colr
