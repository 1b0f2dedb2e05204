#include "render/shaping.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

namespace text = zl::render::text;
using text::FaceRun;
using text::GlyphKind;
using text::Lang;
using text::Typeface;

constexpr text::TextStyle k_regular = text::make_style(false, false);
constexpr text::TextStyle k_bold = text::make_style(true, false);
constexpr uint8_t k_emoji = 16;

text::StyleKey key_for(std::string_view s, text::TextStyle style = k_regular, uint16_t size = 16) {
  return text::style_key(Typeface::deja_vu, style, size, s);
}

int64_t advance(char32_t c, uint16_t size = 16) {
  return text::char_advance(Typeface::deja_vu, k_regular, c, size);
}

bool base_covers_regular(const void*, char32_t c) {
  return text::base_covers(Typeface::deja_vu, k_regular, c);
}

std::optional<size_t> emoji_at(std::string_view s, size_t index = 0) {
  return text::emoji_sequence_at(nullptr, base_covers_regular, text::char_items(s), index);
}

TEST(Shaping, StyleKeyDirectionAndLanguage) {
  const struct {
    const char* text;
    bool rtl;
  } cases[] = {
      {"abc \u05D0", false},
      {"123 \u05D0b", true},            // digits are weak
      {"\u2067abc\u2069\u05D0", true},  // a strong letter inside an isolate is skipped
      {"\u202Babc", false},             // embeddings are ignored
      {"\u2029\u05D0", false},          // a paragraph separator ends the scan
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(key_for(c.text).rtl, c.rtl);
  }
  EXPECT_EQ(key_for("\u4E2D\u3042").language, Lang::ja);
  EXPECT_EQ(key_for("\u3042", text::make_style(true, true, Lang::ko)).language, Lang::ko);
  const auto key = key_for("x", text::make_style(true, true, Lang::ko));
  EXPECT_TRUE(key.bold && key.italic);
  EXPECT_EQ(key.hint, Lang::ko);
}

TEST(Shaping, ClusterBoundaries) {
  const struct {
    const char* text;
    std::vector<bool> boundaries;  // per item
  } cases[] = {
      {"e\u0301x", {true, false, true}},
      {"\u0915\u094D\u0937", {true, false, false}},  // virama binds the next letter
      {"\u0E40\u0E01", {true, false}},               // Thai prefix vowel
      {"a\u200Db", {true, false, false}},            // joiner and what follows
      {"\U0001F44D\U0001F3FD", {true, false}},       // skin tone
      {"\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA\U0001F1EE", {true, false, true, false, true}},
      {"a\U0001F1EB", {true, true}},
      {"a\u200Bb", {true, false, true}},  // format control
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto items = text::char_items(c.text);
    ASSERT_EQ(items.size(), c.boundaries.size());
    for (size_t i = 0; i < items.size(); ++i)
      EXPECT_EQ(text::is_cluster_boundary(items, i), c.boundaries[i]) << i;
    EXPECT_TRUE(text::is_cluster_boundary(items, items.size()));
  }
}

TEST(Shaping, CharItemsCountFromTheStart) {
  const auto items = text::char_items("a\u00E9\xFF", 10);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0], (text::CharItem{10, U'a'}));
  EXPECT_EQ(items[1], (text::CharItem{11, U'\u00E9'}));
  EXPECT_EQ(items[2], (text::CharItem{13, U'\uFFFD'}));
}

TEST(Shaping, EmojiSequences) {
  ASSERT_TRUE(zl::render::font_pack::face_has_glyph(k_emoji, U'1'));
  const struct {
    const char* text;
    std::optional<size_t> end;
  } cases[] = {
      {"1\uFE0F\u20E3", 3},  // keycap
      {"1", std::nullopt},   // ASCII without a keycap
      {"1\uFE0F", std::nullopt},
      {"\u263A", std::nullopt},  // the base face draws it
      {"\u263A\uFE0F", 2},
      {"\u263A\uFE0E", std::nullopt},  // text presentation asked for
      {"\U0001F44D", 1},
      {"\U0001F44D\U0001F3FD", 2},
      {"\U0001F468\u200D\U0001F469\u200D\U0001F467", 5},
      {"\U0001F468\u200Da", 1},  // a joiner before ASCII does not join
      {"\U0001F468\u200D", 1},
      {"\U0001F1EB\U0001F1F7\U0001F1E9", 2},
      {"\U0001F1EB", 1},
      {"\u200D", std::nullopt},
      {"\U000E0067", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(emoji_at(c.text), c.end);
  }
  EXPECT_EQ(emoji_at("a", 5), std::nullopt);  // past the end
}

TEST(Shaping, FaceRuns) {
  const struct {
    const char* text;
    text::TextStyle style;
    std::vector<FaceRun> runs;
  } cases[] = {
      {"e\u0301", k_regular, {{0, 3, 34}}},
      {"\u0915\u094D\u0937", k_regular, {{0, 9, 6}}},
      {"\U0001F44D\U0001F3FD", k_regular, {{0, 8, k_emoji}}},
      {"\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA", k_regular, {{0, 8, k_emoji}, {8, 16, k_emoji}}},
      {"\u4E2D", k_bold, {{0, 3, 17}}},
      {"ab\u200Bc", k_regular, {{0, 2, 34}, {2, 5, 36}, {5, 6, 34}}},
      // A format control after a pack-face letter stays in its run.
      {"\u05D0\u200F\u05D1", k_regular, {{0, 7, 0}}},
      {"a\u05D0\u05D1b", k_regular, {{0, 1, 34}, {1, 5, 0}, {5, 6, 34}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(text::face_runs(key_for(c.text, c.style), c.text), c.runs);
  }
}

TEST(Shaping, RunsCoverAnyBytesWithoutGaps) {
  const std::string inputs[] = {std::string("\xFF\xC0 a\u05D0\xE2\x82", 9), "\U0001F44D\u200D",
                                "\u0301\u0301", "x\u2029\u05D0 y", std::string("\0\t\x7F", 3)};
  for (const auto& s : inputs) {
    const auto runs = text::face_runs(key_for(s), s);
    size_t at = 0;
    for (const auto& run : runs) {
      EXPECT_EQ(run.start, at);
      EXPECT_LT(run.start, run.end);
      EXPECT_NE(run.face, 35);
      at = run.end;
    }
    EXPECT_EQ(at, s.size());
    const auto line = text::shape_line(key_for(s), s, true);
    EXPECT_GE(line.width, 0);
  }
}

TEST(Shaping, ScaleRoundsHalvesAwayFromZero) {
  const struct {
    int64_t v;
    uint16_t size;
    int64_t units;
    int64_t scaled;
  } cases[] = {
      {1, 1, 128, 1},   {-1, 1, 128, -1},       {1, 1, 129, 0}, {-1, 1, 129, 0},
      {0, 16, 1000, 0}, {1000, 16, 1000, 1024}, {3, 1, 0, 192},  // no units per em reads as 1
  };
  for (const auto& c : cases)
    EXPECT_EQ(text::scale_units(c.v, c.size, c.units), c.scaled) << c.v << "/" << c.units;
}

TEST(Shaping, VisualOrder) {
  const struct {
    std::vector<uint8_t> levels;
    std::vector<size_t> order;
  } cases[] = {
      {{}, {}},
      {{0, 0, 0}, {0, 1, 2}},
      {{0, 1, 1, 0}, {0, 2, 1, 3}},
      {{0, 1, 2, 2, 1}, {0, 4, 2, 3, 1}},
      {{1, 2, 1}, {2, 1, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(text::visual_order(c.levels), c.order);
}

TEST(Shaping, BaseFaceLine) {
  const auto line = text::shape_line(key_for("abc"), "abc", true);
  const int64_t a = advance('a'), b = advance('b'), c = advance('c');
  ASSERT_EQ(line.glyphs.size(), 3u);
  const text::PositionedGlyph expected[] = {
      {GlyphKind::base_char, 0, U'a', 0, 0, 255},
      {GlyphKind::base_char, 0, U'b', a, 0, 255},
      {GlyphKind::base_char, 0, U'c', a + b, 0, 255},
  };
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(line.glyphs[i], expected[i]);
  EXPECT_TRUE(line.emoji_spans.empty());
  EXPECT_EQ(line.width, a + b + c);
  // Without glyphs only the width is kept.
  const auto bare = text::shape_line(key_for("abc"), "abc", false);
  EXPECT_TRUE(bare.glyphs.empty());
  EXPECT_EQ(bare.width, line.width);
  EXPECT_EQ(text::shape_line(key_for(""), "", true).width, 0);
  // Tabs count four spaces.
  EXPECT_EQ(text::shape_line(key_for("\t"), "\t", false).width, 4 * advance(' '));
}

TEST(Shaping, RightToLeftTrailingSpaces) {
  const std::string word = "\u05E9\u05DC\u05D5\u05DD";
  const auto key = key_for(word + "  ");
  ASSERT_TRUE(key.rtl);
  const auto bare = text::shape_line(key, word, true);
  const auto spaced = text::shape_line(key, word + "  ", true);
  EXPECT_GT(bare.width, 0);
  EXPECT_EQ(spaced.width, bare.width + 2 * advance(' '));
  EXPECT_EQ(spaced.glyphs, bare.glyphs);
}

TEST(Shaping, MixedDirectionsFollowTheVisualOrder) {
  const std::string s = "a\u05D0b";
  const auto key = key_for(s);
  ASSERT_FALSE(key.rtl);
  const auto line = text::shape_line(key, s, true);
  ASSERT_GE(line.glyphs.size(), 3u);
  const auto& first = line.glyphs.front();
  const auto& last = line.glyphs.back();
  EXPECT_EQ(first.code, U'a');
  EXPECT_EQ(first.x, 0);
  EXPECT_EQ(line.glyphs[1].kind, GlyphKind::pack_glyph);
  EXPECT_EQ(line.glyphs[1].face, 0);
  EXPECT_EQ(line.glyphs[1].x, advance('a'));
  EXPECT_EQ(last.code, U'b');
  const int64_t hebrew = text::shape_line(key_for("\u05D0"), "\u05D0", false).width;
  EXPECT_EQ(last.x, advance('a') + hebrew);
  EXPECT_EQ(line.width, advance('a') + hebrew + advance('b'));
}

TEST(Shaping, MirroredInRightToLeftRuns) {
  const std::string s = "\u05D0(\u05D1";
  const auto line = text::shape_line(key_for(s), s, true);
  std::vector<char32_t> base;
  for (const auto& g : line.glyphs)
    if (g.kind == GlyphKind::base_char) base.push_back(g.code);
  EXPECT_EQ(base, std::vector<char32_t>{U')'});
  // Pens only grow, whatever the direction.
  for (size_t i = 1; i < line.glyphs.size(); ++i) EXPECT_LE(line.glyphs[i - 1].x, line.glyphs[i].x);
}

TEST(Shaping, EmojiSpansAndPackFaces) {
  const std::string thumbs = "a\U0001F44D\U0001F3FD";
  const auto line = text::shape_line(key_for(thumbs), thumbs, true);
  ASSERT_EQ(line.emoji_spans.size(), 1u);
  EXPECT_EQ(line.emoji_spans[0], (text::EmojiSpan{1, 9, advance('a'), line.width}));
  EXPECT_GT(line.width, advance('a'));

  const std::string flags = "\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA";
  EXPECT_EQ(text::shape_line(key_for(flags), flags, true).emoji_spans.size(), 2u);

  const auto bold = text::shape_line(key_for("\u4E2D", k_bold), "\u4E2D", true);
  ASSERT_EQ(bold.glyphs.size(), 1u);
  EXPECT_EQ(bold.glyphs[0].kind, GlyphKind::pack_glyph);
  EXPECT_EQ(bold.glyphs[0].face, 17);
  EXPECT_NE(bold.glyphs[0].glyph_id, 0);
  // The bold face shapes with the regular face's shapes.
  EXPECT_EQ(bold.glyphs[0].glyph_id, text::shape_with_face(14, "\u4E2D", false).at(0).glyph_id);
}

TEST(Shaping, AgreesWithMeasuredWidths) {
  for (const char* s : {"abc \u05E9\u05DC\u05D5\u05DD", "\u4E2D\u6587 ok", "\U0001F44D!",
                        "\u0915\u094D\u0937 x", "\u0627\u0644\u0639\u0631\u0628\u064A\u0629"}) {
    SCOPED_TRACE(s);
    EXPECT_EQ(text::shape_line(key_for(s), s, false).width,
              text::measure_width(Typeface::deja_vu, k_regular, s, 16));
  }
}

TEST(Shaping, Elide) {
  EXPECT_EQ(text::elide_shaped(Typeface::deja_vu, k_regular, "ab\rc", 16, 1000), "abc");
  const std::string first = "\u05E9\u05DC\u05D5\u05DD";
  const std::string second = "\u05E2\u05D5\u05DC\u05DD";
  const std::string s = first + " " + second;
  const auto key = key_for(s);
  const int64_t fits = text::shape_line(key, first + "\u2026", false).width;
  const int64_t too_wide = text::shape_line(key, first + " \u05E2\u2026", false).width;
  const uint32_t max = static_cast<uint32_t>((fits + 63) / 64);
  ASSERT_LT(int64_t{max} * 64, too_wide);
  EXPECT_EQ(text::elide_shaped(Typeface::deja_vu, k_regular, s, 16, max), first + "\u2026");
  EXPECT_EQ(text::elide_shaped(Typeface::deja_vu, k_regular, s, 16, 0), "\u2026");
  EXPECT_EQ(text::elide_shaped(Typeface::deja_vu, k_regular, "", 16, 0), "");
}

}  // namespace
