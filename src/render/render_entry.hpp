#pragma once
// The entry for scenes from outside the renderer: check first, then draw the
// whole frame. render_scene (frame_renderer.hpp) draws a scene already checked.

#include <expected>

#include "render/frame_renderer.hpp"
#include "scene/scene.hpp"
#include "scene/scene_check.hpp"

namespace zl::render {

// scene::prepare_scene, and on success render_scene. A refused scene leaves
// the renderer untouched.
[[nodiscard]] std::expected<void, scene::RenderError> try_render(FrameRenderer& renderer,
                                                                 const scene::Scene& scene);

}  // namespace zl::render
