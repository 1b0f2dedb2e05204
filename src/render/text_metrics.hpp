#pragma once
// Text widths for layout. Widths come from advance tables generated from the
// embedded interface fonts, never from a rasteriser, so layout is
// deterministic and cheap. Text that needs a face of the font pack (right-to-
// left scripts, invisible format characters, emoji, characters the interface
// faces lack) is measured by shaping it with the pack faces.
//
// Widths and advances are in 1/64 pixel; sizes are whole pixels. Malformed
// UTF-8 never fails: each ill-formed byte reads as U+FFFD.

#include "render/font_pack.hpp"
#include "render/text_metrics_tables.hpp"
#include "scene/scene.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zl::render::text {

using font_pack::PackFace;
using scene::Lang;
using scene::Typeface;

// Bit 0 bold, bit 8 italic, bits 16-23 the language hint.
using TextStyle = uint32_t;
constexpr TextStyle make_style(bool bold, bool italic, Lang lang = Lang::none) {
  return TextStyle{bold} | TextStyle{italic} << 8 | TextStyle{static_cast<uint8_t>(lang)} << 16;
}
constexpr bool style_bold(TextStyle style) { return (style & 1) != 0; }
constexpr bool style_italic(TextStyle style) { return (style & 0x100) != 0; }
constexpr Lang style_language(TextStyle style) { return static_cast<Lang>((style >> 16) & 0xFF); }

// An inclusive range of code points.
struct CodeRange {
  char32_t first = 0;
  char32_t last = 0;
};
constexpr bool in_range(char32_t c, char32_t first, char32_t last) {
  return first <= c && c <= last;
}
// Whether c lies in one of the ranges, which must be sorted and disjoint.
// Branch-free binary search: the character tests run once per character.
constexpr bool in_ranges(std::span<const CodeRange> ranges, char32_t c) {
  size_t base = 0;
  size_t size = ranges.size();
  while (size > 1) {
    const size_t half = size / 2;
    base = ranges[base + half].first <= c ? base + half : base;
    size -= half;
  }
  return !ranges.empty() && ranges[base].first <= c && c <= ranges[base].last;
}

// The text without its carriage returns: they take no room on a line.
std::string without_carriage_returns(std::string_view text);

MetricTable metrics_table(Typeface typeface, bool bold, bool italic);
std::optional<uint16_t> table_advance(const MetricEntry* entries, size_t count, char32_t c);

// The typeface and slant whose table holds c: the italic tables first when
// the style is italic, and for each slant the typeface's own table before the
// deja_vu one.
struct MetricsFace {
  Typeface typeface = Typeface::deja_vu;
  bool italic = false;
  bool operator==(const MetricsFace&) const = default;
};
std::optional<MetricsFace> metrics_face(Typeface typeface, TextStyle style, char32_t c);

int64_t char_advance(Typeface typeface, TextStyle style, char32_t c, uint16_t size);
// Sum of char_advance over the text, carriage returns skipped.
int64_t simple_width(Typeface typeface, TextStyle style, std::string_view text, uint16_t size);
// Width of a one-line text, shaped when any character needs a pack face.
int64_t measure_width(Typeface typeface, TextStyle style, std::string_view text, uint16_t size);

bool is_format_control(char32_t c);
bool base_covers(Typeface typeface, TextStyle style, char32_t c);
bool needs_fallback(Typeface typeface, TextStyle style, char32_t c);

// The pack face that draws c, or font_pack::k_no_face.
PackFace fallback_face(bool bold, Lang language, char32_t c);

// The Han variant a text asks for: Japanese or Korean when it holds kana or
// Hangul, else traditional or simplified Chinese.
Lang detect_language(std::string_view text);

}  // namespace zl::render::text
