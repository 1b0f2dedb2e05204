#include "render/glyphs.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include "render/embedded_fonts.hpp"
#include "render/font_pack.hpp"
#include "render/text_metrics.hpp"

#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace {

namespace r = zl::render;
using r::FaceId;
using r::GlyphBitmap;
using r::TextKind;
using zl::scene::Typeface;

constexpr FaceId pack(int n) { return static_cast<FaceId>(r::k_pack_face_base + n); }

// The monospace face's glyph straight from the rasteriser, before any fitting.
GlyphBitmap raw_mono(char32_t c, uint32_t pixels) {
  static FT_Library library = [] {
    FT_Library l = nullptr;
    FT_Init_FreeType(&l);
    return l;
  }();
  const auto bytes = *r::embedded_font("dejavu_sans_mono");
  FT_Face face = nullptr;
  EXPECT_EQ(FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face),
            0);
  FT_Set_Pixel_Sizes(face, 0, pixels);
  FT_Load_Glyph(face, FT_Get_Char_Index(face, c), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
  FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
  const FT_Bitmap& b = face->glyph->bitmap;
  GlyphBitmap out;
  out.width = b.width;
  out.height = b.rows;
  out.xmin = face->glyph->bitmap_left;
  out.ymin = face->glyph->bitmap_top - static_cast<int32_t>(b.rows);
  for (uint32_t y = 0; y < b.rows; ++y)
    for (uint32_t x = 0; x < b.width; ++x) out.coverage.push_back(b.buffer[y * b.pitch + x]);
  FT_Done_Face(face);
  return out;
}

std::vector<uint32_t> inked_rows(const GlyphBitmap& g) {
  std::vector<uint32_t> rows;
  for (uint32_t y = 0; y < g.height; ++y)
    for (uint32_t x = 0; x < g.width; ++x)
      if (g.coverage[y * g.width + x] != 0) {
        rows.push_back(y);
        break;
      }
  return rows;
}

TEST(GlyphFace, DrawsWithTheFaceWhoseTableHoldsTheCharacter) {
  // Preconditions of the table below: U+25A0 only in the DejaVu tables,
  // U+0180 in the italic DejaVu table but not Inter's, U+4E2D in none.
  ASSERT_EQ(
      r::text::metrics_face(Typeface::inter, r::text::make_style(false, false), 0x25A0)->typeface,
      Typeface::deja_vu);
  ASSERT_TRUE(
      r::text::metrics_face(Typeface::inter, r::text::make_style(false, true), 0x0180)->italic);
  ASSERT_FALSE(r::text::metrics_face(Typeface::inter, r::text::make_style(false, true), 0x4E2D));

  const struct {
    TextKind kind;
    bool italic;
    Typeface typeface;
    char32_t c;
    FaceId face;
  } cases[] = {
      {TextKind::ui_text, false, Typeface::inter, U'A', 3},
      {TextKind::ui_text_bold, false, Typeface::inter, U'A', 4},
      {TextKind::ui_text, true, Typeface::inter, U'A', 5},
      {TextKind::ui_text_bold, true, Typeface::inter, U'A', 6},
      {TextKind::ui_text, false, Typeface::open_sans, U'A', 7},
      {TextKind::ui_text_bold, true, Typeface::ubuntu, U'A', 14},
      {TextKind::ui_text_bold, false, Typeface::roboto, U'A', 16},
      {TextKind::ui_text, false, Typeface::deja_vu, U'A', 1},
      {TextKind::ui_text_bold, false, Typeface::deja_vu, U'A', 2},
      {TextKind::ui_text, true, Typeface::deja_vu, U'A', 19},
      {TextKind::ui_text_bold, true, Typeface::deja_vu, U'A', 20},
      // Missing from Inter: DejaVu, its oblique when the italic table has it.
      {TextKind::ui_text, false, Typeface::inter, 0x25A0, 1},
      {TextKind::ui_text, true, Typeface::inter, 0x0180, 19},
      {TextKind::ui_text_bold, true, Typeface::inter, 0x0180, 20},
      // In no table: upright DejaVu even when italic.
      {TextKind::ui_text, true, Typeface::inter, 0x4E2D, 1},
      {TextKind::ui_text_bold, true, Typeface::inter, 0x4E2D, 2},
      // Monospaced: the monospace face, else the pack face, else the
      // monospace face's missing glyph.
      {TextKind::ui_text, false, Typeface::mono, U'A', 0},
      {TextKind::text, true, Typeface::inter, U'A', 0},
      {TextKind::text, false, Typeface::deja_vu, 0x4E2D, pack(14)},
      {TextKind::text, false, Typeface::deja_vu, 0x10FFFD, 0},
  };
  r::GlyphFaces faces;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << uint32_t(c.c) << " kind " << int(c.kind)
                                    << " italic " << c.italic);
    EXPECT_EQ(r::glyph_face(faces, c.c, c.kind, c.italic, c.typeface), c.face);
  }
}

TEST(GlyphFaces, ParsesOnlyTheMonospaceFaceUntilAnotherIsNeeded) {
  r::GlyphFaces faces;
  EXPECT_TRUE(faces.is_parsed(0));
  for (FaceId id = 1; id < r::k_builtin_face_count; ++id) EXPECT_FALSE(faces.is_parsed(id));
  r::rasterize_glyph(faces, U'A', 16, TextKind::ui_text, false, Typeface::deja_vu);
  EXPECT_TRUE(faces.is_parsed(1));
  for (FaceId id = 2; id < r::k_builtin_face_count; ++id) EXPECT_FALSE(faces.is_parsed(id));
  // Moving keeps the faces and the cache.
  r::GlyphFaces moved = std::move(faces);
  EXPECT_TRUE(moved.is_parsed(1));
  EXPECT_EQ(moved.glyph_cache.size(), 1u);
}

TEST(RasterizeGlyph, SizesZeroAndOneShareOneCachedBitmap) {
  r::GlyphFaces faces;
  const auto a = r::rasterize_glyph(faces, U'x', 0, TextKind::text, false, Typeface::deja_vu);
  const auto b = r::rasterize_glyph(faces, U'x', 1, TextKind::text, false, Typeface::deja_vu);
  EXPECT_EQ(a, b);
  const auto c = r::rasterize_glyph_id(faces, 14, 5, 0);
  EXPECT_EQ(c, r::rasterize_glyph_id(faces, 14, 5, 1));
}

TEST(RasterizeGlyph, PackGlyphsByCharacterFitTheMonospaceCell) {
  // At 16 pixels the cell is 10 wide: a full-width ideograph (advance 16)
  // shrinks to 10 pixels; a glyph narrower than the cell keeps 16.
  const struct {
    char32_t c;
    int face;
    uint16_t drawn_at;
  } cases[] = {{0x4E2D, 14, 10}, {0x0E01, 4, 16}};
  r::GlyphFaces faces;
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.face));
    ASSERT_EQ(r::glyph_face(faces, c.c, TextKind::text, false, Typeface::deja_vu), pack(c.face));
    FT_Face face = r::font_pack::load_fallback_face(static_cast<r::font_pack::PackFace>(c.face));
    const uint16_t id = static_cast<uint16_t>(FT_Get_Char_Index(face, c.c));
    const auto by_char =
        r::rasterize_glyph(faces, c.c, 16, TextKind::text, false, Typeface::deja_vu);
    const auto by_id =
        r::rasterize_glyph_id(faces, static_cast<r::font_pack::PackFace>(c.face), id, c.drawn_at);
    EXPECT_GT(by_char->width, 0u);
    EXPECT_EQ(by_char->width, by_id->width);
    EXPECT_EQ(by_char->height, by_id->height);
    EXPECT_EQ(by_char->coverage, by_id->coverage);
    // Sharing the face with other callers leaves its reference size alone.
    EXPECT_EQ(face->size->metrics.y_ppem, 40);
  }
}

TEST(RasterizeGlyph, MonospaceDashesAndEqualsSnapToRows) {
  r::GlyphFaces faces;
  for (uint16_t size = 1; size <= 48; ++size) {
    SCOPED_TRACE(size);
    for (const char32_t dash : {U'-', U'_', char32_t{0x2014}, char32_t{0x2212}}) {
      const auto g =
          r::rasterize_glyph(faces, dash, size, TextKind::text, false, Typeface::deja_vu);
      EXPECT_LE(inked_rows(*g).size(), 1u);
    }
    const auto eq = r::rasterize_glyph(faces, U'=', size, TextKind::text, false, Typeface::deja_vu);
    const auto rows = inked_rows(*eq);
    EXPECT_LE(rows.size(), 2u);
    if (rows.size() == 2) {
      EXPECT_GT(rows[1] - rows[0], 1u);
    }
  }
  // The figure dash is not among the snapped marks: it stays as drawn.
  for (const uint16_t size : {13, 16, 24, 40}) {
    const auto g =
        r::rasterize_glyph(faces, 0x2012, size, TextKind::text, false, Typeface::deja_vu);
    const GlyphBitmap raw = raw_mono(0x2012, size);
    EXPECT_EQ(g->coverage, raw.coverage) << size;
  }
}

TEST(RasterizeGlyph, TildeTakesTheDoubleSizeHeightAtHalfWidth) {
  r::GlyphFaces faces;
  for (const uint16_t size : {7, 8, 10, 13, 16, 21}) {
    SCOPED_TRACE(size);
    const GlyphBitmap normal = raw_mono(U'~', size);
    const GlyphBitmap big = raw_mono(U'~', 2 * size);
    const auto g = r::rasterize_glyph(faces, U'~', size, TextKind::text, false, Typeface::deja_vu);
    const uint32_t odd = static_cast<uint32_t>(big.xmin) & 1;
    EXPECT_EQ(g->height, big.height);
    EXPECT_EQ(g->width, (big.width + odd + 1) / 2);
    EXPECT_EQ(g->xmin, big.xmin >= 0 ? big.xmin / 2 : -((1 - big.xmin) / 2));
    EXPECT_EQ(g->ymin, normal.ymin + int32_t(normal.height / 2) - int32_t(big.height / 2));
  }
}

GlyphBitmap bitmap(uint32_t w, uint32_t h, std::vector<uint8_t> coverage) {
  GlyphBitmap g;
  g.width = w;
  g.height = h;
  g.coverage = std::move(coverage);
  return g;
}

TEST(GlyphFit, RowSnappingFoldsRowsIntoTheHeaviestRows) {
  const struct {
    const char* name;
    int targets;
    std::vector<uint8_t> column, expected;  // one pixel per row
  } cases[] = {
      // Two targets never adjacent: 200 and 190 are neighbours, so the
      // second target is the 150 row; sums saturate at 255.
      {"gap", 2, {10, 200, 190, 0, 150}, {0, 255, 0, 0, 150}},
      // Equal sums order by row; a row halfway goes to the upper target.
      {"tie", 2, {100, 0, 50, 0, 100}, {150, 0, 0, 0, 100}},
      {"one", 1, {40, 0, 40, 30}, {110, 0, 0, 0}},
      {"blank", 1, {0, 0, 0}, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GlyphBitmap g = bitmap(1, static_cast<uint32_t>(c.column.size()), c.column);
    r::glyph_fit::snap_rows(g, c.targets);
    EXPECT_EQ(g.coverage, c.expected);
  }
}

// A 9 x 9 glyph: a ring on the border with `inside` drawn over its middle.
std::vector<uint8_t> ring(const std::vector<std::pair<int, uint8_t>>& inside, bool gap = false) {
  std::vector<uint8_t> px(81, 0);
  for (int i = 0; i < 9; ++i) px[i] = px[72 + i] = px[i * 9] = px[i * 9 + 8] = 255;
  if (gap) px[4] = 0;  // the ring opens at the top
  for (const auto& [at, v] : inside) px[at] = v;
  return px;
}

TEST(GlyphFit, LoneEnclosedMarkIsStretchedToFullInk) {
  const int mid = 4 * 9 + 4;
  const struct {
    const char* name;
    std::vector<uint8_t> before;
    std::vector<std::pair<int, uint8_t>> after;  // changed pixels
  } cases[] = {
      {"dot", ring({{mid, 200}, {mid + 1, 150}}), {{mid, 255}, {mid + 1, 191}}},
      {"already full", ring({{mid, 255}}), {}},
      {"two marks", ring({{mid - 2, 200}, {mid + 2, 200}}), {}},
      {"too large", ring({{mid - 2, 200}, {mid - 1, 200}, {mid, 200}, {mid + 1, 200}}), {}},
      // Through the gap the light inside is outside: the dot touches it.
      {"open ring", ring({{mid, 200}}, true), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GlyphBitmap g = bitmap(9, 9, c.before);
    r::glyph_fit::fit_enclosed_mark(g);
    std::vector<uint8_t> expected = c.before;
    for (const auto& [at, v] : c.after) expected[at] = v;
    EXPECT_EQ(g.coverage, expected);
  }
}

TEST(RasterizeGlyph, CachesAreEmptiedWholeAtTheirBounds) {
  const struct {
    size_t entries;
    uint64_t bytes;
    size_t after;
  } cases[] = {
      {r::k_glyph_cache_entries - 1, 0, r::k_glyph_cache_entries},
      {r::k_glyph_cache_entries, 0, 1},
      {1, r::k_glyph_cache_bytes, 2},
      {1, r::k_glyph_cache_bytes + 1, 1},
  };
  for (const auto& c : cases) {
    r::GlyphFaces faces;
    const auto filler = std::make_shared<const GlyphBitmap>();
    for (size_t i = 0; i < c.entries; ++i) {
      faces.glyph_cache.emplace(r::GlyphFaces::GlyphKey{0, char32_t(0x100000 + i), 1}, filler);
      faces.glyph_id_cache.emplace(r::GlyphFaces::GlyphIdKey{0, uint16_t(i), 300}, filler);
    }
    faces.glyph_cache_bytes = faces.glyph_id_cache_bytes = c.bytes;
    r::rasterize_glyph(faces, U'a', 12, TextKind::text, false, Typeface::deja_vu);
    r::rasterize_glyph_id(faces, 0, 3, 12);
    EXPECT_EQ(faces.glyph_cache.size(), c.after);
    EXPECT_EQ(faces.glyph_id_cache.size(), c.after);
  }
}

}  // namespace
