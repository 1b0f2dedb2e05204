#include "render/colour_cache.hpp"
#include "render/frame_renderer.hpp"
#include "render/text_raster.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zl::render {
namespace {

using scene::Lang;
using scene::Typeface;

struct Draw {
  std::string text;
  uint16_t size = 16;
  uint32_t width = 120;
  uint32_t height = 40;
  TextKind kind = TextKind::ui_text;
  bool italic = false;
  Lang lang = Lang::none;
  Typeface typeface = Typeface::deja_vu;
};

TextRasterRef draw(FrameRenderer& r, const Draw& d) {
  return rasterize_text(r, d.text, d.size, d.width, d.height, d.kind, d.italic, d.lang, d.typeface);
}

// The mask of `d` drawn by a fresh renderer.
std::vector<uint8_t> mask_of(const Draw& d) {
  FrameRenderer r = ui_font();
  return draw(r, d)->mask;
}

bool any_ink(const std::vector<uint8_t>& mask) {
  return std::ranges::any_of(mask, [](uint8_t v) { return v != 0; });
}

// Rows of the mask that hold ink.
std::vector<uint32_t> inked_rows(const TextRaster& t) {
  std::vector<uint32_t> rows;
  for (uint32_t y = 0; y < t.height; ++y)
    for (uint32_t x = 0; x < t.width; ++x)
      if (t.mask[size_t{y} * t.width + x] != 0) {
        rows.push_back(y);
        break;
      }
  return rows;
}

TEST(RasterizeText, KeyFieldsKeepRastersApartAndRepeatsShareOne) {
  FrameRenderer r = ui_font();
  const Draw base{.text = "Agy"};
  const TextRasterRef plain = draw(r, base);
  EXPECT_TRUE(any_ink(plain->mask));
  EXPECT_EQ(draw(r, base), plain);  // a later frame reuses the raster

  Draw italic = base;
  italic.italic = true;
  Draw japanese = base;
  japanese.lang = Lang::ja;
  Draw inter = base;
  inter.typeface = Typeface::inter;
  Draw mono = base;
  mono.kind = TextKind::text;
  for (const Draw& other : {italic, japanese, inter, mono}) EXPECT_NE(draw(r, other), plain);
  EXPECT_NE(draw(r, italic)->mask, plain->mask);
  EXPECT_NE(draw(r, inter)->mask, plain->mask);
  EXPECT_EQ(r.text_rasters->entries.size(), 5u);
}

TEST(RasterizeText, SizesAreClampedButKeptApartInTheCache) {
  for (const TextKind kind : {TextKind::ui_text, TextKind::text}) {
    SCOPED_TRACE(int(kind));
    FrameRenderer r = ui_font();
    const Draw at0{.text = "Wide text", .size = 0, .width = 300, .height = 300, .kind = kind};
    Draw at1 = at0, at256 = at0, at300 = at0;
    at1.size = 1;
    at256.size = 256;
    at300.size = 300;
    EXPECT_NE(draw(r, at0), draw(r, at1));
    EXPECT_EQ(draw(r, at0)->mask, draw(r, at1)->mask);
    EXPECT_EQ(draw(r, at256)->mask, draw(r, at300)->mask);
    EXPECT_TRUE(any_ink(draw(r, at300)->mask));
  }
}

TEST(RasterizeText, LinesSitOnTheirBaselinesAndStopAtTheBoxBottom) {
  // s = 16: line height 20, baselines on rows 16, 36, 56; A stands on them.
  for (const TextKind kind : {TextKind::ui_text, TextKind::text}) {
    SCOPED_TRACE(int(kind));
    FrameRenderer r = ui_font();
    const Draw two{.text = "A\nA", .height = 60, .kind = kind};
    const std::vector<uint32_t> rows = inked_rows(*draw(r, two));
    ASSERT_FALSE(rows.empty());
    EXPECT_LT(rows.front(), 16u);
    EXPECT_TRUE(std::ranges::find(rows, 15u) != rows.end());
    EXPECT_FALSE(std::ranges::find(rows, 16u) != rows.end());
    EXPECT_EQ(rows.back(), 35u);

    // At 39 rows the second line is cut at the bottom and a third, whose top
    // (40) lies below the box, is not drawn.
    Draw cut = two;
    cut.height = 39;
    Draw three = cut;
    three.text = "A\nA\nA";
    const std::vector<uint8_t> tall = draw(r, two)->mask;
    EXPECT_EQ(draw(r, cut)->mask, std::vector<uint8_t>(tall.begin(), tall.begin() + 39 * 120));
    EXPECT_EQ(draw(r, three)->mask, draw(r, cut)->mask);
  }
}

TEST(RasterizeText, SameDrawingsForEquivalentTexts) {
  const struct {
    const char* name;
    Draw a, b;
  } cases[] = {
      // A tab draws as a space at the tab's position (four spaces wide).
      {"tab", {.text = "a\tb", .width = 200}, {.text = "a    b", .width = 200}},
      // s = 10: 6-pixel cells, so 59 pixels hold 9 columns.
      {"columns",
       {.text = "0123456789", .size = 10, .width = 59, .height = 26, .kind = TextKind::text},
       {.text = "012345678\n9", .size = 10, .width = 59, .height = 26, .kind = TextKind::text}},
      // A box narrower than a cell still has one column.
      {"narrow",
       {.text = "ab", .size = 10, .width = 5, .height = 26, .kind = TextKind::text},
       {.text = "a\nb", .size = 10, .width = 5, .height = 26, .kind = TextKind::text}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> a = mask_of(c.a);
    EXPECT_TRUE(any_ink(a));
    EXPECT_EQ(a, mask_of(c.b));
  }
}

TEST(RasterizeText, CombiningMarkOverlaysItsBaseInTheSameCell) {
  const Draw e{.text = "e", .width = 30, .height = 20, .kind = TextKind::text};
  Draw accent = e, both = e;
  accent.text = "\u0301";
  both.text = "e\u0301";
  std::vector<uint8_t> expected = mask_of(e);
  const std::vector<uint8_t> mark = mask_of(accent);
  ASSERT_TRUE(any_ink(mark));
  for (size_t i = 0; i < expected.size(); ++i) expected[i] = std::max(expected[i], mark[i]);
  EXPECT_EQ(mask_of(both), expected);
}

TEST(RasterizeText, RightToLeftCellsDrawMirroredBrackets) {
  // Between two Hebrew letters "(" is right to left: the cell in the middle
  // shows ")".
  const Draw hebrew{
      .text = "\u05D0(\u05D1", .size = 10, .width = 18, .height = 13, .kind = TextKind::text};
  const Draw latin{.text = " )", .size = 10, .width = 18, .height = 13, .kind = TextKind::text};
  const std::vector<uint8_t> a = mask_of(hebrew);
  const std::vector<uint8_t> b = mask_of(latin);
  ASSERT_TRUE(any_ink(b));
  for (uint32_t y = 0; y < 13; ++y)
    for (uint32_t x = 7; x < 11; ++x) EXPECT_EQ(a[y * 18 + x], b[y * 18 + x]) << x << "," << y;
}

TEST(RasterizeText, DegenerateInputGivesBlankOrEmptyRasters) {
  FrameRenderer r = ui_font();
  const TextRasterRef empty_text = draw(r, {.text = "", .width = 7, .height = 5});
  EXPECT_EQ(empty_text->mask, std::vector<uint8_t>(35, 0));
  EXPECT_TRUE(empty_text->spans.empty());

  const TextRasterRef no_width = draw(r, {.text = "abc", .width = 0, .height = 5});
  EXPECT_TRUE(no_width->mask.empty());
  EXPECT_TRUE(no_width->spans.empty());

  const size_t cached = r.text_rasters->entries.size();
  for (const TextKind kind : {TextKind::ui_text, TextKind::text}) {
    const TextRasterRef huge =
        draw(r, {.text = "abc", .width = 4097, .height = 4097, .kind = kind});
    EXPECT_EQ(huge->width, 0u);
    EXPECT_EQ(huge->height, 0u);
    EXPECT_TRUE(huge->mask.empty());
  }
  EXPECT_EQ(r.text_rasters->entries.size(), cached);

  // Ill-formed UTF-8 and control characters draw without failing.
  for (const TextKind kind : {TextKind::ui_text, TextKind::ui_text_bold, TextKind::text}) {
    const TextRasterRef junk =
        draw(r, {.text = std::string("a\xff\xc3(\x80\r\n\t\0z", 11), .kind = kind});
    EXPECT_EQ(junk->mask.size(), 120u * 40);
  }
}

TEST(RasterizeText, SpansAreTheMaximalInkedRuns) {
  FrameRenderer r = ui_font();
  const TextRasterRef t = draw(r, {.text = "Hi, there\nmono  spaced", .width = 90});
  std::vector<uint8_t> from_spans(t->mask.size(), 0);
  for (size_t i = 0; i < t->spans.size(); ++i) {
    const TextSpan& s = t->spans[i];
    ASSERT_LT(s.x_start, s.x_end);
    ASSERT_LE(s.x_end, t->width);
    if (i > 0) {
      const TextSpan& p = t->spans[i - 1];
      // In order, and never touching the previous run of the same row.
      EXPECT_TRUE(p.row < s.row || (p.row == s.row && p.x_end < s.x_start));
    }
    for (uint32_t x = s.x_start; x < s.x_end; ++x) from_spans[size_t{s.row} * t->width + x] = 1;
  }
  for (size_t i = 0; i < t->mask.size(); ++i) EXPECT_EQ(from_spans[i] != 0, t->mask[i] != 0) << i;
}

TEST(RasterizeText, CacheIsEmptiedWholeAtItsBounds) {
  FrameRenderer r = ui_font();
  for (int i = 0; i < 128; ++i) draw(r, {.text = std::to_string(i), .width = 20, .height = 20});
  EXPECT_EQ(r.text_rasters->entries.size(), 128u);
  const TextRasterRef kept = r.text_rasters->entries.begin()->second;
  draw(r, {.text = "one more", .width = 20, .height = 20});
  EXPECT_EQ(r.text_rasters->entries.size(), 1u);
  EXPECT_FALSE(kept->mask.empty());  // still valid for whoever holds it

  draw(r, {.text = "two more", .width = 20, .height = 20});
  EXPECT_EQ(r.text_rasters->entries.size(), 2u);
  r.text_rasters->bytes = k_text_raster_cache_bytes + 1;
  draw(r, {.text = "three more", .width = 20, .height = 20});
  EXPECT_EQ(r.text_rasters->entries.size(), 1u);
}

TEST(RasterizeText, EmojiArePaintedInColourNotInTheMask) {
  FrameRenderer r = ui_font();
  const TextRasterRef t = draw(r, {.text = "\U0001F44D", .size = 20, .width = 40});
  EXPECT_FALSE(any_ink(t->mask));
  ASSERT_EQ(t->colour.size(), size_t{40} * 40 * 4);
  EXPECT_FALSE(t->spans.empty());
}

TEST(RasterizeText, EmojiCellsShrinkOnlyWhenWiderThanTheirColumns) {
  // Two cells of ⌈3s/5⌉ pixels each; the emoji is drawn at the largest size
  // that fits them, centred, and at s when it already fits.
  for (const uint16_t s : {10, 16, 20, 33}) {
    SCOPED_TRACE(s);
    FrameRenderer r = ui_font();
    const std::string thumbs = "\U0001F44D";
    const TextRasterRef t =
        draw(r, {.text = thumbs, .size = s, .width = 100, .height = 60, .kind = TextKind::text});
    const int64_t span = 2 * ((3 * s + 4) / 5) * 64;
    const colr::ClusterPlacement placed = colr::place_cluster_glyphs(thumbs, s);
    ASSERT_GT(placed.advance, 0);
    const int64_t em = placed.advance > span ? std::max<int64_t>(1, span * s / placed.advance) : s;

    TextRaster expected;
    expected.width = 100;
    expected.height = 60;
    const int64_t offset = (span - placed.advance * em / s) / 2;
    for (const colr::GlyphPosition& g : placed.glyphs)
      colr::paint_colour_glyph(r, expected, g.glyph, static_cast<uint16_t>(em),
                               offset + g.x * em / s, g.y * em / s, s);
    EXPECT_FALSE(t->colour.empty());
    EXPECT_EQ(t->colour, expected.colour);
    if (s == 20) {
      EXPECT_LT(em, s);  // this size needs the reduction
    }
  }
}

}  // namespace
}  // namespace zl::render
