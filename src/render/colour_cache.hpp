#pragma once
// Colour emoji in text: placing the glyphs of an emoji cluster, painting a
// glyph into a cropped premultiplied bitmap once per size, and blending the
// bitmap into the colour layer of a text raster.
//
// A FrameRenderer carries one ColourGlyphCache (as `colour_glyphs`, made on
// first use). Bitmaps are shared and never change once made, so one dropped
// from the cache stays valid for whoever still holds it.

#include "render/colour_glyphs.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace zl::render {

struct FrameRenderer;  // render/frame_renderer.hpp
struct TextRaster;     // render/text_raster.hpp

struct ColourGlyphBitmap {
  // width × height × 4 premultiplied RGBA bytes, rows from the top; absent
  // when the glyph draws nothing.
  std::optional<std::vector<uint8_t>> pixels;
  int32_t left = 0;  // first column relative to the pen
  int32_t top = 0;   // rows from the first row down to the baseline
  uint32_t width = 0;
  uint32_t height = 0;
};
using ColourGlyphRef = std::shared_ptr<const ColourGlyphBitmap>;

// Emptied whole before an insertion once it holds this many bitmaps or more
// than this many pixel bytes.
inline constexpr size_t k_colour_cache_entries = 1024;
inline constexpr uint64_t k_colour_cache_bytes = 16'777'216;
// A glyph box with more pixels than this is not painted.
inline constexpr uint64_t k_colour_glyph_max_pixels = 4'194'304;

struct ColourGlyphCache {
  // Keyed by (glyph id, pixel size); glyphs that draw nothing are kept too.
  std::map<std::pair<uint16_t, uint16_t>, ColourGlyphRef> entries;
  uint64_t bytes = 0;  // pixel bytes over all entries
};

namespace colr {

struct GlyphPosition {
  int64_t x = 0;  // 1/64 pixel from the cluster's start
  uint16_t glyph = 0;
  int64_t y = 0;  // 1/64 pixel, upward
  bool operator==(const GlyphPosition&) const = default;
};

struct ClusterPlacement {
  std::vector<GlyphPosition> glyphs;
  int64_t advance = 0;  // 1/64 pixel
};

// Font units to 1/64 pixel: v / upem rounded to nearest, halves away from
// zero (upem below 2 counts as 1).
int64_t round_units(int64_t v, int64_t upem);

// The glyphs of `text` shaped left to right with the colour emoji face at
// `size` pixels.
ClusterPlacement place_cluster_glyphs(std::string_view text, uint16_t size);

// Paints `glyph` of `face` at `size` pixels and crops it to its inked
// pixels; the pixels are absent when the face has no colour graph for the
// glyph, the box is too large, the walk fails or nothing is inked. Holds
// the face's lock while it paints.
ColourGlyphBitmap make_colour_glyph(const ColourFace& face, uint16_t glyph, uint16_t size);

// The cached bitmap of (glyph, size), made on a miss.
ColourGlyphRef colour_glyph(ColourGlyphCache& cache, const ColourFace& face, uint16_t glyph,
                            uint16_t size);

// Blends a bitmap into the raster's colour layer (made, zeroed, on first
// use) with premultiplied source-over; x and y in 1/64 pixel (y upward), the
// baseline a raster row. Pixels outside the raster are dropped.
void blend_colour_glyph(const ColourGlyphBitmap& bitmap, TextRaster& raster, int64_t x, int64_t y,
                        int64_t baseline);

// Draws glyph `glyph` of the colour emoji face at `size` pixels into the
// raster, through the renderer's colour glyph cache.
void paint_colour_glyph(FrameRenderer& renderer, TextRaster& raster, uint16_t glyph, uint16_t size,
                        int64_t x, int64_t y, int64_t baseline);

}  // namespace colr
}  // namespace zl::render
