#pragma once
// The drawn text of a scene node: an 8-bit coverage mask the size of the
// node's box, an optional premultiplied RGBA layer for colour emoji, and the
// horizontal runs that hold any ink, so compositing touches only those.
//
// A FrameRenderer carries one TextRasterCache (as `text_rasters`), so a node
// whose text and box do not change is rasterised once and reused by later
// frames; equal nodes share one raster.

#include "render/glyphs.hpp"
#include "scene/scene.hpp"

#include <compare>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zl::render {

struct FrameRenderer;  // render/frame_renderer.hpp

struct TextSpan {
  uint32_t row = 0;
  uint32_t x_start = 0;
  uint32_t x_end = 0;  // exclusive
  bool operator==(const TextSpan&) const = default;
};

struct TextRaster {
  std::vector<uint8_t> mask;    // width * height coverage, rows from the top
  std::vector<uint8_t> colour;  // empty, or width * height * 4 premultiplied RGBA
  std::vector<TextSpan> spans;  // maximal inked runs, by row then left to right
  uint32_t width = 0;
  uint32_t height = 0;
};
using TextRasterRef = std::shared_ptr<const TextRaster>;

// Compared field by field in this order.
struct TextRasterKey {
  TextKind kind = TextKind::text;
  bool bold = false;
  bool italic = false;
  scene::Lang lang = scene::Lang::none;
  scene::Typeface typeface = scene::Typeface::deja_vu;
  std::string text;
  uint16_t size = 0;  // as the node gives it, before clamping
  uint32_t width = 0;
  uint32_t height = 0;
  auto operator<=>(const TextRasterKey&) const = default;
};

// Emptied whole before an insertion once it holds this many rasters or
// bytes; a raster larger than the byte bound is never kept.
inline constexpr size_t k_text_raster_cache_entries = 128;
inline constexpr uint64_t k_text_raster_cache_bytes = 16'777'216;
// A box with more pixels than this draws as an empty 0 x 0 raster.
inline constexpr uint64_t k_text_raster_max_pixels = 16'777'216;

struct TextRasterCache {
  std::map<TextRasterKey, TextRasterRef> entries;
  uint64_t bytes = 0;  // mask + colour bytes + 12 per span, over all entries
};

// Bytes a raster counts against the cache budget.
uint64_t raster_cost(const TextRaster& raster);

// The raster of a text node: its text, the primitive's size, the node's box,
// the kind, for interface text its italic flag and language (false and none
// for `text`), and the scene's typeface. Never fails: degenerate input gives
// a blank or empty raster.
TextRasterRef rasterize_text(FrameRenderer& renderer, std::string_view text, uint16_t size,
                             uint32_t width, uint32_t height, TextKind kind, bool italic,
                             scene::Lang lang, scene::Typeface typeface);

}  // namespace zl::render
