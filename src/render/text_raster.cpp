#include "render/text_raster.hpp"

#include "common/utf8.hpp"
#include "render/colour_cache.hpp"
#include "render/frame_renderer.hpp"
#include "render/line_break.hpp"
#include "render/terminal_grid.hpp"
#include "render/text_metrics.hpp"

#include <algorithm>
#include <unicode/uchar.h>
#include <utility>

namespace zl::render {

namespace {

int64_t floor_div(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// 1/64 pixel to the nearest whole pixel, halves going up.
int64_t round_px(int64_t v) { return floor_div(v + 32, 64); }

// The raster being drawn plus what every glyph placement needs.
struct Canvas {
  FrameRenderer& renderer;
  GlyphFaces& faces;
  TextRaster& raster;
  uint16_t size = 1;  // the clamped em size s

  // Lays a glyph bitmap with its top-left pixel at (left, top) over the mask,
  // each pixel keeping the stronger coverage; what falls outside is dropped.
  void stamp(const GlyphBitmap& glyph, int64_t left, int64_t top) const {
    const int64_t w = raster.width;
    const int64_t h = raster.height;
    const int64_t gw = glyph.width;
    const int64_t gh = glyph.height;
    const int64_t x0 = std::max<int64_t>(0, -left);
    const int64_t x1 = std::min<int64_t>(gw, w - left);
    const int64_t y0 = std::max<int64_t>(0, -top);
    const int64_t y1 = std::min<int64_t>(gh, h - top);
    if (x0 >= x1 || y0 >= y1) return;
    for (int64_t y = y0; y < y1; ++y) {
      const uint8_t* from = glyph.coverage.data() + y * gw;
      uint8_t* to = raster.mask.data() + (top + y) * w + left;
      for (int64_t x = x0; x < x1; ++x) to[x] = std::max(to[x], from[x]);
    }
  }

  // A glyph whose bitmap sits at pen column `pen_x` (whole pixels) on the
  // baseline row, raised by `rise` pixels.
  void stamp_at_pen(const GlyphBitmap& glyph, int64_t pen_x, int64_t baseline, int64_t rise) const {
    stamp(glyph, pen_x + glyph.xmin,
          baseline - rise - glyph.ymin - static_cast<int64_t>(glyph.height));
  }

  // Paints the colour emoji of `text`, laid out at the raster's size and
  // centred in the `span` (1/64 pixel) that starts at `x0` (1/64 pixel). With
  // `shrink_to_fit` a run wider than its span is drawn at the largest size
  // that fits (at least 1 pixel); otherwise it may overhang.
  void paint_emoji(std::string_view text, int64_t x0, int64_t span, int64_t baseline,
                   bool shrink_to_fit) const;
};

void Canvas::paint_emoji(std::string_view text, int64_t x0, int64_t span, int64_t baseline,
                         bool shrink_to_fit) const {
  const colr::ClusterPlacement placed = colr::place_cluster_glyphs(text, size);
  const int64_t s = size;
  const int64_t advance = placed.advance;
  int64_t em = s;
  if (shrink_to_fit && advance > 0 && advance > span)
    em = std::clamp<int64_t>(span * s / advance, 1, s);
  const int64_t offset = x0 + (span - advance * em / s) / 2;
  for (const colr::GlyphPosition& glyph : placed.glyphs) {
    colr::paint_colour_glyph(renderer, raster, glyph.glyph, static_cast<uint16_t>(em),
                             offset + glyph.x * em / s, glyph.y * em / s, baseline);
  }
}

// ---- proportional text -----------------------------------------------------

void draw_proportional(const Canvas& canvas, std::string_view text, TextKind kind, bool italic,
                       scene::Lang lang, scene::Typeface typeface) {
  const int64_t s = canvas.size;
  const int64_t line_height = s + (s + 3) / 4;
  const bool bold = kind == TextKind::ui_text_bold;
  const std::vector<text::LaidOutLine> lines = text::wrap_text(
      typeface, text::make_style(bold, italic, lang), text, canvas.size, canvas.raster.width, true);
  for (size_t i = 0; i < lines.size(); ++i) {
    const int64_t top = static_cast<int64_t>(i) * line_height;
    if (top >= canvas.raster.height) break;
    const int64_t baseline = top + s;
    const text::LaidOutLine& line = lines[i];
    const bool has_emoji = !line.emoji_spans.empty();
    for (const text::PositionedGlyph& g : line.glyphs) {
      // The emoji spans paint these in colour.
      if (has_emoji && g.face == font_pack::k_emoji_face) continue;
      GlyphRef glyph;
      if (g.kind == text::GlyphKind::base_char && g.face == text::k_base_glyph_face) {
        const char32_t c = g.code == U'\t' ? U' ' : g.code;
        glyph = rasterize_glyph(canvas.faces, c, canvas.size, kind, italic, typeface);
      } else if (g.kind == text::GlyphKind::pack_glyph && g.face < font_pack::k_face_count) {
        glyph = rasterize_glyph_id(canvas.faces, g.face, g.glyph_id, canvas.size);
      } else {
        continue;
      }
      canvas.stamp_at_pen(*glyph, round_px(g.x), baseline, round_px(g.y));
    }
    for (const text::EmojiSpan& span : line.emoji_spans) {
      if (span.start > span.end || span.end > line.text.size()) continue;
      const std::string_view piece =
          std::string_view(line.text).substr(span.start, span.end - span.start);
      canvas.paint_emoji(piece, span.x_start, span.x_end - span.x_start, baseline, false);
    }
  }
}

// ---- monospaced text -------------------------------------------------------

void draw_mono_cell_text(const Canvas& canvas, std::string_view text, int64_t x, int64_t baseline,
                         bool mirror_first, scene::Typeface typeface) {
  bool first = true;
  for (size_t i = 0; i < text.size();) {
    const Utf8Char ch = utf8_char_at(text, i);
    i += ch.length;
    char32_t c = ch.code;
    if (first && mirror_first) c = static_cast<char32_t>(u_charMirror(static_cast<UChar32>(c)));
    first = false;
    const GlyphRef glyph =
        rasterize_glyph(canvas.faces, c, canvas.size, TextKind::text, false, typeface);
    canvas.stamp_at_pen(*glyph, x, baseline, 0);
  }
}

void draw_grid_line(const Canvas& canvas, std::string_view line, int64_t cell, int64_t baseline,
                    scene::Typeface typeface) {
  const int64_t s = canvas.size;
  for (const terminal::GridCell& grid : terminal::layout_grid(line, canvas.size)) {
    if (grid.start > grid.end || grid.end > line.size()) continue;
    const std::string_view piece = line.substr(grid.start, grid.end - grid.start);
    const int64_t x0 = int64_t{grid.column} * cell;
    const int64_t span = int64_t{grid.columns} * cell * 64;
    if (grid.face == terminal::k_mono_face) {
      // Every character of the cell (a base and its marks) shares the cell's x.
      draw_mono_cell_text(canvas, piece, x0, baseline, grid.rtl, typeface);
    } else if (grid.face == font_pack::k_emoji_face) {
      canvas.paint_emoji(piece, x0 * 64, span, baseline, true);
    } else if (grid.face < font_pack::k_face_count) {
      // Shaped glyphs wider than the cell are drawn smaller, then centred.
      const int64_t pen = grid.pen;
      int64_t em = s;
      if (pen > 0 && pen > span) em = std::clamp<int64_t>(span * s / pen, 1, s);
      const int64_t offset = (span - floor_div(pen * em, s)) / 2 + x0 * 64 + 32;
      for (const text::PositionedGlyph& g : grid.glyphs) {
        if (g.kind != text::GlyphKind::pack_glyph) continue;
        const GlyphRef glyph =
            rasterize_glyph_id(canvas.faces, grid.face, g.glyph_id, static_cast<uint16_t>(em));
        const int64_t left = floor_div(offset + floor_div(g.x * em, s), 64) + glyph->xmin;
        const int64_t top = baseline - floor_div(floor_div(g.y * em, s) + 32, 64) - glyph->ymin -
                            static_cast<int64_t>(glyph->height);
        canvas.stamp(*glyph, left, top);
      }
    }
  }
}

void draw_monospaced(const Canvas& canvas, std::string_view text, scene::Typeface typeface) {
  const int64_t s = canvas.size;
  const int64_t line_height = s + (s + 3) / 4;
  const int64_t cell = (3 * s + 4) / 5;
  const uint64_t columns = std::max<uint64_t>(1, canvas.raster.width / cell);
  text::WrappedChunkIter chunks{.text = text, .max_columns = columns};
  for (int64_t i = 0;; ++i) {
    const int64_t top = i * line_height;
    if (top >= canvas.raster.height) break;
    const std::optional<std::string_view> line = text::next_wrapped_chunk(chunks);
    if (!line) break;
    const int64_t baseline = top + s;
    if (!terminal::is_simple(*line)) {
      draw_grid_line(canvas, *line, cell, baseline, typeface);
      continue;
    }
    int64_t k = 0;
    for (size_t at = 0; at < line->size(); ++k) {
      const Utf8Char ch = utf8_char_at(*line, at);
      at += ch.length;
      const GlyphRef glyph =
          rasterize_glyph(canvas.faces, ch.code, canvas.size, TextKind::text, false, typeface);
      canvas.stamp_at_pen(*glyph, k * cell, baseline, 0);
    }
  }
}

// Every maximal run of inked pixels, row by row.
std::vector<TextSpan> collect_spans(const TextRaster& raster) {
  std::vector<TextSpan> spans;
  const bool colour = !raster.colour.empty();
  const size_t w = raster.width;
  for (uint32_t y = 0; y < raster.height; ++y) {
    const size_t row = size_t{y} * w;
    const auto inked = [&](size_t x) {
      return raster.mask[row + x] != 0 || (colour && raster.colour[(row + x) * 4 + 3] != 0);
    };
    for (size_t x = 0; x < w;) {
      if (!inked(x)) {
        ++x;
        continue;
      }
      const size_t start = x;
      while (x < w && inked(x)) ++x;
      spans.push_back({y, static_cast<uint32_t>(start), static_cast<uint32_t>(x)});
    }
  }
  return spans;
}

}  // namespace

uint64_t raster_cost(const TextRaster& raster) {
  return raster.mask.size() + raster.colour.size() + 12 * uint64_t{raster.spans.size()};
}

TextRasterRef rasterize_text(FrameRenderer& renderer, std::string_view text, uint16_t size,
                             uint32_t width, uint32_t height, TextKind kind, bool italic,
                             scene::Lang lang, scene::Typeface typeface) {
  if (!renderer.glyphs) renderer.glyphs = std::make_shared<GlyphFaces>();
  if (!renderer.text_rasters) renderer.text_rasters = std::make_shared<TextRasterCache>();
  TextRasterCache& cache = *renderer.text_rasters;

  const bool mono = kind == TextKind::text;
  if (mono) {
    italic = false;
    lang = scene::Lang::none;
  }
  TextRasterKey key{
      kind,  kind == TextKind::ui_text_bold, italic, lang, typeface, std::string(text), size, width,
      height};
  if (const auto hit = cache.entries.find(key); hit != cache.entries.end()) return hit->second;
  if (cache.entries.size() >= k_text_raster_cache_entries ||
      cache.bytes > k_text_raster_cache_bytes) {
    cache.entries.clear();
    cache.bytes = 0;
  }
  if (uint64_t{width} * height > k_text_raster_max_pixels)
    return std::make_shared<const TextRaster>();

  TextRaster raster;
  raster.width = width;
  raster.height = height;
  raster.mask.assign(size_t{width} * height, 0);
  const uint16_t s = size == 0 ? 1 : std::min<uint16_t>(size, 256);
  if (width != 0 && height != 0) {
    const Canvas canvas{renderer, *renderer.glyphs, raster, s};
    if (mono)
      draw_monospaced(canvas, text, typeface);
    else
      draw_proportional(canvas, text, kind, italic, lang, typeface);
  }
  raster.spans = collect_spans(raster);

  auto shared = std::make_shared<const TextRaster>(std::move(raster));
  const uint64_t cost = raster_cost(*shared);
  if (cost > k_text_raster_cache_bytes) return shared;
  cache.bytes += cost;
  cache.entries.emplace(std::move(key), shared);
  return shared;
}

}  // namespace zl::render
