#pragma once
// Repaints damaged rectangles of a renderer's retained frame from a scene.

#include <cstdint>
#include <span>

#include "render/frame_renderer.hpp"
#include "scene/scene.hpp"

namespace zl::render {

// Repaints, inside each rectangle clamped to the frame (empty ones skipped),
// the scene's background and then its nodes in paint order. Pixels outside
// every rectangle keep their bytes. The frame must have the scene's size.
void rasterize(FrameRenderer& renderer, const scene::Scene& scene,
               std::span<const scene::IntRect> damage);
// The same into a frame kept outside the renderer.
void rasterize(FrameRenderer& renderer, RgbaFrame& frame, const scene::Scene& scene,
               std::span<const scene::IntRect> damage);

// Lays colour (r, g, b) over one straight-alpha pixel with a weight of
// 0..65025 (coverage times alpha).
void blend_pixel(uint8_t* pixel, uint8_t r, uint8_t g, uint8_t b, uint32_t weight);

}  // namespace zl::render
