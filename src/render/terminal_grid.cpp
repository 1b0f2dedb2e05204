#include "render/terminal_grid.hpp"

#include "common/utf8.hpp"

#include <algorithm>

namespace zl::render::terminal {

namespace {

using text::CodeRange;
using text::in_range;
using text::in_ranges;

// East Asian Width W or F, Unicode 15.0.0.
constexpr CodeRange k_wide[] = {
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},
    {0x23F0, 0x23F0},   {0x23F3, 0x23F3},   {0x25FD, 0x25FE},   {0x2614, 0x2615},
    {0x2648, 0x2653},   {0x267F, 0x267F},   {0x2693, 0x2693},   {0x26A1, 0x26A1},
    {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},   {0x26CE, 0x26CE},
    {0x26D4, 0x26D4},   {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},
    {0x26FA, 0x26FA},   {0x26FD, 0x26FD},   {0x2705, 0x2705},   {0x270A, 0x270B},
    {0x2728, 0x2728},   {0x274C, 0x274C},   {0x274E, 0x274E},   {0x2753, 0x2755},
    {0x2757, 0x2757},   {0x2795, 0x2797},   {0x27B0, 0x27B0},   {0x27BF, 0x27BF},
    {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},   {0x2E80, 0x2E99},
    {0x2E9B, 0x2EF3},   {0x2F00, 0x2FD5},   {0x2FF0, 0x2FFB},   {0x3000, 0x303E},
    {0x3041, 0x3096},   {0x3099, 0x30FF},   {0x3105, 0x312F},   {0x3131, 0x318E},
    {0x3190, 0x31E3},   {0x31F0, 0x321E},   {0x3220, 0x3247},   {0x3250, 0x4DBF},
    {0x4E00, 0xA48C},   {0xA490, 0xA4C6},   {0xA960, 0xA97C},   {0xAC00, 0xD7A3},
    {0xF900, 0xFAFF},   {0xFE10, 0xFE19},   {0xFE30, 0xFE52},   {0xFE54, 0xFE66},
    {0xFE68, 0xFE6B},   {0xFF01, 0xFF60},   {0xFFE0, 0xFFE6},   {0x16FE0, 0x16FE4},
    {0x16FF0, 0x16FF1}, {0x17000, 0x187F7}, {0x18800, 0x18CD5}, {0x18D00, 0x18D08},
    {0x1AFF0, 0x1AFF3}, {0x1AFF5, 0x1AFFB}, {0x1AFFD, 0x1AFFE}, {0x1B000, 0x1B122},
    {0x1B132, 0x1B132}, {0x1B150, 0x1B152}, {0x1B155, 0x1B155}, {0x1B164, 0x1B167},
    {0x1B170, 0x1B2FB}, {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF}, {0x1F18E, 0x1F18E},
    {0x1F191, 0x1F19A}, {0x1F200, 0x1F202}, {0x1F210, 0x1F23B}, {0x1F240, 0x1F248},
    {0x1F250, 0x1F251}, {0x1F260, 0x1F265}, {0x1F300, 0x1F320}, {0x1F32D, 0x1F335},
    {0x1F337, 0x1F37C}, {0x1F37E, 0x1F393}, {0x1F3A0, 0x1F3CA}, {0x1F3CF, 0x1F3D3},
    {0x1F3E0, 0x1F3F0}, {0x1F3F4, 0x1F3F4}, {0x1F3F8, 0x1F43E}, {0x1F440, 0x1F440},
    {0x1F442, 0x1F4FC}, {0x1F4FF, 0x1F53D}, {0x1F54B, 0x1F54E}, {0x1F550, 0x1F567},
    {0x1F57A, 0x1F57A}, {0x1F595, 0x1F596}, {0x1F5A4, 0x1F5A4}, {0x1F5FB, 0x1F64F},
    {0x1F680, 0x1F6C5}, {0x1F6CC, 0x1F6CC}, {0x1F6D0, 0x1F6D2}, {0x1F6D5, 0x1F6D7},
    {0x1F6DC, 0x1F6DF}, {0x1F6EB, 0x1F6EC}, {0x1F6F4, 0x1F6FC}, {0x1F7E0, 0x1F7EB},
    {0x1F7F0, 0x1F7F0}, {0x1F90C, 0x1F93A}, {0x1F93C, 0x1F945}, {0x1F947, 0x1F9FF},
    {0x1FA70, 0x1FA7C}, {0x1FA80, 0x1FA88}, {0x1FA90, 0x1FABD}, {0x1FABF, 0x1FAC5},
    {0x1FACE, 0x1FADB}, {0x1FAE0, 0x1FAE8}, {0x1FAF0, 0x1FAF8}, {0x20000, 0x2FFFD},
    {0x30000, 0x3FFFD},
};
static_assert(std::size(k_wide) == 121);

// What the monospace face draws.
constexpr CodeRange k_mono[] = {
    {0x0020, 0x007E}, {0x00A0, 0x01C3}, {0x01CD, 0x01E3}, {0x01E6, 0x01F0}, {0x01F4, 0x01F6},
    {0x01F8, 0x01F9}, {0x01FC, 0x0221}, {0x0224, 0x0241}, {0x0243, 0x0245}, {0x024C, 0x024D},
    {0x0250, 0x02B9}, {0x02BB, 0x02C1}, {0x02C6, 0x02C9}, {0x02CC, 0x02D3}, {0x02D6, 0x02DE},
    {0x02E0, 0x02E9}, {0x02EE, 0x02EE}, {0x02F3, 0x02F3}, {0x0300, 0x033F}, {0x0343, 0x0343},
    {0x0358, 0x0358}, {0x0361, 0x0361}, {0x0374, 0x0377}, {0x037A, 0x037F}, {0x0384, 0x038A},
    {0x038C, 0x038C}, {0x038E, 0x03A1}, {0x03A3, 0x03CE}, {0x03D0, 0x03E1}, {0x03F0, 0x045F},
    {0x0462, 0x0463}, {0x0472, 0x0473}, {0x0490, 0x049B}, {0x04A2, 0x04A5}, {0x04AA, 0x04B3},
    {0x04BA, 0x04BB}, {0x04C0, 0x04C4}, {0x04C7, 0x04C8}, {0x04CB, 0x04CC}, {0x04CF, 0x04F9},
    {0x2000, 0x200A}, {0x2010, 0x2023}, {0x2026, 0x2026}, {0x202F, 0x2037}, {0x2039, 0x203A},
    {0x203C, 0x203F}, {0x2045, 0x2049}, {0x204B, 0x204B}, {0x205F, 0x205F}, {0x2070, 0x2071},
    {0x2074, 0x208E}, {0x2090, 0x209C}, {0x20A0, 0x20B5}, {0x20B8, 0x20BA}, {0x20BD, 0x20BD},
    {0x2102, 0x2102}, {0x2105, 0x2105}, {0x210D, 0x210F}, {0x2115, 0x2117}, {0x2119, 0x211A},
    {0x211D, 0x211D}, {0x2122, 0x2122}, {0x2124, 0x2124}, {0x2126, 0x2126}, {0x212A, 0x212B},
    {0x212E, 0x212E}, {0x2148, 0x2148}, {0x2150, 0x2151}, {0x2153, 0x215F}, {0x2189, 0x2189},
    {0x2190, 0x2213}, {0x2215, 0x2215}, {0x2217, 0x2220}, {0x2223, 0x2223}, {0x2227, 0x222D},
    {0x2234, 0x223D}, {0x2241, 0x2269}, {0x226D, 0x228B}, {0x228D, 0x22A5}, {0x22B2, 0x22B5},
    {0x22B8, 0x22B8}, {0x22C2, 0x22C6}, {0x22CD, 0x22D1}, {0x22DA, 0x22E9}, {0x22EF, 0x22EF},
    {0x2300, 0x2306}, {0x2308, 0x2315}, {0x2318, 0x2319}, {0x231C, 0x2321}, {0x2325, 0x2328},
    {0x232B, 0x232B}, {0x2335, 0x237A}, {0x237D, 0x237D}, {0x2380, 0x2383}, {0x2388, 0x238B},
    {0x2395, 0x2395}, {0x239B, 0x23AE}, {0x23CE, 0x23CF}, {0x2423, 0x2423}, {0x2500, 0x262F},
    {0x2638, 0x268B}, {0x2690, 0x269C}, {0x26A0, 0x26A1}, {0x26B0, 0x26B1}, {0x2701, 0x2704},
    {0x2706, 0x2709}, {0x270C, 0x2727}, {0x2729, 0x274B}, {0x274D, 0x274D}, {0x274F, 0x2752},
    {0x2756, 0x2756}, {0x2758, 0x275E}, {0x2761, 0x2775}, {0x2794, 0x2794}, {0x2798, 0x27AF},
    {0x27B1, 0x27BE}, {0x27DC, 0x27DC}, {0xFFFD, 0xFFFD},
};
static_assert(std::size(k_mono) == 118);

bool is_hangul_trailing_jamo(char32_t c) {
  return in_range(c, 0x1160, 0x11FF) || in_range(c, 0xD7B0, 0xD7FF);
}

// Characters that never start a cluster of their own.
bool extends_cluster(char32_t c) {
  return text::is_mark(c) || text::is_format_control(c) || c == 0x200D || c == 0x20E3 ||
         c == 0xFE0F || text::is_skin_tone(c) || text::is_tag(c) || is_hangul_trailing_jamo(c);
}

bool mono_covers_test(const void*, char32_t c) { return mono_covers(c); }

size_t item_end(const std::vector<text::CharItem>& items, size_t index, size_t text_end) {
  return index < items.size() ? items[index].offset : text_end;
}

std::vector<TerminalCluster> clusters_of(std::string_view text,
                                         const std::vector<text::CharItem>& items, Lang language) {
  std::vector<TerminalCluster> out;
  for (size_t i = 0; i < items.size();) {
    if (const auto end = text::emoji_sequence_at(nullptr, mono_covers_test, items, i)) {
      out.push_back(
          {items[i].offset, item_end(items, *end, text.size()), 2, font_pack::k_emoji_face});
      i = *end;
      continue;
    }
    const char32_t c = items[i].code;
    const size_t end = item_end(items, i + 1, text.size());
    if (!out.empty() && (extends_cluster(c) || !text::is_cluster_boundary(items, i))) {
      out.back().end = end;
    } else {
      const uint8_t face = mono_covers(c) ? k_mono_face : text::fallback_face(false, language, c);
      out.push_back({items[i].offset, end, is_wide(c) ? 2u : 1u, face});
    }
    ++i;
  }
  return out;
}

}  // namespace

bool mono_covers(char32_t c) { return in_ranges(k_mono, c); }

bool is_wide(char32_t c) { return c >= 0x1100 && in_ranges(k_wide, c); }

bool is_simple(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const auto byte = static_cast<uint8_t>(text[i]);
    if (byte < 0x80) {
      ++i;
      continue;
    }
    const Utf8Char ch = utf8_char_at(text, i);
    i += ch.length;
    const char32_t c = ch.code;
    if (c < 0x0300) continue;
    if (in_range(c, 0x0590, 0x08FF) || in_range(c, 0x10800, 0x10FFF) ||
        in_range(c, 0x1E800, 0x1EFFF) || in_range(c, 0xFB1D, 0xFDFF) ||
        in_range(c, 0xFE70, 0xFEFF) || extends_cluster(c) || is_wide(c) ||
        text::is_regional_indicator(c))
      return false;
    if (!mono_covers(c) && text::fallback_face(false, Lang::none, c) != font_pack::k_no_face)
      return false;
  }
  return true;
}

std::vector<TerminalCluster> clusters(std::string_view text, Lang language) {
  return clusters_of(text, text::char_items(text), language);
}

std::vector<GridCell> layout_grid(std::string_view text, uint16_t size) {
  const auto items = text::char_items(text);
  const auto found = clusters_of(text, items, text::detect_language(text));
  const auto levels = text::bidi_levels(items, 0);

  std::vector<GridCell> cells;
  cells.reserve(found.size());
  std::vector<uint8_t> cell_levels;
  cell_levels.reserve(found.size());
  size_t item = 0;
  for (const TerminalCluster& cluster : found) {
    while (items[item].offset < cluster.start) ++item;
    GridCell cell;
    cell.start = cluster.start;
    cell.end = cluster.end;
    cell.columns = cluster.columns;
    cell.rtl = (levels[item] & 1) != 0;
    cell.face = cluster.face;
    cells.push_back(std::move(cell));
    cell_levels.push_back(levels[item]);
  }

  // Shape runs of cells that a pack face draws; glyphs go to the cell whose
  // text they came from, and cells left without a glyph join the one before.
  for (size_t first = 0; first < cells.size();) {
    const uint8_t face = cells[first].face;
    if (face == k_mono_face) {
      ++first;
      continue;
    }
    size_t stop = first + 1;
    if (face != font_pack::k_emoji_face)
      while (stop < cells.size() && cells[stop].face == face &&
             cell_levels[stop] == cell_levels[first])
        ++stop;
    const size_t run_start = cells[first].start;
    const std::string_view run_text = text.substr(run_start, cells[stop - 1].end - run_start);
    const bool odd = (cell_levels[first] & 1) != 0;
    std::vector<bool> received(stop - first, false);
    for (const text::ShapedGlyph& g : text::shape_with_face(
             font_pack::cmap_owner(face), run_text, odd && face != font_pack::k_emoji_face)) {
      // Cells of a run are in logical order, so their starts increase.
      const auto after = std::partition_point(
          cells.begin() + static_cast<std::ptrdiff_t>(first),
          cells.begin() + static_cast<std::ptrdiff_t>(stop),
          [&](const GridCell& cell) { return cell.start <= run_start + g.cluster; });
      const size_t found_at = static_cast<size_t>(after - cells.begin());
      const size_t target = found_at > first ? found_at - 1 : first;
      GridCell& cell = cells[target];
      cell.glyphs.push_back({text::GlyphKind::pack_glyph, g.glyph_id, 0,
                             cell.pen + text::scale_units(g.x_offset, size, g.units_per_em),
                             text::scale_units(g.y_offset, size, g.units_per_em), face});
      cell.pen += text::scale_units(g.x_advance, size, g.units_per_em);
      received[target - first] = true;
    }
    size_t merged = 0;
    for (size_t k = stop - 1; k > first; --k) {
      if (received[k - first]) continue;
      cells[k - 1].columns += cells[k].columns;
      cells[k - 1].end = std::max(cells[k - 1].end, cells[k].end);
      cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(k));
      cell_levels.erase(cell_levels.begin() + static_cast<std::ptrdiff_t>(k));
      ++merged;
    }
    first = stop - merged;
  }

  std::vector<GridCell> visual;
  visual.reserve(cells.size());
  uint32_t column = 0;
  for (const size_t k : text::visual_order(cell_levels)) {
    cells[k].column = column;
    column += cells[k].columns;
    visual.push_back(std::move(cells[k]));
  }
  return visual;
}

}  // namespace zl::render::terminal

namespace zl::render::text {

namespace {

// Cluster starts and widths of text, plain text counted one per character.
template <typename Visit> void for_each_cluster(std::string_view text, Lang language, Visit visit) {
  if (terminal::is_simple(text)) {
    for (size_t i = 0; i < text.size();) {
      const size_t length = utf8_char_at(text, i).length;
      visit(i, 1u);
      i += length;
    }
    return;
  }
  for (const auto& cluster : terminal::clusters(text, language))
    visit(cluster.start, cluster.columns);
}

}  // namespace

uint64_t display_width(std::string_view text) {
  uint64_t width = 0;
  for_each_cluster(text, Lang::none, [&](size_t, uint32_t columns) { width += columns; });
  return width;
}

std::vector<GraphemeOffset> grapheme_offsets(std::string_view text) {
  std::vector<GraphemeOffset> out;
  uint64_t column = 0;
  for_each_cluster(text, Lang::none, [&](size_t offset, uint32_t columns) {
    out.push_back({offset, column});
    column += columns;
  });
  return out;
}

std::optional<size_t> offset_at_column(std::string_view text, uint64_t column) {
  std::optional<size_t> found;
  uint64_t at = 0;
  for_each_cluster(text, Lang::none, [&](size_t offset, uint32_t columns) {
    if (!found && at >= column) found = offset;
    at += columns;
  });
  return found;
}

std::vector<ByteRange> chunk_graphemes(std::string_view text, uint64_t max_columns) {
  const uint64_t n = std::max<uint64_t>(max_columns, 1);
  std::vector<ByteRange> chunks;
  size_t chunk_start = 0;
  uint64_t k = 0;
  // Chunks depend on cluster widths only, never on the faces that the
  // language would pick, so no language is detected.
  for_each_cluster(text, Lang::none, [&](size_t offset, uint32_t columns) {
    if (k > 0 && k + columns > n) {
      chunks.push_back({chunk_start, offset});
      chunk_start = offset;
      k = 0;
    }
    k += columns;
  });
  chunks.push_back({chunk_start, text.size()});
  return chunks;
}

std::optional<std::string_view> next_wrapped_chunk(WrappedChunkIter& iter) {
  while (iter.next_chunk >= iter.chunks.size()) {
    if (iter.finished) return std::nullopt;
    const size_t feed = iter.text.find('\n', iter.line_start);
    const size_t line_end = feed == std::string_view::npos ? iter.text.size() : feed;
    iter.chunks = chunk_graphemes(iter.text.substr(iter.line_start, line_end - iter.line_start),
                                  iter.max_columns);
    for (ByteRange& chunk : iter.chunks) {
      chunk.start += iter.line_start;
      chunk.end += iter.line_start;
    }
    iter.next_chunk = 0;
    if (feed == std::string_view::npos)
      iter.finished = true;
    else
      iter.line_start = feed + 1;
  }
  const ByteRange chunk = iter.chunks[iter.next_chunk++];
  return iter.text.substr(chunk.start, chunk.end - chunk.start);
}

std::vector<std::string> wrap_to_columns(std::string_view text, uint64_t columns) {
  std::vector<std::string> lines;
  WrappedChunkIter iter{.text = text, .max_columns = columns};
  while (const auto chunk = next_wrapped_chunk(iter)) lines.emplace_back(*chunk);
  return lines;
}

}  // namespace zl::render::text
