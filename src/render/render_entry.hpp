#pragma once
// The entry for scenes from outside the renderer: the check every such scene
// must pass, and try_render, which checks first and then draws the whole
// frame. render_scene (frame_renderer.hpp) draws a scene already checked.

#include <cstdint>
#include <expected>
#include <string>

#include "common/error.hpp"
#include "render/frame_renderer.hpp"
#include "scene/scene.hpp"

namespace zl::render {

// Why a scene may not be rasterised.
struct RenderError {
  enum class Kind : uint8_t {
    path_coordinates,
    scene_dimensions,
    duplicate_node_id,
    image_byte_length
  };
  Kind kind = Kind::scene_dimensions;
  uint64_t id = 0;  // the repeated id, for duplicate_node_id

  // "scene dimensions exceed raster bounds", "duplicate node id 7", …
  std::string message() const;
  // Code "render" with the message, as the engine reports a refused scene.
  operator SimError() const;  // NOLINT: implicit by design
  bool operator==(const RenderError&) const = default;
};

// Success when the scene may be rasterised, else the first rule it breaks:
// sizes the raster can hold first, then the nodes in order, each node's id
// (unique in the scene) before its primitive (image byte counts that match
// their size, path points within the fixed-point range). Reads the scene only.
[[nodiscard]] std::expected<void, RenderError> check_scene(const scene::Scene& scene);

// check_scene, and on success render_scene. A refused scene leaves the
// renderer untouched.
[[nodiscard]] std::expected<void, RenderError> try_render(FrameRenderer& renderer,
                                                          const scene::Scene& scene);

}  // namespace zl::render
