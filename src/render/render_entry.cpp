#include "render/render_entry.hpp"

namespace zl::render {

std::expected<void, scene::RenderError> try_render(FrameRenderer& renderer,
                                                   const scene::Scene& scene) {
  if (auto refused = scene::prepare_scene(scene)) return std::unexpected(*refused);
  render_scene(renderer, scene);
  return {};
}

}  // namespace zl::render
