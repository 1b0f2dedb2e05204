#include "render/shaping.hpp"

#include "common/utf8.hpp"

#include <algorithm>
#include <hb.h>
#include <memory>
#include <unicode/ubidi.h>
#include <unicode/uchar.h>

namespace zl::render::text {

namespace {

// The first strong direction outside isolates decides; embeddings and
// overrides are ignored, and no strong character means left to right.
bool first_strong_is_rtl(std::string_view text) {
  int depth = 0;
  for (size_t i = 0; i < text.size();) {
    const Utf8Char ch = utf8_char_at(text, i);
    i += ch.length;
    switch (u_charDirection(static_cast<UChar32>(ch.code))) {
    case U_FIRST_STRONG_ISOLATE:
    case U_LEFT_TO_RIGHT_ISOLATE:
    case U_RIGHT_TO_LEFT_ISOLATE:
      ++depth;
      break;
    case U_POP_DIRECTIONAL_ISOLATE:
      if (depth > 0) --depth;
      break;
    case U_LEFT_TO_RIGHT:
      if (depth == 0) return false;
      break;
    case U_RIGHT_TO_LEFT:
    case U_RIGHT_TO_LEFT_ARABIC:
      if (depth == 0) return true;
      break;
    case U_BLOCK_SEPARATOR:
      return false;
    default:
      break;
    }
  }
  return false;
}

// A virama or a prefix vowel that binds the letter after it.
bool binds_next(char32_t c) {
  switch (c) {
  case 0x094D:
  case 0x09CD:
  case 0x0A4D:
  case 0x0ACD:
  case 0x0BCD:
  case 0x0DCA:
  case 0x0E3A:
  case 0x1039:
  case 0x103A:
  case 0x17D2:
    return true;
  default:
    return in_range(c, 0x0E40, 0x0E44) || in_range(c, 0x0EC0, 0x0EC4);
  }
}

bool is_emoji_joiner_part(char32_t c) {
  return c == 0x200D || c == 0x20E3 || c == 0xFE0F || is_tag(c);
}

bool base_covers_key(const void* context, char32_t c) {
  const auto& key = *static_cast<const StyleKey*>(context);
  return base_covers(key.typeface, key_style(key), c);
}

size_t item_end(std::span<const CharItem> items, size_t index, size_t text_end) {
  return index < items.size() ? items[index].offset : text_end;
}

// Pieces of one visual run cut by the face runs, in logical order.
struct Piece {
  size_t start;
  size_t end;
  uint8_t face;
};

void add_piece_glyphs(const StyleKey& key, std::string_view text, const Piece& piece, bool odd,
                      bool emit, int64_t& pen, ShapedLine& line) {
  if (piece.face == k_invisible_face) return;
  const std::string_view part = text.substr(piece.start, piece.end - piece.start);
  if (piece.face == k_base_face) {
    const TextStyle style = key_style(key);
    const auto items = char_items(part, piece.start);
    for (size_t k = 0; k < items.size(); ++k) {
      const char32_t c = items[odd ? items.size() - 1 - k : k].code;
      if (emit) {
        const char32_t shown =
            odd ? static_cast<char32_t>(u_charMirror(static_cast<UChar32>(c))) : c;
        line.glyphs.push_back({GlyphKind::base_char, 0, shown, pen, 0, k_base_glyph_face});
      }
      pen += char_advance(key.typeface, style, c, key.size);
    }
    return;
  }
  const bool emoji = piece.face == font_pack::k_emoji_face;
  const int64_t before = pen;
  for (const ShapedGlyph& g :
       shape_with_face(font_pack::cmap_owner(piece.face), part, odd && !emoji)) {
    if (emit)
      line.glyphs.push_back({GlyphKind::pack_glyph, g.glyph_id, 0,
                             pen + scale_units(g.x_offset, key.size, g.units_per_em),
                             scale_units(g.y_offset, key.size, g.units_per_em), piece.face});
    pen += scale_units(g.x_advance, key.size, g.units_per_em);
  }
  if (emit && emoji) line.emoji_spans.push_back({piece.start, piece.end, before, pen});
}

bool is_white_space(char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)) != 0; }

}  // namespace

TextStyle key_style(const StyleKey& key) { return make_style(key.bold, key.italic, key.hint); }

StyleKey style_key(Typeface typeface, TextStyle style, uint16_t size, std::string_view text) {
  StyleKey key;
  key.size = size;
  key.typeface = typeface;
  key.hint = style_language(style);
  key.language = key.hint != Lang::none ? key.hint : detect_language(text);
  key.bold = style_bold(style);
  key.italic = style_italic(style);
  key.rtl = first_strong_is_rtl(text);
  return key;
}

std::vector<CharItem> char_items(std::string_view text, size_t start) {
  std::vector<CharItem> items;
  items.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const Utf8Char ch = utf8_char_at(text, i);
    items.push_back({start + i, ch.code});
    i += ch.length;
  }
  return items;
}

bool is_mark(char32_t c) {
  const auto type = u_charType(static_cast<UChar32>(c));
  return type == U_NON_SPACING_MARK || type == U_COMBINING_SPACING_MARK || type == U_ENCLOSING_MARK;
}

bool is_cluster_boundary(std::span<const CharItem> items, size_t index) {
  if (index == 0 || index >= items.size()) return true;
  const char32_t cur = items[index].code;
  const char32_t prev = items[index - 1].code;
  if (is_mark(cur) || cur == 0x200D || cur == 0x20E3 || cur == 0xFE0F || is_skin_tone(cur) ||
      is_tag(cur) || is_format_control(cur) || prev == 0x200D)
    return false;
  if (binds_next(prev)) return false;
  const bool cur_ri = is_regional_indicator(cur);
  const bool prev_ri = is_regional_indicator(prev);
  if (cur_ri && prev_ri) {
    // Flags pair up from the start of a run of indicators.
    size_t run = 0;
    for (size_t k = index; k > 0 && is_regional_indicator(items[k - 1].code); --k) ++run;
    return run % 2 == 0;
  }
  return true;
}

std::optional<size_t> emoji_sequence_at(const void* context, CoversTest covers,
                                        std::span<const CharItem> items, size_t index) {
  const size_t count = items.size();
  if (index >= count) return std::nullopt;
  const char32_t a = items[index].code;
  if (is_emoji_joiner_part(a)) return std::nullopt;
  if (!font_pack::face_has_glyph(font_pack::k_emoji_face, a)) return std::nullopt;
  size_t end = index + 1;
  bool keycap = false;
  if (index + 1 == count) {
    if (is_regional_indicator(a)) return index + 1;
  } else {
    if (items[index + 1].code == 0xFE0E) return std::nullopt;
    if (is_regional_indicator(a))
      return is_regional_indicator(items[index + 1].code) ? index + 2 : index + 1;
    while (end < count) {
      const char32_t c = items[end].code;
      if (is_skin_tone(c) || c == 0xFE0F || is_tag(c)) {
        ++end;
      } else if (c == 0x20E3) {
        keycap = true;
        ++end;
      } else if (c == 0x200D && end + 1 < count) {
        const char32_t next = items[end + 1].code;
        if (is_emoji_joiner_part(next) || is_skin_tone(next) || next < 0x80 ||
            !font_pack::face_has_glyph(font_pack::k_emoji_face, next))
          break;
        end += 2;
      } else {
        break;
      }
    }
  }
  if (a < 0x80 && !keycap) return std::nullopt;
  if (end > index + 1 || !covers(context, a)) return end;
  return std::nullopt;
}

std::vector<FaceRun> face_runs(const StyleKey& key, std::string_view text) {
  const auto items = char_items(text);
  const TextStyle style = key_style(key);
  std::vector<FaceRun> runs;
  const auto run_class = [](uint8_t face) {
    return face < k_base_face ? 1 : face == k_base_face ? 0 : 2;
  };
  for (size_t i = 0; i < items.size();) {
    if (const auto end = emoji_sequence_at(&key, base_covers_key, items, i)) {
      runs.push_back(
          {items[i].offset, item_end(items, *end, text.size()), font_pack::k_emoji_face});
      i = *end;
      continue;
    }
    const char32_t c = items[i].code;
    uint8_t face = 0;
    const bool inherits = !runs.empty() && runs.back().face < k_base_face &&
                          runs.back().face != font_pack::k_emoji_face &&
                          (is_format_control(c) || is_mark(c) || c == 0x0964 || c == 0x0965) &&
                          font_pack::face_has_glyph(runs.back().face, c);
    if (inherits) {
      face = runs.back().face;
    } else if (is_format_control(c)) {
      face = k_invisible_face;
    } else if (base_covers(key.typeface, style, c)) {
      face = k_base_face;
    } else {
      face = fallback_face(key.bold, key.language, c);
      if (face == font_pack::k_no_face) face = k_base_face;
    }
    const size_t end = item_end(items, i + 1, text.size());
    ++i;
    if (!runs.empty()) {
      FaceRun& last = runs.back();
      const int cls = run_class(face);
      if (cls == run_class(last.face) &&
          (cls != 1 || (face == last.face && face != font_pack::k_emoji_face))) {
        last.end = end;
        continue;
      }
    }
    runs.push_back({items[i - 1].offset, end, face});
  }
  return runs;
}

int64_t scale_units(int64_t value, uint16_t size, int64_t units_per_em) {
  const int64_t u = units_per_em < 1 ? 1 : units_per_em;
  const int64_t product = value * size * 64;
  return product >= 0 ? (product + u / 2) / u : -((u / 2 - product) / u);
}

std::vector<uint8_t> bidi_levels(std::span<const CharItem> items, uint8_t paragraph_level) {
  std::u16string units;
  units.reserve(items.size());
  std::vector<size_t> first_unit(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    first_unit[i] = units.size();
    const char32_t c = items[i].code;
    if (c >= 0x10000) {
      units.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      units.push_back(static_cast<char16_t>(c));
    }
  }
  std::vector<uint8_t> levels(items.size(), paragraph_level);
  if (units.empty() || units.size() > INT32_MAX) return levels;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UBiDi, decltype(&ubidi_close)> bidi(
      ubidi_openSized(static_cast<int32_t>(units.size()), 0, &status), &ubidi_close);
  if (U_FAILURE(status) || !bidi) return levels;
  ubidi_setPara(bidi.get(), reinterpret_cast<const UChar*>(units.data()),
                static_cast<int32_t>(units.size()), paragraph_level, nullptr, &status);
  const UBiDiLevel* resolved = U_SUCCESS(status) ? ubidi_getLevels(bidi.get(), &status) : nullptr;
  if (U_FAILURE(status) || resolved == nullptr) return levels;
  for (size_t i = 0; i < items.size(); ++i) levels[i] = resolved[first_unit[i]];
  return levels;
}

std::vector<size_t> visual_order(std::span<const uint8_t> levels) {
  std::vector<size_t> order(levels.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  uint8_t highest = 0;
  uint8_t lowest_odd = 255;
  for (const uint8_t level : levels) {
    highest = std::max(highest, level);
    if (level & 1) lowest_odd = std::min(lowest_odd, level);
  }
  if (lowest_odd == 255) return order;
  for (int level = highest; level >= lowest_odd; --level) {
    for (size_t k = 0; k < order.size();) {
      if (levels[order[k]] < level) {
        ++k;
        continue;
      }
      size_t stop = k;
      while (stop < order.size() && levels[order[stop]] >= level) ++stop;
      std::reverse(order.begin() + static_cast<std::ptrdiff_t>(k),
                   order.begin() + static_cast<std::ptrdiff_t>(stop));
      k = stop;
    }
  }
  return order;
}

std::vector<ShapedGlyph> shape_with_face(PackFace face, std::string_view text, bool rtl) {
  hb_font_t* font = font_pack::load_shaping_face(face);
  const auto units_per_em = static_cast<uint32_t>(hb_face_get_upem(hb_font_get_face(font)));
  std::unique_ptr<hb_buffer_t, decltype(&hb_buffer_destroy)> buffer(hb_buffer_create(),
                                                                    &hb_buffer_destroy);
  // The engine counts bytes in an int: a longer piece is not shaped rather
  // than have its length wrap around.
  if (text.size() > INT32_MAX) return {};
  hb_buffer_add_utf8(buffer.get(), text.data(), static_cast<int>(text.size()), 0,
                     static_cast<int>(text.size()));
  hb_buffer_set_direction(buffer.get(), rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
  // The script comes from the contents; the language is fixed rather than
  // taken from the process locale, so shaping never depends on the host.
  hb_buffer_set_language(buffer.get(), hb_language_from_string("und", -1));
  hb_buffer_guess_segment_properties(buffer.get());
  hb_buffer_set_flags(buffer.get(), HB_BUFFER_FLAG_DO_NOT_INSERT_DOTTED_CIRCLE);
  hb_shape(font, buffer.get(), nullptr, 0);
  unsigned count = 0;
  const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer.get(), &count);
  const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer.get(), &count);
  std::vector<ShapedGlyph> glyphs;
  glyphs.reserve(count);
  for (unsigned g = 0; g < count; ++g)
    glyphs.push_back({infos[g].cluster, positions[g].x_advance, positions[g].x_offset,
                      positions[g].y_offset, units_per_em,
                      static_cast<uint16_t>(infos[g].codepoint)});
  return glyphs;
}

ShapedLine shape_line(const StyleKey& key, std::string_view text, bool emit_glyphs) {
  ShapedLine line;
  if (text.empty()) return line;
  if (key.rtl && text.back() == ' ') {
    size_t kept = text.size();
    while (kept > 0 && text[kept - 1] == ' ') --kept;
    line = shape_line(key, text.substr(0, kept), emit_glyphs);
    line.width += static_cast<int64_t>(text.size() - kept) *
                  char_advance(key.typeface, key_style(key), U' ', key.size);
    return line;
  }
  const auto runs = face_runs(key, text);
  const auto items = char_items(text);
  const auto levels = bidi_levels(items, key.rtl ? 1 : 0);

  // Logical runs of equal level, then put in visual order.
  std::vector<size_t> run_first;  // item index where each level run starts
  std::vector<uint8_t> run_levels;
  for (size_t i = 0; i < items.size(); ++i)
    if (i == 0 || levels[i] != levels[i - 1]) {
      run_first.push_back(i);
      run_levels.push_back(levels[i]);
    }
  int64_t pen = 0;
  std::vector<Piece> pieces;
  for (const size_t r : visual_order(run_levels)) {
    const size_t start = items[run_first[r]].offset;
    const size_t end = r + 1 < run_first.size() ? items[run_first[r + 1]].offset : text.size();
    const bool odd = (run_levels[r] & 1) != 0;
    pieces.clear();
    for (const FaceRun& run : runs) {
      const size_t a = std::max(start, run.start);
      const size_t b = std::min(end, run.end);
      if (a < b) pieces.push_back({a, b, run.face});
    }
    if (odd) std::reverse(pieces.begin(), pieces.end());
    for (const Piece& piece : pieces)
      add_piece_glyphs(key, text, piece, odd, emit_glyphs, pen, line);
  }
  line.width = pen;
  return line;
}

std::string elide_shaped(Typeface typeface, TextStyle style, std::string_view text, uint16_t size,
                         uint32_t max_width) {
  const std::string clean = without_carriage_returns(text);
  const StyleKey key = style_key(typeface, style, size, clean);
  const int64_t limit = int64_t{max_width} * 64;
  if (limit >= shape_line(key, clean, false).width) return clean;
  std::string answer = "\u2026";
  const auto items = char_items(clean);
  std::string candidate;
  for (size_t i = 1; i < items.size(); ++i) {
    if (!is_cluster_boundary(items, i)) continue;
    // Drop trailing white space before the ellipsis.
    size_t k = i;
    while (k > 0 && is_white_space(items[k - 1].code)) --k;
    candidate.assign(clean, 0, items[k].offset);
    candidate += "\u2026";
    if (shape_line(key, candidate, false).width > limit) break;
    answer = candidate;
  }
  return answer;
}

}  // namespace zl::render::text
