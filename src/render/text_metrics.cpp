#include "render/text_metrics.hpp"

#include <hb.h>
#include <unicode/ubidi.h>
#include <unicode/uchar.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "common/utf8.hpp"

namespace zl::render::text {

namespace {

struct Range {
  char32_t first;
  char32_t last;
};

// Characters the interface faces draw even where no metric table lists them.
constexpr Range k_base_coverage[] = {
    {0x0020, 0x007E}, {0x00A0, 0x02E9}, {0x02EC, 0x02EE}, {0x02F3, 0x02F3}, {0x02F7, 0x02F7},
    {0x0300, 0x034F}, {0x0351, 0x0353}, {0x0357, 0x0358}, {0x035A, 0x035A}, {0x035C, 0x0362},
    {0x0370, 0x0377}, {0x037A, 0x037F}, {0x0384, 0x038A}, {0x038C, 0x038C}, {0x038E, 0x03A1},
    {0x03A3, 0x04FF}, {0x2000, 0x2064}, {0x206A, 0x2071}, {0x2074, 0x208E}, {0x2090, 0x209C},
    {0x20A0, 0x20B5}, {0x20B8, 0x20BA}, {0x20BD, 0x20BD}, {0x2100, 0x2109}, {0x210B, 0x2149},
    {0x214B, 0x214B}, {0x214E, 0x214E}, {0x2150, 0x2185}, {0x2189, 0x2189}, {0x2190, 0x2311},
    {0x2318, 0x2319}, {0x231C, 0x2321}, {0x2324, 0x2328}, {0x232B, 0x232C}, {0x2373, 0x2375},
    {0x237A, 0x237A}, {0x237D, 0x237D}, {0x2387, 0x2387}, {0x2394, 0x2394}, {0x239B, 0x23AE},
    {0x23CE, 0x23CF}, {0x23E3, 0x23E3}, {0x23E5, 0x23E5}, {0x23E8, 0x23E8}, {0x2422, 0x2423},
    {0x2460, 0x2469}, {0x2500, 0x269C}, {0x269E, 0x26B8}, {0x26C0, 0x26C3}, {0x26E2, 0x26E2},
    {0x2701, 0x2704}, {0x2706, 0x2709}, {0x270C, 0x2727}, {0x2729, 0x274B}, {0x274D, 0x274D},
    {0x274F, 0x2752}, {0x2756, 0x2756}, {0x2758, 0x275E}, {0x2761, 0x2794}, {0x2798, 0x27AF},
    {0x27B1, 0x27BE}, {0x2800, 0x28FF}, {0xFFFD, 0xFFFD},
};
static_assert(std::size(k_base_coverage) == 63);

bool in_ranges(const Range* ranges, size_t count, char32_t c) {
  size_t base = 0;
  size_t size = count;
  while (size > 1) {
    const size_t half = size / 2;
    if (ranges[base + half].first <= c) base += half;
    size -= half;
  }
  return count > 0 && ranges[base].first <= c && c <= ranges[base].last;
}

bool in(char32_t c, char32_t first, char32_t last) { return first <= c && c <= last; }

constexpr size_t k_mono_table = 20;

// A typeface byte outside the six known ones reads as the default face
// rather than indexing past the tables.
Typeface known(Typeface typeface) {
  return static_cast<uint8_t>(typeface) <= static_cast<uint8_t>(Typeface::mono) ? typeface
                                                                                : Typeface::deja_vu;
}

const MetricTable& table_for(Typeface typeface, bool bold, bool italic) {
  typeface = known(typeface);
  if (typeface == Typeface::mono) return detail::k_metric_tables[k_mono_table];
  const size_t index = static_cast<size_t>(typeface) * 4 + (italic ? 2 : 0) + (bold ? 1 : 0);
  return detail::k_metric_tables[index];
}

// Every table begins with U+0020-U+007E in order, so printable ASCII is found
// by position; the search answers everything else.
std::optional<uint16_t> lookup(const MetricTable& table, char32_t c) {
  const size_t index = c - 0x20;
  if (c >= 0x20 && c <= 0x7E && index < table.count && table.entries[index].code == c)
    return table.entries[index].advance;
  return table_advance(table.entries, table.count, c);
}

// The table that holds c under metrics_face's order, with c's advance.
struct Found {
  MetricsFace face;
  const MetricTable* table = nullptr;
  uint16_t advance = 0;
};
std::optional<Found> find_advance(Typeface typeface, bool bold, bool italic_style, char32_t c) {
  typeface = known(typeface);
  for (const bool italic : {true, false}) {
    if (italic && !italic_style) continue;
    const MetricTable& own = table_for(typeface, bold, italic);
    if (const auto advance = lookup(own, c)) return Found{{typeface, italic}, &own, *advance};
    const MetricTable& fallback = table_for(Typeface::deja_vu, bold, italic);
    if (const auto advance = lookup(fallback, c))
      return Found{{Typeface::deja_vu, italic}, &fallback, *advance};
  }
  return std::nullopt;
}

bool style_bold(TextStyle style) { return (style & 1) != 0; }
bool style_italic(TextStyle style) { return (style & 0x100) != 0; }
Lang style_lang(TextStyle style) { return static_cast<Lang>((style >> 16) & 0xFF); }

// Scales font units to 1/64 pixel, halves rounded up. The tables use 2048 or
// 1000 units per em; dividing by a constant lets the compiler avoid a
// hardware division per character.
int64_t scale_advance(uint16_t advance, uint16_t size, uint16_t units_per_em) {
  const int64_t scaled = int64_t{advance} * size * 64;
  switch (units_per_em) {
    case 2048:
      return (scaled + 1024) / 2048;
    case 1000:
      return (scaled + 500) / 1000;
    default:
      return (scaled + units_per_em / 2) / units_per_em;
  }
}

// char_advance with the tables of one typeface and style picked once, for
// measuring many characters.
class Advancer {
 public:
  Advancer(Typeface typeface, TextStyle style, uint16_t size)
      : size_(size), mono_(known(typeface) == Typeface::mono) {
    const bool bold = style_bold(style);
    for (const bool italic : {true, false}) {
      if (italic && !style_italic(style)) continue;
      tables_[count_++] = &table_for(typeface, bold, italic);
      tables_[count_++] = &table_for(Typeface::deja_vu, bold, italic);
    }
  }

  int64_t operator()(char32_t c) const {
    if (c == U'\t') return 4 * (*this)(U' ');
    if (mono_) {
      const int64_t s = size_ < 1 ? 1 : size_;
      return (3 * s + 4) / 5 * 64;
    }
    for (size_t i = 0; i < count_; ++i)
      if (const auto advance = lookup(*tables_[i], c))
        return scale_advance(*advance, size_, tables_[i]->units_per_em);
    return int64_t{192} * size_ / 5;
  }

 private:
  uint16_t size_;
  bool mono_;
  size_t count_ = 0;
  const MetricTable* tables_[4] = {};
};

// ---- the shaping path -------------------------------------------------------

// Face codes of runs besides the pack faces 0-33.
constexpr uint8_t k_base_face = 34;
constexpr uint8_t k_invisible_face = 36;

struct StyleKey {
  uint16_t size = 0;
  Typeface typeface = Typeface::deja_vu;
  Lang language = Lang::none;  // the hint, or the language detected
  bool bold = false;
  bool italic = false;
  Lang hint = Lang::none;
  bool rtl = false;
};

struct CharItem {
  size_t offset = 0;
  char32_t code = 0;
};

struct FaceRun {
  size_t start = 0;
  size_t end = 0;
  uint8_t face = 0;
};

std::vector<CharItem> char_items(std::string_view text) {
  std::vector<CharItem> items;
  items.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const Utf8Char ch = utf8_char_at(text, i);
    items.push_back({i, ch.code});
    i += ch.length;
  }
  return items;
}

// The first strong direction outside isolates decides; none means left to
// right.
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

StyleKey style_key(Typeface typeface, TextStyle style, uint16_t size, std::string_view text) {
  StyleKey key;
  key.size = size;
  key.typeface = typeface;
  key.hint = style_lang(style);
  key.language = key.hint != Lang::none ? key.hint : detect_language(text);
  key.bold = style_bold(style);
  key.italic = style_italic(style);
  key.rtl = first_strong_is_rtl(text);
  return key;
}

TextStyle key_style(const StyleKey& key) { return make_style(key.bold, key.italic, key.hint); }

bool is_mark(char32_t c) {
  const auto type = u_charType(static_cast<UChar32>(c));
  return type == U_NON_SPACING_MARK || type == U_COMBINING_SPACING_MARK || type == U_ENCLOSING_MARK;
}
bool is_skin_tone(char32_t c) { return in(c, 0x1F3FB, 0x1F3FF); }
bool is_tag(char32_t c) { return in(c, 0xE0020, 0xE007F); }
bool is_regional_indicator(char32_t c) { return in(c, 0x1F1E6, 0x1F1FF); }

// Whether an emoji sequence starts at items[i]; its end index when it does.
std::optional<size_t> emoji_sequence_at(const StyleKey& key, const std::vector<CharItem>& items,
                                        size_t i) {
  const char32_t a = items[i].code;
  if (a == 0x200D || a == 0x20E3 || a == 0xFE0F || is_tag(a)) return std::nullopt;
  if (!font_pack::face_has_glyph(font_pack::k_emoji_face, a)) return std::nullopt;
  const size_t count = items.size();
  size_t end = i + 1;
  bool keycap = false;
  if (i + 1 == count) {
    if (is_regional_indicator(a)) return i + 1;
  } else {
    if (items[i + 1].code == 0xFE0E) return std::nullopt;
    if (is_regional_indicator(a)) return is_regional_indicator(items[i + 1].code) ? i + 2 : i + 1;
    while (end < count) {
      const char32_t c = items[end].code;
      if (is_skin_tone(c) || c == 0xFE0F || is_tag(c)) {
        ++end;
      } else if (c == 0x20E3) {
        keycap = true;
        ++end;
      } else if (c == 0x200D && end + 1 < count) {
        const char32_t next = items[end + 1].code;
        if (next == 0x200D || next == 0x20E3 || next == 0xFE0F || is_skin_tone(next) ||
            next < 0x80 || is_tag(next) ||
            !font_pack::face_has_glyph(font_pack::k_emoji_face, next))
          break;
        end += 2;
      } else {
        break;
      }
    }
  }
  if (a < 0x80 && !keycap) return std::nullopt;
  if (end > i + 1 || !base_covers(key.typeface, key_style(key), a)) return end;
  return std::nullopt;
}

std::vector<FaceRun> face_runs(const StyleKey& key, std::string_view text,
                               const std::vector<CharItem>& items) {
  std::vector<FaceRun> runs;
  const auto item_end = [&](size_t index) {
    return index < items.size() ? items[index].offset : text.size();
  };
  const auto run_class = [](uint8_t face) {
    return face < k_base_face ? 1 : face == k_base_face ? 0 : 2;
  };
  for (size_t i = 0; i < items.size();) {
    if (const auto end = emoji_sequence_at(key, items, i)) {
      runs.push_back({items[i].offset, item_end(*end), font_pack::k_emoji_face});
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
    } else if (base_covers(key.typeface, key_style(key), c)) {
      face = k_base_face;
    } else {
      face = fallback_face(key.bold, key.language, c);
      if (face == font_pack::k_no_face) face = k_base_face;
    }
    const size_t end = item_end(i + 1);
    if (!runs.empty()) {
      FaceRun& last = runs.back();
      const int cls = run_class(face);
      const bool merge = cls == run_class(last.face) &&
                         (cls != 1 || (face == last.face && face != font_pack::k_emoji_face));
      if (merge) {
        last.end = end;
        ++i;
        continue;
      }
    }
    runs.push_back({items[i].offset, end, face});
    ++i;
  }
  return runs;
}

// Bold CJK faces and the colour emoji face shape with the face that holds
// their character map.
PackFace shaping_alias(PackFace face) {
  switch (face) {
    case 17:
      return 14;
    case 18:
      return 15;
    case 20:
      return 19;
    case 22:
      return 21;
    case 24:
      return 23;
    case 33:
      return 16;
    default:
      return face;
  }
}

// Font units to 1/64 pixel, halves rounded away from zero.
int64_t scale_units(int64_t v, uint16_t size, int64_t units_per_em) {
  const int64_t u = units_per_em < 1 ? 1 : units_per_em;
  const int64_t product = v * size * 64;
  return product >= 0 ? (product + u / 2) / u : -((u / 2 - product) / u);
}

int64_t shaped_piece_width(PackFace face, std::string_view piece, bool rtl, uint16_t size) {
  hb_font_t* font = font_pack::load_shaping_face(shaping_alias(face));
  const int64_t units_per_em = hb_face_get_upem(hb_font_get_face(font));
  std::unique_ptr<hb_buffer_t, decltype(&hb_buffer_destroy)> buffer(hb_buffer_create(),
                                                                    &hb_buffer_destroy);
  hb_buffer_add_utf8(buffer.get(), piece.data(), static_cast<int>(piece.size()), 0,
                     static_cast<int>(piece.size()));
  hb_buffer_set_direction(buffer.get(), rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
  // Script comes from the contents; the language is fixed rather than taken
  // from the process locale, so shaping never depends on the host.
  hb_buffer_set_language(buffer.get(), hb_language_from_string("und", -1));
  hb_buffer_guess_segment_properties(buffer.get());
  hb_buffer_set_flags(buffer.get(), HB_BUFFER_FLAG_DO_NOT_INSERT_DOTTED_CIRCLE);
  hb_shape(font, buffer.get(), nullptr, 0);
  unsigned count = 0;
  const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer.get(), &count);
  int64_t width = 0;
  for (unsigned g = 0; g < count; ++g)
    width += scale_units(positions[g].x_advance, size, units_per_em);
  return width;
}

// Embedding levels of each character, resolved for the whole text as one
// line with the given paragraph direction.
std::vector<uint8_t> bidi_levels(const std::vector<CharItem>& items, bool rtl) {
  std::u16string units;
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
  std::vector<uint8_t> levels(items.size(), rtl ? 1 : 0);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UBiDi, decltype(&ubidi_close)> bidi(
      ubidi_openSized(static_cast<int32_t>(units.size()), 0, &status), &ubidi_close);
  if (U_FAILURE(status)) return levels;
  ubidi_setPara(bidi.get(), reinterpret_cast<const UChar*>(units.data()),
                static_cast<int32_t>(units.size()), rtl ? 1 : 0, nullptr, &status);
  const UBiDiLevel* resolved = U_SUCCESS(status) ? ubidi_getLevels(bidi.get(), &status) : nullptr;
  if (U_FAILURE(status) || resolved == nullptr) return levels;
  for (size_t i = 0; i < items.size(); ++i) levels[i] = resolved[first_unit[i]];
  return levels;
}

// Width of a line through face runs; pieces of a pack face are shaped, split
// where the embedding level changes, in the direction of their level.
int64_t shaped_width(const StyleKey& key, std::string_view text) {
  if (text.empty()) return 0;
  const auto items = char_items(text);
  const auto runs = face_runs(key, text, items);
  const Advancer advance(key.typeface, key_style(key), key.size);
  std::vector<uint8_t> levels;
  int64_t width = 0;
  size_t item = 0;
  for (const FaceRun& run : runs) {
    const size_t first = item;
    while (item < items.size() && items[item].offset < run.end) ++item;
    if (run.face == k_invisible_face) continue;
    if (run.face == k_base_face) {
      for (size_t i = first; i < item; ++i) width += advance(items[i].code);
      continue;
    }
    if (levels.empty()) levels = bidi_levels(items, key.rtl);
    for (size_t start = first; start < item;) {
      size_t stop = start + 1;
      while (stop < item && levels[stop] == levels[start]) ++stop;
      const size_t begin = items[start].offset;
      const size_t end = stop < items.size() ? items[stop].offset : text.size();
      const bool rtl = (levels[start] & 1) != 0 && run.face != font_pack::k_emoji_face;
      width += shaped_piece_width(run.face, text.substr(begin, end - begin), rtl, key.size);
      start = stop;
    }
  }
  return width;
}

}  // namespace

MetricTable metrics_table(Typeface typeface, bool bold, bool italic) {
  return table_for(typeface, bold, italic);
}

std::optional<uint16_t> table_advance(const MetricEntry* entries, size_t count, char32_t c) {
  if (count == 0) return std::nullopt;
  size_t base = 0;
  size_t size = count;
  while (size > 1) {
    const size_t half = size / 2;
    if (entries[base + half].code <= c) base += half;
    size -= half;
  }
  if (entries[base].code == c) return entries[base].advance;
  return std::nullopt;
}

std::optional<MetricsFace> metrics_face(Typeface typeface, TextStyle style, char32_t c) {
  const auto found = find_advance(typeface, style_bold(style), style_italic(style), c);
  if (!found) return std::nullopt;
  return found->face;
}

int64_t char_advance(Typeface typeface, TextStyle style, char32_t c, uint16_t size) {
  return Advancer(typeface, style, size)(c);
}

namespace {
// The next character of the text; ASCII without the general decoder.
inline Utf8Char next_char(std::string_view text, size_t i) {
  const auto byte = static_cast<uint8_t>(text[i]);
  if (byte < 0x80) return {byte, 1};
  return utf8_char_at(text, i);
}
}  // namespace

int64_t simple_width(Typeface typeface, TextStyle style, std::string_view text, uint16_t size) {
  const Advancer advance(typeface, style, size);
  int64_t width = 0;
  for (size_t i = 0; i < text.size();) {
    const Utf8Char ch = next_char(text, i);
    i += ch.length;
    if (ch.code != U'\r') width += advance(ch.code);
  }
  return width;
}

int64_t measure_width(Typeface typeface, TextStyle style, std::string_view text, uint16_t size) {
  // Sum table advances while no character needs a pack face; the first one
  // that does sends the whole line to the shaper.
  const Advancer advance(typeface, style, size);
  int64_t width = 0;
  for (size_t i = 0; i < text.size();) {
    const Utf8Char ch = next_char(text, i);
    i += ch.length;
    if (needs_fallback(typeface, style, ch.code)) {
      std::string copy;
      copy.reserve(text.size());
      for (const char byte : text)
        if (byte != '\r') copy.push_back(byte);
      return shaped_width(style_key(typeface, style, size, copy), copy);
    }
    if (ch.code != U'\r') width += advance(ch.code);
  }
  return width;
}

bool is_format_control(char32_t c) {
  return c == 0x061C || c == 0xFEFF || in(c, 0xFE00, 0xFE0F) || in(c, 0x200B, 0x200F) ||
         in(c, 0x202A, 0x202E) || in(c, 0x2060, 0x2064) || in(c, 0x2066, 0x2069) ||
         in(c, 0xE0000, 0xE0FFF);
}

bool base_covers(Typeface typeface, TextStyle style, char32_t c) {
  return metrics_face(typeface, style, c).has_value() ||
         in_ranges(k_base_coverage, std::size(k_base_coverage), c);
}

bool needs_fallback(Typeface typeface, TextStyle style, char32_t c) {
  if (c < 0x0530) return false;
  if ((c & 0x1FF800) == 0x10800 || (c & 0x1FF800) == 0x1E800 || in(c, 0x0590, 0x08FF) ||
      in(c, 0xFB1D, 0xFDFF) || in(c, 0xFE70, 0xFEFF) || is_format_control(c))
    return true;
  if (c == 0x200D || c == 0x20E3 || c == 0xFE0F || is_skin_tone(c) || is_tag(c) ||
      is_regional_indicator(c))
    return true;
  if (base_covers(typeface, style, c)) return false;
  return fallback_face(style_bold(style), style_lang(style), c) != font_pack::k_no_face;
}

PackFace fallback_face(bool bold, Lang language, char32_t c) {
  using font_pack::face_has_glyph;
  PackFace script = font_pack::k_no_face;
  if (in(c, 0x0530, 0x058F) || in(c, 0xFB13, 0xFB17))
    script = 12;
  else if (in(c, 0x0590, 0x05FF) || in(c, 0xFB1D, 0xFB4F))
    script = 0;
  else if (in(c, 0x0600, 0x06FF) || in(c, 0x0750, 0x077F) || in(c, 0xFE70, 0xFEFF))
    script = 2;
  else if (in(c, 0x0900, 0x097F) || in(c, 0xA8E0, 0xA8FF))
    script = 6;
  else if (in(c, 0x0980, 0x09FF))
    script = 8;
  else if (in(c, 0x0A00, 0x0A7F))
    script = 26;
  else if (in(c, 0x0A80, 0x0AFF))
    script = 29;
  else if (in(c, 0x0B80, 0x0BFF))
    script = 25;
  else if (in(c, 0x0D80, 0x0DFF))
    script = 32;
  else if (in(c, 0x0E00, 0x0E7F))
    script = 4;
  else if (in(c, 0x0E80, 0x0EFF))
    script = 27;
  else if (in(c, 0x1000, 0x109F) || in(c, 0xA9E0, 0xA9FF) || in(c, 0xAA60, 0xAA7F))
    script = 31;
  else if (in(c, 0x10A0, 0x10FF) || in(c, 0x1C90, 0x1CBF) || in(c, 0x2D00, 0x2D2F))
    script = 10;
  else if (in(c, 0x1100, 0x11FF) || in(c, 0x3130, 0x318F) || in(c, 0xAC00, 0xD7AF))
    script = 15;
  else if (in(c, 0x1200, 0x139F) || in(c, 0x2D80, 0x2DDF))
    script = 30;
  else if (in(c, 0x1780, 0x17FF) || in(c, 0x19E0, 0x19FF))
    script = 28;

  if (script != font_pack::k_no_face && face_has_glyph(script, c)) {
    if (!bold) return script;
    switch (script) {
      case 14:
        return 17;
      case 15:
        return 18;
      case 19:
        return 20;
      case 21:
        return 22;
      case 23:
        return 24;
      default:
        return script <= 12 && script % 2 == 0 ? script + 1 : script;
    }
  }
  if (face_has_glyph(14, c)) {
    PackFace variant = font_pack::k_no_face;
    if (language == Lang::zh_hant)
      variant = 19;
    else if (language == Lang::ja)
      variant = 21;
    else if (language == Lang::ko)
      variant = 23;
    if (variant != font_pack::k_no_face && face_has_glyph(variant, c))
      return bold ? variant + 1 : variant;
    return bold ? 17 : 14;
  }
  if (face_has_glyph(15, c)) return bold ? 18 : 15;
  if (face_has_glyph(font_pack::k_emoji_face, c)) return font_pack::k_emoji_face;
  return font_pack::k_no_face;
}

Lang detect_language(std::string_view text) {
  bool traditional = false;
  for (size_t i = 0; i < text.size();) {
    const Utf8Char ch = utf8_char_at(text, i);
    i += ch.length;
    const char32_t c = ch.code;
    if (in(c, 0x3040, 0x30FF) || in(c, 0x31F0, 0x31FF) || in(c, 0xFF66, 0xFF9D)) return Lang::ja;
    if (in(c, 0x1100, 0x11FF) || in(c, 0x3130, 0x318F) || in(c, 0xAC00, 0xD7AF)) return Lang::ko;
    if (in(c, 0x4E00, 0x9FFF)) {
      const uint32_t bit = c - 0x4E00;
      if ((detail::k_traditional_han[bit / 64] >> (bit % 64)) & 1) traditional = true;
    }
  }
  return traditional ? Lang::zh_hant : Lang::zh_hans;
}

}  // namespace zl::render::text
