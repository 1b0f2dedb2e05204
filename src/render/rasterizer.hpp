#pragma once
// Repaints damaged rectangles of a renderer's frame from a scene: the
// background first, then every node that reaches into a rectangle, in paint
// order, each through a direct compositing path or the general node painter.

#include <cstdint>
#include <span>

#include "render/blend.hpp"
#include "render/frame_renderer.hpp"
#include "render/node_resources.hpp"
#include "scene/scene.hpp"

namespace zl::render {

// The renderer's caches of node pictures: asset images scaled to their nodes
// and blurred shadow masks, each bounded by its own budget.
struct NodeResourceCaches {
  AssetCache assets;
  ShadowCache shadows;
};

// Repaints the given rectangles of `renderer.frame`, which must have the
// scene's size: the list is normalised against the frame and grown around
// backdrops first. Every pixel inside the final rectangles is rewritten from
// scratch; pixels outside all of them keep their bytes. An empty list
// repaints nothing.
void rasterize(FrameRenderer& renderer, const scene::Scene& scene,
               std::span<const scene::IntRect> damage);
// The same into a frame kept outside the renderer.
void rasterize(FrameRenderer& renderer, RgbaFrame& frame, const scene::Scene& scene,
               std::span<const scene::IntRect> damage);

}  // namespace zl::render
