#pragma once
// The one blend rule every drawn pixel goes through, the rounded-clip
// coverage that scales it, and the two node kinds the frame rasteriser
// composites itself: identity-transform text (span by span over its raster)
// and opaque borderless boxes (plain fills).
//
// All of them draw into `renderer.frame`.

#include <cstdint>

#include "render/frame_renderer.hpp"
#include "scene/scene.hpp"

namespace zl::render {

struct TextRaster;  // render/text_raster.hpp

// Lays colour (r, g, b) over one straight-alpha frame pixel (4 bytes R, G, B,
// A) with a weight of 0..65025 (a coverage times an alpha). Weights below 128
// leave the pixel unread; weights of 64898 and up store (r, g, b, 255).
// Otherwise source-over in straight alpha, each channel the alpha-weighted
// mean of source and destination rounded to nearest; fits in 32 bits.
inline void blend_pixel(uint8_t* pixel, uint8_t r, uint8_t g, uint8_t b, uint32_t weight) {
  if (weight < 128) return;
  if (weight >= 64898) {
    pixel[0] = r;
    pixel[1] = g;
    pixel[2] = b;
    pixel[3] = 255;
    return;
  }
  const uint32_t s = (weight + 127) / 255;  // 1..254
  if (pixel[3] == 255) {
    // Over an opaque pixel (most of a frame) the divisor is the constant
    // 255 * 255, which compiles to a multiply: same result, no division.
    const uint32_t src = 255 * s, dst = (255 - s) * 255;
    pixel[0] = static_cast<uint8_t>((src * r + dst * pixel[0] + 32512) / 65025);
    pixel[1] = static_cast<uint8_t>((src * g + dst * pixel[1] + 32512) / 65025);
    pixel[2] = static_cast<uint8_t>((src * b + dst * pixel[2] + 32512) / 65025);
    return;
  }
  const uint32_t k = (255 - s) * pixel[3];
  const uint32_t v = 255 * s + k;
  const uint32_t half = v / 2;
  const uint32_t src = 255 * s;
  pixel[0] = static_cast<uint8_t>((src * r + k * pixel[0] + half) / v);
  pixel[1] = static_cast<uint8_t>((src * g + k * pixel[1] + half) / v);
  pixel[2] = static_cast<uint8_t>((src * b + k * pixel[2] + half) / v);
  pixel[3] = static_cast<uint8_t>((v + 127) / 255);
}

// Coverage 0..255 of frame pixel (x, y) by the node's rounded clip; 255 when
// the node has none.
uint8_t rounded_clip_coverage(const scene::SceneNode& node, int64_t x, int64_t y);

// Composites a text node's raster (drawn with the identity transform) into
// the frame inside the draw rectangle `draw`, only over the raster's spans.
void composite_text_spans(FrameRenderer& renderer, const scene::SceneNode& node,
                          const scene::IntRect& draw, const TextRaster& raster);

// Fills a `box` node with an opaque fill, no border, opacity 255 and the
// identity transform inside `draw`. Rows of `draw` that reach into the
// corners of a rounded clip are handed to the general node painter.
void fill_opaque_box(FrameRenderer& renderer, const scene::SceneNode& node,
                     const scene::IntRect& draw);

}  // namespace zl::render
