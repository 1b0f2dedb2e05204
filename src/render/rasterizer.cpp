#include "render/rasterizer.hpp"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "common/error.hpp"
#include "render/assets.hpp"
#include "render/damage.hpp"
#include "render/node_painter.hpp"
#include "render/text_raster.hpp"
#include "scene/geometry.hpp"

namespace zl::render {

namespace {

// Half-open pixel box in 64 bits: no edge sum of 32-bit rectangles wraps.
struct Box64 {
  int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x0 >= x1 || y0 >= y1; }
};

Box64 to_box(const scene::IntRect& r) {
  return {r.x, r.y, int64_t{r.x} + r.width, int64_t{r.y} + r.height};
}

Box64 intersect(const Box64& a, const Box64& b) {
  return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

scene::IntRect to_rect(const Box64& b) {
  return {static_cast<int32_t>(b.x0), static_cast<int32_t>(b.y0),
          static_cast<uint32_t>(b.x1 - b.x0), static_cast<uint32_t>(b.y1 - b.y0)};
}

void fill_background(RgbaFrame& frame, const Box64& r, const scene::Color& c) {
  const uint8_t px[4] = {c.r, c.g, c.b, c.a};
  const size_t count = static_cast<size_t>(r.x1 - r.x0);
  const size_t stride = size_t{frame.width} * 4;
  uint8_t* first =
      frame.pixels.data() + static_cast<size_t>(r.y0) * stride + static_cast<size_t>(r.x0) * 4;
  for (size_t i = 0; i < count; ++i) std::memcpy(first + i * 4, px, 4);
  for (int64_t y = r.y0 + 1; y < r.y1; ++y) {
    std::memcpy(first + static_cast<size_t>(y - r.y0) * stride, first, count * 4);
  }
}

bool is_identity(const scene::Transform& t) { return t == scene::Transform{}; }

NodeResourceCaches& resource_caches(FrameRenderer& renderer) {
  if (!renderer.node_resources) renderer.node_resources = std::make_shared<NodeResourceCaches>();
  return *renderer.node_resources;
}

// The text raster of a text node; null for other kinds.
TextRasterRef text_raster(FrameRenderer& renderer, const scene::Scene& scene,
                          const scene::SceneNode& node) {
  const uint32_t w = node.bounds.width, h = node.bounds.height;
  if (const auto* t = std::get_if<scene::Text>(&node.primitive)) {
    return rasterize_text(renderer, t->text, t->size, w, h, TextKind::text, false,
                          scene::Lang::none, scene.typeface);
  }
  if (const auto* t = std::get_if<scene::UiText>(&node.primitive)) {
    return rasterize_text(renderer, t->text, t->size, w, h, TextKind::ui_text, t->italic, t->lang,
                          scene.typeface);
  }
  if (const auto* t = std::get_if<scene::UiTextBold>(&node.primitive)) {
    return rasterize_text(renderer, t->text, t->size, w, h, TextKind::ui_text_bold, t->italic,
                          t->lang, scene.typeface);
  }
  return nullptr;
}

void draw_node(FrameRenderer& renderer, const scene::Scene& scene, const scene::SceneNode& node,
               const scene::IntRect& draw) {
  const bool identity = is_identity(node.transform);
  const scene::Primitive& primitive = node.primitive;

  // Resources live for this node only; cached ones stay in their caches.
  TextRasterRef text = text_raster(renderer, scene, node);
  if (text) {
    if (identity) {
      composite_text_spans(renderer, node, draw, *text);
    } else {
      paint_node(renderer, node, draw, text.get(), nullptr, nullptr, nullptr);
    }
    return;
  }
  if (const auto* box = std::get_if<scene::Box>(&primitive)) {
    if (identity && !box->border && box->fill.a == 255 && node.opacity == 255) {
      fill_opaque_box(renderer, node, draw);
      return;
    }
  }
  std::shared_ptr<const assets::AssetImage> asset;
  std::shared_ptr<const ShadowMask> shadow;
  std::optional<BackdropSample> backdrop;
  if (const auto* a = std::get_if<scene::AssetImage>(&primitive)) {
    asset = node_asset_image(resource_caches(renderer).assets, a->asset, node.bounds.width,
                             node.bounds.height);
  } else if (const auto* s = std::get_if<scene::Symbol>(&primitive)) {
    asset = node_asset_image(resource_caches(renderer).assets, s->asset, node.bounds.width,
                             node.bounds.height);
  } else if (const auto* s = std::get_if<scene::Shadow>(&primitive)) {
    shadow = node_shadow_mask(resource_caches(renderer).shadows, node.bounds.width,
                              node.bounds.height, s->radius, s->blur);
  } else if (const auto* b = std::get_if<scene::Backdrop>(&primitive)) {
    backdrop = node_backdrop_sample(renderer.frame, node, *b);
  }
  paint_node(renderer, node, draw, nullptr, asset.get(), shadow.get(),
             backdrop ? &*backdrop : nullptr);
}

}  // namespace

void rasterize(FrameRenderer& renderer, const scene::Scene& scene,
               std::span<const scene::IntRect> damage) {
  RgbaFrame& frame = renderer.frame;
  if (frame.pixels.size() != size_t{4} * frame.width * frame.height) {
    zl::panic("retained frame buffer does not match its size");
  }
  // Paint order: ascending z; among equal z the later node paints on top.
  // Each node's reach (transformed bounds cut by its clip) is worked out once.
  struct Entry {
    const scene::SceneNode* node;
    Box64 reach;
  };
  std::vector<Entry> order;
  order.reserve(scene.nodes.size());
  for (const scene::SceneNode& node : scene.nodes) {
    order.push_back({&node, to_box(scene::clip_rect(node))});
  }
  std::ranges::stable_sort(order,
                           [](const Entry& a, const Entry& b) { return a.node->z < b.node->z; });

  const scene::IntRect whole{0, 0, frame.width, frame.height};
  std::vector<scene::IntRect> rects = normalize_damage(damage, whole);
  if (!order.empty()) {
    std::vector<const scene::SceneNode*> paint_list;
    paint_list.reserve(order.size());
    for (const Entry& e : order) paint_list.push_back(e.node);
    expand_damage_for_backdrops(rects, paint_list, frame.width, frame.height);
  }

  const Box64 frame_box = to_box(whole);
  for (const scene::IntRect& rect : rects) {
    const Box64 r = intersect(to_box(rect), frame_box);
    if (r.empty()) continue;
    fill_background(frame, r, scene.background);
    for (const Entry& e : order) {
      const Box64 d = intersect(e.reach, r);
      if (d.empty() || e.node->opacity == 0) continue;
      draw_node(renderer, scene, *e.node, to_rect(d));
    }
  }
}

void rasterize(FrameRenderer& renderer, RgbaFrame& frame, const scene::Scene& scene,
               std::span<const scene::IntRect> damage) {
  // Every stage draws into the renderer's frame: lend it the kept one.
  std::swap(renderer.frame, frame);
  struct Restore {
    FrameRenderer& renderer;
    RgbaFrame& frame;
    ~Restore() { std::swap(renderer.frame, frame); }
  } restore{renderer, frame};
  rasterize(renderer, scene, damage);
}

}  // namespace zl::render
