#pragma once
// The general node painter: every node the frame rasteriser does not composite
// itself (any non-identity transform, translucent or bordered boxes, rounded
// boxes, images, assets, symbols, shadows, backdrops, paths) is drawn here,
// pixel by pixel, with integer arithmetic only.

#include "render/frame_renderer.hpp"
#include "scene/scene.hpp"

#include <cstdint>
#include <span>

namespace zl::render {

struct TextRaster;  // render/text_raster.hpp
namespace assets {
struct AssetImage;  // render/assets.hpp
}  // namespace assets
struct ShadowMask;      // render/node_resources.hpp
struct BackdropSample;  // render/node_resources.hpp

// Paints `node` into `renderer.frame`, touching only pixels inside `draw`
// (frame pixels, already cut to the frame, the node's clip and the damage).
// Each frame pixel is mapped back into the node through the inverse of its
// transform (floor division, no half-pixel offset), coloured by the
// primitive, scaled by the rounded clip and the opacity and blended with
// blend_pixel. The resources are those the primitive needs (null otherwise);
// a missing one paints nothing for its kind, as does a non-invertible
// transform.
void paint_node(FrameRenderer& renderer, const scene::SceneNode& node, const scene::IntRect& draw,
                const TextRaster* text, const assets::AssetImage* asset, const ShadowMask* shadow,
                const BackdropSample* backdrop);

// Coverage 0..255 of pixel (x, y) of a width x height rectangle whose corners
// are rounded with `radius` (limited to half of each side): 0 outside the
// rectangle, 255 outside the corner squares, 4 x 4 samples inside them.
uint8_t rounded_coverage(int64_t x, int64_t y, uint32_t width, uint32_t height, uint32_t radius);

// A point in 1/8 pixel.
struct EighthPoint {
  int64_t x = 0;
  int64_t y = 0;
};

// Whether `q` (1/8 pixel) lies within `limit` (1/8 pixel) of a segment of the
// polyline through `points` (whole pixels), the segment from the last point
// back to the first included when `closed`. Fewer than two points: false.
// Exact for every 32-bit input.
bool near_polyline(EighthPoint q, std::span<const scene::PathPoint> points, bool closed,
                   uint32_t limit);

}  // namespace zl::render
