#include "render/line_break.hpp"

#include "common/utf8.hpp"

#include <algorithm>
#include <iterator>

namespace zl::render::text {

namespace {

// Closing punctuation, small kana and iteration marks: never the first
// character of a line after a CJK break.
constexpr char32_t k_no_break_before[] = {
    0x0021, 0x0025, 0x0029, 0x002C, 0x002E, 0x003A, 0x003B, 0x003F, 0x005D, 0x007D, 0x2019, 0x201D,
    0x2025, 0x2026, 0x3001, 0x3002, 0x3005, 0x3009, 0x300B, 0x300D, 0x300F, 0x3011, 0x3015, 0x3017,
    0x3019, 0x301C, 0x301F, 0x303B, 0x3041, 0x3043, 0x3045, 0x3047, 0x3049, 0x3063, 0x3083, 0x3085,
    0x3087, 0x308E, 0x3095, 0x3096, 0x309D, 0x309E, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30C3,
    0x30E3, 0x30E5, 0x30E7, 0x30EE, 0x30F5, 0x30F6, 0x30FB, 0x30FC, 0x30FD, 0x30FE, 0xFF01, 0xFF05,
    0xFF09, 0xFF0C, 0xFF0E, 0xFF1A, 0xFF1B, 0xFF1F, 0xFF3D, 0xFF5D, 0xFF5E,
};
static_assert(std::size(k_no_break_before) == 69);

// Opening brackets, quotes and currency signs: never the last character of a
// line before a CJK break.
constexpr char32_t k_no_break_after[] = {
    0x0024, 0x0028, 0x005B, 0x007B, 0x00A3, 0x00A5, 0x2018, 0x201C, 0x3008, 0x300A, 0x300C,
    0x300E, 0x3010, 0x3014, 0x3016, 0x3018, 0x301D, 0xFF04, 0xFF08, 0xFF3B, 0xFF5B, 0xFFE5,
};
static_assert(std::size(k_no_break_after) == 22);

bool is_cjk_break_char(char32_t c) {
  return in_range(c, 0x1100, 0x11FF) || in_range(c, 0x2E80, 0x9FFF) ||
         in_range(c, 0xA960, 0xA97F) || in_range(c, 0xAC00, 0xD7FF) ||
         in_range(c, 0xF900, 0xFAFF) || in_range(c, 0xFE30, 0xFE4F) ||
         in_range(c, 0xFF00, 0xFFEF) || in_range(c, 0x20000, 0x3FFFF);
}

template <size_t N> bool in_set(const char32_t (&set)[N], char32_t c) {
  return std::binary_search(std::begin(set), std::end(set), c);
}

bool paragraph_needs_shaping(Typeface typeface, TextStyle style, std::string_view paragraph) {
  for (size_t i = 0; i < paragraph.size();) {
    const auto byte = static_cast<uint8_t>(paragraph[i]);
    if (byte < 0x80) {
      ++i;
      continue;
    }
    const Utf8Char ch = utf8_char_at(paragraph, i);
    i += ch.length;
    if (needs_fallback(typeface, style, ch.code)) return true;
  }
  return false;
}

// Word by word with the metric tables.
void wrap_words(Typeface typeface, TextStyle style, std::string_view paragraph, uint16_t size,
                int64_t limit, bool emit, std::vector<LaidOutLine>& lines) {
  LaidOutLine line;
  int64_t used = 0;
  const auto finish = [&] {
    if (emit) {
      int64_t x = 0;
      for (const CharItem& item : char_items(line.text)) {
        line.glyphs.push_back({GlyphKind::base_char, 0, item.code, x, 0, k_base_glyph_face});
        x += char_advance(typeface, style, item.code, size);
      }
      line.width = x;
    }
    lines.push_back(std::move(line));
    line = LaidOutLine{};
    used = 0;
  };
  for (size_t start = 0; start < paragraph.size();) {
    const size_t space = paragraph.find(' ', start);
    const size_t end = space == std::string_view::npos ? paragraph.size() : space + 1;
    const std::string_view segment = paragraph.substr(start, end - start);
    start = end;
    std::string_view word = segment;
    while (!word.empty() && word.back() == ' ') word.remove_suffix(1);
    const int64_t w = simple_width(typeface, style, word, size);
    if (used > 0 && used + w > limit) finish();
    if (w > limit) {
      const auto items = char_items(segment);
      for (size_t k = 0; k < items.size(); ++k) {
        const int64_t advance = char_advance(typeface, style, items[k].code, size);
        if (used > 0 && used + advance > limit) finish();
        // The bytes themselves, so ill-formed input is kept as it came.
        const size_t next = k + 1 < items.size() ? items[k + 1].offset : segment.size();
        line.text += segment.substr(items[k].offset, next - items[k].offset);
        used += advance;
      }
    } else {
      line.text += segment;
      used += w + simple_width(typeface, style, segment.substr(word.size()), size);
    }
  }
  finish();
}

// Greedy fill over break opportunities, every candidate measured by shaping.
void wrap_shaped(Typeface typeface, TextStyle style, std::string_view paragraph, uint16_t size,
                 int64_t limit, bool emit, std::vector<LaidOutLine>& lines) {
  const StyleKey key = style_key(typeface, style, size, paragraph);
  const auto items = char_items(paragraph);
  std::vector<size_t> breaks;
  BreakIterator iter{items, 1};
  while (const auto b = next_break(iter)) breaks.push_back(*b);
  breaks.push_back(paragraph.size());

  const auto fits = [&](size_t from, size_t to) {
    std::string_view range = paragraph.substr(from, to - from);
    while (!range.empty() && range.back() == ' ') range.remove_suffix(1);
    return shape_line(key, range, false).width <= limit;
  };
  const size_t first_line = lines.size();
  const auto finish = [&](size_t from, size_t to) {
    LaidOutLine line;
    line.text = paragraph.substr(from, to - from);
    ShapedLine shaped = shape_line(key, line.text, emit);
    line.glyphs = std::move(shaped.glyphs);
    line.emoji_spans = std::move(shaped.emoji_spans);
    line.width = shaped.width;
    lines.push_back(std::move(line));
  };
  // Cuts [s, b) at cluster boundaries; the unfinished rest stays current.
  size_t item = 0;
  const auto cut = [&](size_t& s, size_t b) {
    while (item < items.size() && items[item].offset <= s) ++item;
    size_t p = s;
    for (size_t k = item;; ++k) {
      const bool at_end = k >= items.size() || items[k].offset >= b;
      if (!at_end && !is_cluster_boundary(items, k)) continue;
      const size_t c = at_end ? b : items[k].offset;
      if (!fits(s, c)) {
        if (s < p) {
          finish(s, p);
          s = p;
        }
        if (!fits(s, c)) {
          finish(s, c);
          s = c;
        }
      }
      p = c;
      if (at_end) break;
    }
  };
  size_t s = 0;
  size_t f = 0;
  for (const size_t b : breaks) {
    if (fits(s, b)) {
      f = b;
      continue;
    }
    if (s < f) {
      finish(s, f);
      if (fits(f, b)) {
        s = f;
        f = b;
        continue;
      }
      s = f;
    }
    cut(s, b);
    f = b;
  }
  if (s < paragraph.size() || lines.size() == first_line) finish(s, paragraph.size());
}

}  // namespace

std::optional<size_t> next_break(BreakIterator& iter) {
  const auto& items = iter.items;
  for (size_t i = std::max<size_t>(iter.next, 1); i < items.size(); ++i) {
    const char32_t prev = items[i - 1].code;
    const char32_t cur = items[i].code;
    bool opportunity = false;
    if (prev == U' ') {
      opportunity = true;
    } else if (cur == U' ' || !is_cluster_boundary(items, i)) {
      opportunity = false;
    } else if (is_cjk_break_char(prev) || is_cjk_break_char(cur)) {
      opportunity = !in_set(k_no_break_before, cur) && !in_set(k_no_break_after, prev);
    }
    if (opportunity) {
      iter.next = i + 1;
      return items[i].offset;
    }
  }
  iter.next = items.size() + 1;
  return std::nullopt;
}

std::vector<LaidOutLine> wrap_text(Typeface typeface, TextStyle style, std::string_view text,
                                   uint16_t size, uint32_t max_width, bool emit_glyphs) {
  const int64_t limit = int64_t{max_width} * 64;
  std::vector<LaidOutLine> lines;
  for (size_t start = 0;;) {
    const size_t feed = text.find('\n', start);
    const size_t end = feed == std::string_view::npos ? text.size() : feed;
    const std::string paragraph = without_carriage_returns(text.substr(start, end - start));
    if (paragraph_needs_shaping(typeface, style, paragraph))
      wrap_shaped(typeface, style, paragraph, size, limit, emit_glyphs, lines);
    else
      wrap_words(typeface, style, paragraph, size, limit, emit_glyphs, lines);
    if (feed == std::string_view::npos) break;
    start = feed + 1;
  }
  return lines;
}

}  // namespace zl::render::text
