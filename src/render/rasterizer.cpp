#include "render/rasterizer.hpp"

#include <algorithm>
#include <cstring>
#include <variant>
#include <vector>

#include "common/error.hpp"
#include "scene/geometry.hpp"

namespace zl::render {

namespace {

// Half-open pixel span [x0, x1) x [y0, y1), wide enough that no edge sum of
// 32-bit rectangles can wrap.
struct PixelBox {
  int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x0 >= x1 || y0 >= y1; }
};

PixelBox to_span(const scene::IntRect& r) {
  return {r.x, r.y, int64_t{r.x} + r.width, int64_t{r.y} + r.height};
}

PixelBox intersect(const PixelBox& a, const PixelBox& b) {
  return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

// The part of the frame a node may change: its transformed bounds cut by its
// clip, and (for now only as a rectangle) by its rounded clip.
PixelBox node_extent(const scene::SceneNode& node) {
  PixelBox d = to_span(scene::clip_rect(node));
  if (node.rounded_clip) d = intersect(d, to_span(node.rounded_clip->rect));
  return d;
}

void fill_span(RgbaFrame& frame, const PixelBox& d, const scene::Color& c, uint32_t weight) {
  for (int64_t y = d.y0; y < d.y1; ++y) {
    uint8_t* row = frame.pixels.data() + (static_cast<size_t>(y) * frame.width * 4);
    for (int64_t x = d.x0; x < d.x1; ++x) blend_pixel(row + x * 4, c.r, c.g, c.b, weight);
  }
}

void fill_opaque(RgbaFrame& frame, const PixelBox& d, const scene::Color& c) {
  const uint8_t px[4] = {c.r, c.g, c.b, c.a};
  for (int64_t y = d.y0; y < d.y1; ++y) {
    uint8_t* row = frame.pixels.data() + (static_cast<size_t>(y) * frame.width * 4);
    for (int64_t x = d.x0; x < d.x1; ++x) std::memcpy(row + x * 4, px, 4);
  }
}

// Solid boxes are drawn; text, images, paths, shadows, backdrops and symbols
// are not drawn yet, and box borders and rounded corners are not either.
void paint_node(RgbaFrame& frame, const scene::SceneNode& node, const PixelBox& d) {
  const scene::Color* fill = nullptr;
  if (const auto* box = std::get_if<scene::Box>(&node.primitive)) fill = &box->fill;
  if (const auto* box = std::get_if<scene::RoundedBox>(&node.primitive)) fill = &box->fill;
  if (fill == nullptr) return;
  if (fill->a == 255 && node.opacity == 255) {
    fill_opaque(frame, d, *fill);
    return;
  }
  const uint32_t alpha = (uint32_t{fill->a} * node.opacity + 127) / 255;
  fill_span(frame, d, *fill, 255 * alpha);
}

}  // namespace

void blend_pixel(uint8_t* pixel, uint8_t r, uint8_t g, uint8_t b, uint32_t weight) {
  if (weight < 128) return;
  const uint32_t s = (weight + 127) / 255;
  if (s >= 255) {
    pixel[0] = r;
    pixel[1] = g;
    pixel[2] = b;
    pixel[3] = 255;
    return;
  }
  // Source-over in straight alpha: each channel is the alpha-weighted mean of
  // source and destination, rounded to nearest.
  const uint32_t k = (255 - s) * pixel[3];
  const uint32_t v = 255 * s + k;
  const uint8_t src[3] = {r, g, b};
  for (int i = 0; i < 3; ++i) {
    pixel[i] = static_cast<uint8_t>((255 * s * src[i] + k * pixel[i] + v / 2) / v);
  }
  pixel[3] = static_cast<uint8_t>((v + 127) / 255);
}

void rasterize(FrameRenderer& renderer, const scene::Scene& scene,
               std::span<const scene::IntRect> damage) {
  rasterize(renderer, renderer.frame, scene, damage);
}

void rasterize(FrameRenderer&, RgbaFrame& frame, const scene::Scene& scene,
               std::span<const scene::IntRect> damage) {
  if (frame.pixels.size() != size_t{4} * frame.width * frame.height) {
    zl::panic("retained frame buffer does not match its size");
  }
  // Paint order: ascending z; among equal z the later node paints on top.
  std::vector<const scene::SceneNode*> order;
  order.reserve(scene.nodes.size());
  for (const scene::SceneNode& node : scene.nodes) order.push_back(&node);
  std::stable_sort(
      order.begin(), order.end(),
      [](const scene::SceneNode* a, const scene::SceneNode* b) { return a->z < b->z; });

  const PixelBox whole{0, 0, frame.width, frame.height};
  for (const scene::IntRect& rect : damage) {
    const PixelBox r = intersect(to_span(rect), whole);
    if (r.empty()) continue;
    const scene::Color& bg = scene.background;
    fill_opaque(frame, r, bg);
    for (const scene::SceneNode* node : order) {
      if (node->opacity == 0) continue;
      const PixelBox d = intersect(node_extent(*node), r);
      if (d.empty()) continue;
      paint_node(frame, *node, d);
    }
  }
}

}  // namespace zl::render
