#include "render/frame_renderer.hpp"

#include "common/error.hpp"
#include "render/rasterizer.hpp"

namespace zl::render {

namespace {

constexpr uint64_t k_max_frame_pixels = 16'777'216;

}  // namespace

FrameRenderer ui_font() {
  std::optional<UiFont> face = parse_ui_font(bundled_ui_font_bytes());
  if (!face) zl::panic("bundled font is valid");
  FrameRenderer renderer;
  renderer.font = std::make_shared<const UiFont>(std::move(*face));
  return renderer;
}

bool check_scene(FrameRenderer& renderer) {
  if (renderer.reset_count == 0) return false;
  renderer.reset_count = 0;
  renderer.glyph_cache.clear();
  renderer.image_cache.clear();
  return true;
}

void render_scene(FrameRenderer& renderer, const scene::Scene& scene) {
  check_scene(renderer);
  // Sides are signed 32-bit inside the rasteriser; a top bit set is negative.
  if (static_cast<int32_t>(scene.width) < 0 || static_cast<int32_t>(scene.height) < 0 ||
      uint64_t{scene.width} * scene.height > k_max_frame_pixels) {
    zl::panic("frame exceeds dimension safety limit; call try_render for untrusted scenes");
  }
  RgbaFrame& frame = renderer.frame;
  frame.width = scene.width;
  frame.height = scene.height;
  frame.pixels.resize(size_t{4} * scene.width * scene.height);
  const scene::IntRect whole{0, 0, scene.width, scene.height};
  rasterize(renderer, scene, std::span(&whole, 1));
  renderer.last_revision = scene.revision;
}

}  // namespace zl::render
