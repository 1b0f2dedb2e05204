#include "render/line_break.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

namespace text = zl::render::text;
using text::Typeface;

constexpr text::TextStyle k_regular = text::make_style(false, false);

std::vector<std::string> line_texts(const std::vector<text::LaidOutLine>& lines) {
  std::vector<std::string> out;
  for (const auto& line : lines) out.push_back(line.text);
  return out;
}

std::vector<std::string> wrap(std::string_view s, uint32_t max, Typeface face = Typeface::deja_vu,
                              uint16_t size = 16) {
  return line_texts(text::wrap_text(face, k_regular, s, size, max, false));
}

std::vector<size_t> breaks(std::string_view s) {
  const auto items = text::char_items(s);
  text::BreakIterator iter{items};
  std::vector<size_t> out;
  while (const auto b = text::next_break(iter)) out.push_back(*b);
  return out;
}

TEST(LineBreak, Opportunities) {
  const struct {
    const char* text;
    std::vector<size_t> breaks;
  } cases[] = {
      {"\u4E2D\u6587", {3}},
      {"\u4E2D\u3002", {}},  // no break before a full stop
      {"\u300C\u4E2D", {}},  // nor after an opening bracket
      {"\u4E2Da", {3}},
      {"a\u4E2D", {1}},
      {"ab", {}},
      {"a  b", {2, 3}},             // after each space
      {"a ", {}},                   // the end is never an opportunity
      {"\u4E2D\u0301\u6587", {5}},  // never inside a cluster
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(breaks(c.text), c.breaks) << c.text;
}

TEST(LineBreak, Paragraphs) {
  EXPECT_EQ(wrap("", 100), std::vector<std::string>{""});
  EXPECT_EQ(wrap("\n", 100), (std::vector<std::string>{"", ""}));
  EXPECT_EQ(wrap("a\r\nb\r", 100), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(wrap("\u4E2D\r\u6587\n\u05D0\r", 100),
            (std::vector<std::string>{"\u4E2D\u6587", "\u05D0"}));
}

TEST(LineBreak, WordPath) {
  // mono at size 10 is 6 pixels a character.
  const struct {
    const char* text;
    uint32_t max;
    std::vector<std::string> lines;
  } cases[] = {
      {"ab cd", 20, {"ab ", "cd"}},
      {"ab cd", 10, {"a", "b", " ", "c", "d"}},
      {"abc", 0, {"a", "b", "c"}},
      {"ab  cd", 18, {"ab  ", "cd"}},  // the spaces stay on the first line
      {"ab ", 12, {"ab "}},
      {"a b c d", 30, {"a b c ", "d"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(wrap(c.text, c.max, Typeface::mono, 10), c.lines) << c.text << " " << c.max;
  // Cut character by character, ill-formed bytes stay as they came.
  EXPECT_EQ(wrap("a\xFF" "b", 0, Typeface::mono, 10),
            (std::vector<std::string>{"a", "\xFF", "b"}));
}

TEST(LineBreak, WordPathGlyphs) {
  const auto lines = text::wrap_text(Typeface::deja_vu, k_regular, "ab cd", 16, 1000, true);
  ASSERT_EQ(lines.size(), 1u);
  const auto& glyphs = lines[0].glyphs;
  ASSERT_EQ(glyphs.size(), 5u);
  int64_t x = 0;
  for (const auto& g : glyphs) {
    EXPECT_EQ(g.x, x);
    EXPECT_EQ(g.face, text::k_base_glyph_face);
    x += text::char_advance(Typeface::deja_vu, k_regular, g.code, 16);
  }
  EXPECT_EQ(lines[0].width, x);
  EXPECT_EQ(text::wrap_text(Typeface::deja_vu, k_regular, "ab", 16, 1000, false)[0].width, 0);
}

TEST(LineBreak, ShapedPathCjk) {
  const auto width = [](std::string_view s) {
    return text::shape_line(text::style_key(Typeface::deja_vu, k_regular, 16, s), s, false).width;
  };
  const std::string han = "\u4E2D\u6587\u5B57";
  const uint32_t two = static_cast<uint32_t>(width("\u4E2D\u6587") / 64);
  EXPECT_EQ(wrap(han, two), (std::vector<std::string>{"\u4E2D\u6587", "\u5B57"}));
  // A full stop cannot start a line: it pulls its character along.
  EXPECT_EQ(wrap("\u4E2D\u6587\u3002", two), (std::vector<std::string>{"\u4E2D", "\u6587\u3002"}));
  EXPECT_EQ(wrap("\u4E2D\u6587\u5B57\u3002", two),
            (std::vector<std::string>{"\u4E2D\u6587", "\u5B57\u3002"}));
  EXPECT_EQ(wrap(han, 0), (std::vector<std::string>{"\u4E2D", "\u6587", "\u5B57"}));
}

TEST(LineBreak, ShapedPathSpacesAndLongWords) {
  const std::string first = "\u05E9\u05DC\u05D5\u05DD";
  const std::string second = "\u05E2\u05D5\u05DC\u05DD";
  std::string s = first;
  s += "  ";
  s += second;
  const auto key = text::style_key(Typeface::deja_vu, k_regular, 16, s);
  const uint32_t max = static_cast<uint32_t>((text::shape_line(key, first, false).width + 63) / 64);
  const auto lines = text::wrap_text(Typeface::deja_vu, k_regular, s, 16, max, true);
  EXPECT_EQ(line_texts(lines), (std::vector<std::string>{first + "  ", second}));
  // The width includes the trailing spaces even though the fit did not.
  EXPECT_GT(lines[0].width, int64_t{max} * 64);
  EXPECT_FALSE(lines[0].glyphs.empty());

  // A Thai word wider than the line is cut between clusters only.
  const std::string thai = "\u0E01\u0E34\u0E48\u0E07\u0E44\u0E21\u0E49\u0E2A\u0E31\u0E01";
  const auto cut = wrap(thai, 0);
  std::string joined;
  const auto items = text::char_items(thai);
  for (const auto& line : cut) {
    EXPECT_FALSE(line.empty());
    // Each line starts on a cluster boundary of the whole word.
    size_t index = 0;
    while (items[index].offset < joined.size()) ++index;
    EXPECT_EQ(items[index].offset, joined.size());
    EXPECT_TRUE(text::is_cluster_boundary(items, index));
    joined += line;
  }
  EXPECT_EQ(joined, thai);
  EXPECT_GT(cut.size(), 1u);
  // Consonants keep their marks: ki with tone is one cluster.
  EXPECT_EQ(cut.front(), "\u0E01\u0E34\u0E48");
}

TEST(LineBreak, EmojiLinesCarrySpans) {
  const auto lines =
      text::wrap_text(Typeface::deja_vu, k_regular, "\U0001F44D \U0001F44D", 16, 0, true);
  // The space does not fit a zero-wide line either and stands alone.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1].text, " ");
  EXPECT_EQ(lines[0].emoji_spans.size(), 1u);
  EXPECT_TRUE(lines[1].emoji_spans.empty());
  EXPECT_EQ(lines[2].emoji_spans, (std::vector<text::EmojiSpan>{{0, 4, 0, lines[2].width}}));
}

}  // namespace
