#pragma once
// The check every scene passes before it is rasterised: sizes the raster can
// hold, unique node ids, image byte counts that match their size, and path
// points within the fixed-point range.

#include <cstdint>
#include <optional>
#include <string>

#include "common/error.hpp"
#include "scene/scene.hpp"

namespace zl::scene {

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

// The first rule the scene breaks, or nothing when it may be rasterised:
// the size first, then the nodes in order, each node's id before its
// primitive. Reads the scene only.
std::optional<RenderError> prepare_scene(const scene::Scene& scene);

}  // namespace zl::scene
