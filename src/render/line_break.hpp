#pragma once
// Wrapping text to a pixel width. Paragraphs that the metric tables cover are
// wrapped word by word with table advances; the others break at Unicode-aware
// opportunities (with the CJK rules) and measure each candidate line by
// shaping it. Words and clusters wider than the line are cut.

#include "render/shaping.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zl::render::text {

struct LaidOutLine {
  std::string text;  // without carriage returns, trailing spaces kept
  std::vector<PositionedGlyph> glyphs;
  std::vector<EmojiSpan> emoji_spans;
  int64_t width = 0;  // 1/64 pixel; 0 on the word path without glyphs
};

// Break opportunities of one paragraph; `items` must outlive the iterator.
struct BreakIterator {
  std::span<const CharItem> items = {};
  size_t next = 1;
};
// The byte offset before which a line may end; none at the end of the text.
std::optional<size_t> next_break(BreakIterator& iter);

std::vector<LaidOutLine> wrap_text(Typeface typeface, TextStyle style, std::string_view text,
                                   uint16_t size, uint32_t max_width, bool emit_glyphs);

}  // namespace zl::render::text
