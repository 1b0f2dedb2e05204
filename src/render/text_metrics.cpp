#include "render/text_metrics.hpp"

#include "common/utf8.hpp"
#include "render/shaping.hpp"

namespace zl::render::text {

namespace {

// Characters the interface faces draw even where no metric table lists them.
constexpr CodeRange k_base_coverage[] = {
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

}  // namespace

MetricTable metrics_table(Typeface typeface, bool bold, bool italic) {
  return table_for(typeface, bold, italic);
}

std::string without_carriage_returns(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char byte : text)
    if (byte != '\r') out.push_back(byte);
  return out;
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
      const std::string line = without_carriage_returns(text);
      return shape_line(style_key(typeface, style, size, line), line, false).width;
    }
    if (ch.code != U'\r') width += advance(ch.code);
  }
  return width;
}

bool is_format_control(char32_t c) {
  return c == 0x061C || c == 0xFEFF || in_range(c, 0xFE00, 0xFE0F) || in_range(c, 0x200B, 0x200F) ||
         in_range(c, 0x202A, 0x202E) || in_range(c, 0x2060, 0x2064) ||
         in_range(c, 0x2066, 0x2069) || in_range(c, 0xE0000, 0xE0FFF);
}

bool base_covers(Typeface typeface, TextStyle style, char32_t c) {
  return metrics_face(typeface, style, c).has_value() || in_ranges(k_base_coverage, c);
}

bool needs_fallback(Typeface typeface, TextStyle style, char32_t c) {
  if (c < 0x0530) return false;
  if ((c & 0x1FF800) == 0x10800 || (c & 0x1FF800) == 0x1E800 || in_range(c, 0x0590, 0x08FF) ||
      in_range(c, 0xFB1D, 0xFDFF) || in_range(c, 0xFE70, 0xFEFF) || is_format_control(c))
    return true;
  if (c == 0x200D || c == 0x20E3 || c == 0xFE0F || is_skin_tone(c) || is_tag(c) ||
      is_regional_indicator(c))
    return true;
  if (base_covers(typeface, style, c)) return false;
  return fallback_face(style_bold(style), style_language(style), c) != font_pack::k_no_face;
}

PackFace fallback_face(bool bold, Lang language, char32_t c) {
  using font_pack::face_has_glyph;
  PackFace script = font_pack::k_no_face;
  if (in_range(c, 0x0530, 0x058F) || in_range(c, 0xFB13, 0xFB17))
    script = 12;
  else if (in_range(c, 0x0590, 0x05FF) || in_range(c, 0xFB1D, 0xFB4F))
    script = 0;
  else if (in_range(c, 0x0600, 0x06FF) || in_range(c, 0x0750, 0x077F) ||
           in_range(c, 0xFE70, 0xFEFF))
    script = 2;
  else if (in_range(c, 0x0900, 0x097F) || in_range(c, 0xA8E0, 0xA8FF))
    script = 6;
  else if (in_range(c, 0x0980, 0x09FF))
    script = 8;
  else if (in_range(c, 0x0A00, 0x0A7F))
    script = 26;
  else if (in_range(c, 0x0A80, 0x0AFF))
    script = 29;
  else if (in_range(c, 0x0B80, 0x0BFF))
    script = 25;
  else if (in_range(c, 0x0D80, 0x0DFF))
    script = 32;
  else if (in_range(c, 0x0E00, 0x0E7F))
    script = 4;
  else if (in_range(c, 0x0E80, 0x0EFF))
    script = 27;
  else if (in_range(c, 0x1000, 0x109F) || in_range(c, 0xA9E0, 0xA9FF) ||
           in_range(c, 0xAA60, 0xAA7F))
    script = 31;
  else if (in_range(c, 0x10A0, 0x10FF) || in_range(c, 0x1C90, 0x1CBF) ||
           in_range(c, 0x2D00, 0x2D2F))
    script = 10;
  else if (in_range(c, 0x1100, 0x11FF) || in_range(c, 0x3130, 0x318F) ||
           in_range(c, 0xAC00, 0xD7AF))
    script = 15;
  else if (in_range(c, 0x1200, 0x139F) || in_range(c, 0x2D80, 0x2DDF))
    script = 30;
  else if (in_range(c, 0x1780, 0x17FF) || in_range(c, 0x19E0, 0x19FF))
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
    if (in_range(c, 0x3040, 0x30FF) || in_range(c, 0x31F0, 0x31FF) || in_range(c, 0xFF66, 0xFF9D))
      return Lang::ja;
    if (in_range(c, 0x1100, 0x11FF) || in_range(c, 0x3130, 0x318F) || in_range(c, 0xAC00, 0xD7AF))
      return Lang::ko;
    if (in_range(c, 0x4E00, 0x9FFF)) {
      const uint32_t bit = c - 0x4E00;
      if ((detail::k_traditional_han[bit / 64] >> (bit % 64)) & 1) traditional = true;
    }
  }
  return traditional ? Lang::zh_hant : Lang::zh_hans;
}

}  // namespace zl::render::text
