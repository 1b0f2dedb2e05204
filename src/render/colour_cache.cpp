#include "render/colour_cache.hpp"

#include "render/font_pack.hpp"
#include "render/frame_renderer.hpp"
#include "render/shaping.hpp"
#include "render/text_raster.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zl::render::colr {

int64_t round_units(int64_t v, int64_t upem) {
  if (upem < 2) upem = 1;
  const int64_t half = upem / 2;
  return v >= 0 ? (v + half) / upem : -((half - v) / upem);
}

ClusterPlacement place_cluster_glyphs(std::string_view text, uint16_t size) {
  ClusterPlacement out;
  const int64_t scale = int64_t{size} * 64;
  for (const text::ShapedGlyph& g :
       text::shape_with_face(font_pack::k_colour_emoji_face, text, false)) {
    const int64_t upem = g.units_per_em;
    out.glyphs.push_back({out.advance + round_units(int64_t{g.x_offset} * scale, upem), g.glyph_id,
                          round_units(int64_t{g.y_offset} * scale, upem)});
    out.advance += round_units(int64_t{g.x_advance} * scale, upem);
  }
  return out;
}

namespace {

// A box side in pixels as an unsigned count: at least 1, saturating.
uint64_t box_side(float v) {
  if (!(v > 1.0f)) return 1;
  if (v >= 18446744073709551616.0f) return std::numeric_limits<uint64_t>::max();
  return static_cast<uint64_t>(v);
}

uint8_t to_byte(float v) {
  const float c = v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;  // NaN reads as 0
  return static_cast<uint8_t>(std::clamp(std::floor(c * 255.0f + 0.5f), 0.0f, 255.0f));
}

}  // namespace

ColourGlyphBitmap make_colour_glyph(const ColourFace& face, uint16_t glyph, uint16_t size) {
  std::lock_guard<std::mutex> hold(face.lock());
  ColourGlyphBitmap out;
  if (!face.has_colour_glyph(glyph) || face.units_per_em() == 0) return out;

  // The box reaches a quarter em left of the pen and past the advance, and
  // from above the ascender to below the descender, so strokes that leave
  // the em square are kept.
  const float upem = static_cast<float>(face.units_per_em());
  const float scale = static_cast<float>(size) / upem;
  const float advance = static_cast<float>(face.advance(glyph).value_or(0));
  const float x0 = std::floor(-0.25f * upem * scale);
  const float x1 = std::ceil((0.25f * upem + advance) * scale);
  const float y1 =
      std::ceil((std::max(0.8f * upem, static_cast<float>(face.ascender())) + 0.1f * upem) * scale);
  const float y0 = std::floor(
      (std::min(-0.2f * upem, static_cast<float>(face.descender())) - 0.1f * upem) * scale);
  const uint64_t width = box_side(x1 - x0);
  const uint64_t height = box_side(y1 - y0);
  if (width > k_colour_glyph_max_pixels || height > k_colour_glyph_max_pixels ||
      width * height > k_colour_glyph_max_pixels) {
    return out;
  }

  GlyphPainter painter(&face, Affine{scale, 0, 0, -scale, -x0, y1}, width, height);
  if (!walk_colour_glyph(face, glyph, painter)) return out;

  const std::vector<float>& layer = painter.result().pixels;
  std::vector<uint8_t> bytes(layer.size());
  for (size_t i = 0; i < layer.size(); ++i) bytes[i] = to_byte(layer[i]);

  uint64_t first_row = height, last_row = 0, first_col = width, last_col = 0;
  for (uint64_t row = 0; row < height; ++row) {
    for (uint64_t col = 0; col < width; ++col) {
      if (bytes[(row * width + col) * 4 + 3] == 0) continue;
      first_row = std::min(first_row, row);
      last_row = std::max(last_row, row);
      first_col = std::min(first_col, col);
      last_col = std::max(last_col, col);
    }
  }
  if (first_row == height) return out;

  const uint64_t w = last_col - first_col + 1;
  const uint64_t h = last_row - first_row + 1;
  std::vector<uint8_t> pixels(w * h * 4);
  for (uint64_t row = 0; row < h; ++row) {
    const uint8_t* from = bytes.data() + ((first_row + row) * width + first_col) * 4;
    std::copy(from, from + w * 4, pixels.data() + row * w * 4);
  }
  out.pixels = std::move(pixels);
  out.left = static_cast<int32_t>(x0) + static_cast<int32_t>(first_col);
  out.top = static_cast<int32_t>(y1) - static_cast<int32_t>(first_row);
  out.width = static_cast<uint32_t>(w);
  out.height = static_cast<uint32_t>(h);
  return out;
}

ColourGlyphRef colour_glyph(ColourGlyphCache& cache, const ColourFace& face, uint16_t glyph,
                            uint16_t size) {
  const std::pair<uint16_t, uint16_t> key{glyph, size};
  if (auto it = cache.entries.find(key); it != cache.entries.end()) return it->second;
  if (cache.entries.size() >= k_colour_cache_entries || cache.bytes > k_colour_cache_bytes) {
    cache.entries.clear();
    cache.bytes = 0;
  }
  auto made = std::make_shared<const ColourGlyphBitmap>(make_colour_glyph(face, glyph, size));
  if (made->pixels) cache.bytes += made->pixels->size();
  cache.entries.emplace(key, made);
  return made;
}

namespace {

__int128 floor_div64(__int128 v) { return v >> 6; }  // arithmetic shift floors

}  // namespace

void blend_colour_glyph(const ColourGlyphBitmap& bitmap, TextRaster& raster, int64_t x, int64_t y,
                        int64_t baseline) {
  if (!bitmap.pixels) return;
  const uint64_t width = raster.width;
  const uint64_t height = raster.height;
  if (raster.colour.empty()) raster.colour.assign(width * height * 4, 0);
  if (raster.colour.size() != width * height * 4) return;  // not a layer of this raster

  const __int128 left = floor_div64(__int128{x} + 32) + bitmap.left;
  const __int128 top = __int128{baseline} - floor_div64(__int128{y} + 32) - bitmap.top;
  const __int128 w = bitmap.width;
  const __int128 col_from = std::max<__int128>(0, -left);
  const __int128 col_to = std::min<__int128>(w, __int128(width) - left);
  if (col_from >= col_to) return;
  const uint8_t* src_pixels = bitmap.pixels->data();
  for (uint32_t r = 0; r < bitmap.height; ++r) {
    const __int128 ty = top + r;
    if (ty < 0 || ty >= __int128(height)) continue;
    for (__int128 c = col_from; c < col_to; ++c) {
      const uint8_t* src =
          src_pixels + (static_cast<uint64_t>(r) * bitmap.width + static_cast<uint64_t>(c)) * 4;
      const uint32_t alpha = src[3];
      if (alpha == 0) continue;
      uint8_t* dst = raster.colour.data() +
                     (static_cast<uint64_t>(ty) * width + static_cast<uint64_t>(left + c)) * 4;
      for (int ch = 0; ch < 4; ++ch) {
        const uint32_t v = (uint32_t{dst[ch]} * (255 - alpha) + 127) / 255 + src[ch];
        dst[ch] = static_cast<uint8_t>(std::min<uint32_t>(v, 255));
      }
    }
  }
}

void paint_colour_glyph(FrameRenderer& renderer, TextRaster& raster, uint16_t glyph, uint16_t size,
                        int64_t x, int64_t y, int64_t baseline) {
  if (!renderer.colour_glyphs) renderer.colour_glyphs = std::make_shared<ColourGlyphCache>();
  const ColourGlyphRef bitmap = colour_glyph(*renderer.colour_glyphs, emoji_face(), glyph, size);
  blend_colour_glyph(*bitmap, raster, x, y, baseline);
}

}  // namespace zl::render::colr
