#pragma once
// Laying out one line of text that needs the font pack: the line is split
// into runs by the face that draws each piece (never inside a grapheme
// cluster), put in visual order for bidirectional text, and each piece is
// either advanced with the metric tables (the base face) or shaped with a pack
// face. Widths and positions are in 1/64 pixel.

#include "render/font_pack.hpp"
#include "render/text_metrics.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zl::render::text {

// Face codes of a run besides the pack faces 0-33.
inline constexpr uint8_t k_base_face = 34;       // the metric tables' faces
inline constexpr uint8_t k_invisible_face = 36;  // format controls, drawn as nothing

// The face byte of a positioned glyph drawn with the base face.
inline constexpr uint8_t k_base_glyph_face = 255;

// Everything shaping depends on, fixed once per text.
struct StyleKey {
  uint16_t size = 0;
  Typeface typeface = Typeface::deja_vu;
  Lang language = Lang::none;  // the hint, or the language detected
  bool bold = false;
  bool italic = false;
  Lang hint = Lang::none;
  bool rtl = false;  // the first strong character is right to left
  bool operator==(const StyleKey&) const = default;
};

struct CharItem {
  size_t offset = 0;  // byte offset
  char32_t code = 0;
  bool operator==(const CharItem&) const = default;
};

// A piece of text drawn by one face; runs cover the text in logical order.
struct FaceRun {
  size_t start = 0;
  size_t end = 0;    // exclusive
  uint8_t face = 0;  // 0-33 a pack face, k_base_face or k_invisible_face
  bool operator==(const FaceRun&) const = default;
};

// One glyph of the shaping engine, in font units.
struct ShapedGlyph {
  uint32_t cluster = 0;  // byte offset within the shaped piece
  int32_t x_advance = 0;
  int32_t x_offset = 0;
  int32_t y_offset = 0;
  uint32_t units_per_em = 0;
  uint16_t glyph_id = 0;
};

enum class GlyphKind : uint16_t {
  base_char = 0,  // a character of the base face, drawn from its code point
  pack_glyph = 1  // a glyph id of a pack face
};

struct PositionedGlyph {
  GlyphKind kind = GlyphKind::base_char;
  uint16_t glyph_id = 0;             // pack_glyph
  char32_t code = 0;                 // base_char
  int64_t x = 0;                     // 1/64 pixel from the line's start
  int64_t y = 0;                     // 1/64 pixel, the shaper's vertical offset
  uint8_t face = k_base_glyph_face;  // 255 the base face, else the run's face
  bool operator==(const PositionedGlyph&) const = default;
};

// A piece drawn with the emoji face, painted in colour by the renderer.
struct EmojiSpan {
  size_t start = 0;
  size_t end = 0;
  int64_t x_start = 0;
  int64_t x_end = 0;
  bool operator==(const EmojiSpan&) const = default;
};

struct ShapedLine {
  std::vector<PositionedGlyph> glyphs;  // empty unless glyphs were asked for
  int64_t width = 0;
  std::vector<EmojiSpan> emoji_spans;  // empty unless glyphs were asked for
};

StyleKey style_key(Typeface typeface, TextStyle style, uint16_t size, std::string_view text);
TextStyle key_style(const StyleKey& key);

// The characters of the text with their byte offsets, counted from `start`.
std::vector<CharItem> char_items(std::string_view text, size_t start = 0);

// Whether a grapheme cluster may start at items[index].
bool is_cluster_boundary(std::span<const CharItem> items, size_t index);

// Whether the base face draws c; `context` is the caller's own data.
using CoversTest = bool (*)(const void* context, char32_t c);

// When an emoji sequence starts at items[index], the index just past it.
std::optional<size_t> emoji_sequence_at(const void* context, CoversTest covers,
                                        std::span<const CharItem> items, size_t index);

std::vector<FaceRun> face_runs(const StyleKey& key, std::string_view text);

// The text must hold no carriage return or line feed.
ShapedLine shape_line(const StyleKey& key, std::string_view text, bool emit_glyphs);

// Shapes a piece with a pack face; the caller resolves font_pack::cmap_owner.
std::vector<ShapedGlyph> shape_with_face(PackFace face, std::string_view text, bool rtl);

// The text, or its longest cluster-boundary prefix plus "…" that fits.
std::string elide_shaped(Typeface typeface, TextStyle style, std::string_view text, uint16_t size,
                         uint32_t max_width);

// Font units to 1/64 pixel at `size`, halves rounded away from zero.
int64_t scale_units(int64_t value, uint16_t size, int64_t units_per_em);

// Character classes shared with the terminal grid and line breaking.
bool is_mark(char32_t c);  // general category Mn, Mc or Me
inline bool is_skin_tone(char32_t c) { return c >= 0x1F3FB && c <= 0x1F3FF; }
inline bool is_tag(char32_t c) { return c >= 0xE0020 && c <= 0xE007F; }
inline bool is_regional_indicator(char32_t c) { return c >= 0x1F1E6 && c <= 0x1F1FF; }

// Bidirectional embedding level of each item, the text resolved as one line
// with the given paragraph level (0 or 1).
std::vector<uint8_t> bidi_levels(std::span<const CharItem> items, uint8_t paragraph_level);

// Indices 0..n-1 of units with these levels in visual order: every maximal
// sequence at or above each level, from the highest down to the lowest odd
// one, is reversed.
std::vector<size_t> visual_order(std::span<const uint8_t> levels);

}  // namespace zl::render::text
