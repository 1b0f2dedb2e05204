#include "render/terminal_grid.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

namespace text = zl::render::text;
namespace terminal = zl::render::terminal;
using text::ByteRange;

TEST(TerminalGrid, CharacterTables) {
  const struct {
    char32_t c;
    bool mono, wide;
  } cases[] = {
      {U'a', true, false},          {U'\u00E9', true, false},     {U'\u02EE', true, false},
      {U'\u02EF', false, false},    {U'\u2026', true, false},     {U'\uFFFD', true, false},
      {U'\u1100', false, true},     {U'\u115F', false, true},     {U'\u1160', false, false},
      {U'\u4E2D', false, true},     {U'\u3000', false, true},     {U'\uFF01', false, true},
      {U'\U0001F44D', false, true}, {U'\U0003FFFD', false, true}, {U'\U0003FFFE', false, false},
      {U'\u27DC', true, false},     {U'\u27DD', false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(terminal::mono_covers(c.c), c.mono) << std::hex << uint32_t(c.c);
    EXPECT_EQ(terminal::is_wide(c.c), c.wide) << std::hex << uint32_t(c.c);
  }
}

TEST(TerminalGrid, SimpleText) {
  const struct {
    std::string text;
    bool simple;
  } cases[] = {
      {"abc\t\x01", true},
      {"caf\u00E9 \u02FF", true},
      {std::string("\xFF\xFE", 2), true},  // ill-formed bytes read as U+FFFD
      {"\u2026", true},
      {"e\u0301", false},
      {"\u05D0", false},
      {"\u4E2D", false},
      {"\U0001F1EB", false},
      {"\u0915", false},     // a pack face draws it
      {"\U0010FFFD", true},  // nothing draws it
  };
  for (const auto& c : cases) EXPECT_EQ(terminal::is_simple(c.text), c.simple) << c.text;
}

TEST(TerminalGrid, DisplayWidth) {
  const struct {
    std::string text;
    uint64_t width;
  } cases[] = {
      {"abc", 3},
      {"\u65E5\u672C", 4},
      {"e\u0301", 1},
      {"\U0001F44D\U0001F3FD", 2},
      {"\t", 1},
      {"", 0},
      {"\u1100\u1161\u11A8", 2},  // a Hangul syllable of jamo
      {"\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA", 4},
      {"a\u200Bb", 2},
  };
  for (const auto& c : cases) EXPECT_EQ(text::display_width(c.text), c.width) << c.text;
}

TEST(TerminalGrid, Clusters) {
  const auto found =
      terminal::clusters("a\u4E2D\u0301\U0001F44D\U0001F3FD\u05D0", text::Lang::none);
  const std::vector<terminal::TerminalCluster> expected = {
      {0, 1, 1, terminal::k_mono_face},
      {1, 6, 2, 14},   // the mark joins the wide character
      {6, 14, 2, 16},  // emoji with its skin tone
      {14, 16, 1, 0},
  };
  EXPECT_EQ(found, expected);
  // A leading mark still makes a cluster.
  ASSERT_EQ(terminal::clusters("\u0301a", text::Lang::none).size(), 2u);
}

TEST(TerminalGrid, OffsetsAndColumns) {
  const std::string nihon = "\u65E5\u672C";
  EXPECT_EQ(text::grapheme_offsets(nihon), (std::vector<text::GraphemeOffset>{{0, 0}, {3, 2}}));
  EXPECT_EQ(text::grapheme_offsets("ab"), (std::vector<text::GraphemeOffset>{{0, 0}, {1, 1}}));
  const struct {
    uint64_t column;
    std::optional<size_t> offset;
  } cases[] = {{0, 0}, {1, 3}, {2, 3}, {3, std::nullopt}, {5, std::nullopt}};
  for (const auto& c : cases)
    EXPECT_EQ(text::offset_at_column(nihon, c.column), c.offset) << c.column;
  EXPECT_EQ(text::offset_at_column("", 0), std::nullopt);
}

TEST(TerminalGrid, Chunks) {
  const struct {
    std::string text;
    uint64_t n;
    std::vector<ByteRange> chunks;
  } cases[] = {
      {"abcdef", 4, {{0, 4}, {4, 6}}},
      {"abc", 0, {{0, 1}, {1, 2}, {2, 3}}},
      {"abcd", 2, {{0, 2}, {2, 4}}},
      {"\u65E5\u672C\u8A9E", 3, {{0, 3}, {3, 6}, {6, 9}}},
      {"\u65E5\u672C\u8A9E", 1, {{0, 3}, {3, 6}, {6, 9}}},  // too wide: alone
      {"a\u65E5b", 2, {{0, 1}, {1, 4}, {4, 5}}},
      {"", 5, {{0, 0}}},
      {"\u00E9\u00E9\u00E9", 2, {{0, 4}, {4, 6}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(text::chunk_graphemes(c.text, c.n), c.chunks);
  }
}

TEST(TerminalGrid, WrappedChunksWalkEveryLine) {
  const struct {
    std::string text;
    std::vector<std::string> chunks;
  } cases[] = {
      {"abcde\nf", {"abc", "de", "f"}},
      {"ab\n", {"ab", ""}},
      {"\n\n", {"", "", ""}},
      {"", {""}},
      {"\u65E5\u672C\nx", {"\u65E5", "\u672C", "x"}},
  };
  for (const auto& c : cases) {
    text::WrappedChunkIter iter{.text = c.text, .max_columns = 3};
    std::vector<std::string> got;
    while (const auto chunk = text::next_wrapped_chunk(iter)) got.emplace_back(*chunk);
    EXPECT_EQ(got, c.chunks) << c.text;
    EXPECT_EQ(text::next_wrapped_chunk(iter), std::nullopt);
  }
}

TEST(TerminalGrid, WrapToColumns) {
  const struct {
    std::string text;
    uint64_t columns;
    std::vector<std::string> lines;
  } cases[] = {
      {"", 4, {""}},
      {"ab\n", 4, {"ab", ""}},
      {"abcdef", 4, {"abcd", "ef"}},
      {"\u65E5\u672C", 3, {"\u65E5", "\u672C"}},
      // No room still takes one whole cluster per line.
      {"e\u0301x", 0, {"e\u0301", "x"}},
      {"\U0001F44D\U0001F3FDa", 0, {"\U0001F44D\U0001F3FD", "a"}},
      // A carriage return is part of its line and takes a column.
      {"ab\r\ncd", 2, {"ab", "\r", "cd"}},
      {"x\n\ny", 1, {"x", "", "y"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(text::wrap_to_columns(c.text, c.columns), c.lines);
  }
}

// Cells are numbered left to right without gaps.
void expect_contiguous(const std::vector<terminal::GridCell>& cells) {
  uint32_t column = 0;
  for (const auto& cell : cells) {
    EXPECT_EQ(cell.column, column);
    column += cell.columns;
  }
}

TEST(TerminalGrid, HebrewCellsRunRightToLeftInALeftToRightLine) {
  const std::string s = "ab \u05E9\u05DC\u05D5\u05DD.";
  const auto cells = terminal::layout_grid(s, 16);
  ASSERT_EQ(cells.size(), 8u);
  expect_contiguous(cells);
  EXPECT_EQ(cells[0].start, 0u);
  EXPECT_EQ(cells[2].start, 2u);
  // The word's letters appear last to first.
  const size_t starts[] = {9, 7, 5, 3};
  for (size_t k = 0; k < 4; ++k) {
    const auto& cell = cells[3 + k];
    EXPECT_EQ(cell.start, starts[k]);
    EXPECT_TRUE(cell.rtl);
    EXPECT_EQ(cell.face, 0);
    EXPECT_FALSE(cell.glyphs.empty());
    EXPECT_GT(cell.pen, 0);
  }
  EXPECT_EQ(cells[7].start, 11u);
  EXPECT_FALSE(cells[7].rtl);
  EXPECT_TRUE(cells[0].glyphs.empty());

  // Only Hebrew: the paragraph is still left to right, so the full stop
  // stays at the right end.
  const auto only = terminal::layout_grid("\u05E9\u05DC\u05D5\u05DD.", 16);
  ASSERT_EQ(only.size(), 5u);
  EXPECT_EQ(only.back().start, 8u);
  EXPECT_EQ(only.front().start, 6u);
}

TEST(TerminalGrid, ClustersShapedTogetherJoinOneCell) {
  // Lam and alef shape into one ligature: the alef's cell receives no glyph
  // and joins the lam's.
  const std::string s = "x\u0644\u0627";
  ASSERT_EQ(terminal::clusters(s, text::Lang::none).size(), 3u);
  const auto cells = terminal::layout_grid(s, 16);
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_EQ(cells[1].start, 1u);
  EXPECT_EQ(cells[1].end, 5u);
  EXPECT_EQ(cells[1].columns, 2u);
  expect_contiguous(cells);
}

TEST(TerminalGrid, EmojiAndWideCells) {
  const std::string s = "\u4E2D\U0001F44D\U0001F44D";
  const auto cells = terminal::layout_grid(s, 20);
  ASSERT_EQ(cells.size(), 3u);
  expect_contiguous(cells);
  for (const auto& cell : cells) EXPECT_EQ(cell.columns, 2u);
  // Each emoji is shaped alone.
  EXPECT_EQ(cells[1].face, 16);
  EXPECT_EQ(cells[2].face, 16);
  EXPECT_EQ(cells[1].glyphs.size(), 1u);
  EXPECT_EQ(cells[2].glyphs.size(), 1u);
  EXPECT_EQ(cells[1].glyphs[0].x, 0);
  EXPECT_TRUE(terminal::layout_grid("", 16).empty());
  // Any bytes lay out.
  const std::string junk("\xF0\x9F\xFF\u0301\u200D\xE2", 9);
  expect_contiguous(terminal::layout_grid(junk, 16));
}

}  // namespace
