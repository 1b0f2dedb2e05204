#include "render/frame_renderer.hpp"

#include <algorithm>
#include <span>
#include <vector>

#include "common/error.hpp"
#include "render/glyphs.hpp"
#include "render/rasterizer.hpp"
#include "scene/geometry.hpp"

namespace zl::render {

namespace {

constexpr uint64_t k_max_frame_pixels = 16'777'216;

}  // namespace

FrameRenderer ui_font() {
  std::optional<UiFont> face = parse_ui_font(bundled_ui_font_bytes());
  if (!face) zl::panic("bundled font is valid");
  FrameRenderer renderer;
  renderer.font = std::make_shared<const UiFont>(std::move(*face));
  renderer.glyphs = std::make_shared<GlyphFaces>();
  return renderer;
}

bool reset_caches_if_pending(FrameRenderer& renderer) {
  if (renderer.reset_count == 0) return false;
  renderer.reset_count = 0;
  renderer.glyph_cache.clear();
  renderer.image_cache.clear();
  return true;
}

namespace {

// Sizes the frame for the scene (reusing its buffer when the size stays) and
// draws all of it.
void draw_whole(FrameRenderer& renderer, RgbaFrame& frame, const scene::Scene& scene) {
  // Sides are signed 32-bit inside the rasteriser; a top bit set is negative.
  if (static_cast<int32_t>(scene.width) < 0 || static_cast<int32_t>(scene.height) < 0 ||
      uint64_t{scene.width} * scene.height > k_max_frame_pixels) {
    zl::panic("frame exceeds dimension safety limit; call try_render for untrusted scenes");
  }
  frame.width = scene.width;
  frame.height = scene.height;
  frame.pixels.resize(size_t{4} * scene.width * scene.height);
  const scene::IntRect whole{0, 0, scene.width, scene.height};
  rasterize(renderer, frame, scene, std::span(&whole, 1));
}

}  // namespace

void render_scene(FrameRenderer& renderer, const scene::Scene& scene) {
  reset_caches_if_pending(renderer);
  draw_whole(renderer, renderer.frame, scene);
  renderer.last_revision = scene.revision;
}

std::vector<scene::IntRect> damage_between(const scene::Scene& before, const scene::Scene& after) {
  const bool same_layout =
      before.width == after.width && before.height == after.height &&
      before.background == after.background && before.nodes.size() == after.nodes.size() &&
      std::ranges::equal(before.nodes, after.nodes,
                         [](const auto& a, const auto& b) { return a.id == b.id; });
  if (!same_layout) return {scene::IntRect{0, 0, after.width, after.height}};
  std::vector<scene::IntRect> damage;
  for (size_t i = 0; i < after.nodes.size(); ++i) {
    if (before.nodes[i] == after.nodes[i]) continue;
    damage.push_back(scene::clip_rect(before.nodes[i]));
    damage.push_back(scene::clip_rect(after.nodes[i]));
  }
  return damage;
}

FrameUpdate draw_frame(FrameRenderer& renderer, FrameTarget& target, const scene::Scene& scene) {
  const bool emptied = reset_caches_if_pending(renderer);
  if (!target.shown || emptied || target.frame.width != scene.width ||
      target.frame.height != scene.height) {
    draw_whole(renderer, target.frame, scene);
    target.shown = scene;
    return FrameUpdate::full;
  }
  const std::vector<scene::IntRect> damage = damage_between(*target.shown, scene);
  // Equal pictures: what else differs (revision, windows, focus) draws nothing.
  if (damage.empty()) return FrameUpdate::unchanged;
  rasterize(renderer, target.frame, scene, damage);
  *target.shown = scene;
  return FrameUpdate::partial;
}

}  // namespace zl::render
