#include "render/render_entry.hpp"

#include <cstdlib>
#include <set>
#include <variant>

namespace zl::render {
namespace {

// Largest pixel count and path coordinate magnitude the rasteriser's fixed
// point arithmetic is built for.
constexpr uint64_t k_max_pixels = 16777216;
constexpr int64_t k_max_path_coordinate = 16777216;

bool negative_as_i32(uint32_t v) { return v >= 0x80000000u; }

}  // namespace

RenderError::operator SimError() const { return SimError::make(ErrorCode::render, message()); }

std::string RenderError::message() const {
  switch (kind) {
  case Kind::path_coordinates:
    return "path coordinates exceed fixed-point raster range";
  case Kind::scene_dimensions:
    return "scene dimensions exceed raster bounds";
  case Kind::duplicate_node_id:
    return "duplicate node id " + std::to_string(id);
  case Kind::image_byte_length:
    return "image byte length mismatch";
  }
  return "scene dimensions exceed raster bounds";
}

std::expected<void, RenderError> check_scene(const scene::Scene& scene) {
  using Kind = RenderError::Kind;
  if (negative_as_i32(scene.width) || negative_as_i32(scene.height) ||
      uint64_t{scene.width} * scene.height > k_max_pixels) {
    return std::unexpected(RenderError{Kind::scene_dimensions});
  }
  std::set<uint64_t> seen;
  for (const scene::SceneNode& node : scene.nodes) {
    if (!seen.insert(node.id).second) {
      return std::unexpected(RenderError{Kind::duplicate_node_id, node.id});
    }
    if (const auto* image = std::get_if<scene::Image>(&node.primitive)) {
      // Both sides are 32-bit, so the product fits 64 bits; below 2^62 the
      // byte count (four per pixel) does too.
      const uint64_t pixels = uint64_t{image->width} * image->height;
      if (pixels >= (uint64_t{1} << 62) || pixels * 4 != image->rgba.size()) {
        return std::unexpected(RenderError{Kind::image_byte_length});
      }
    } else if (const auto* path = std::get_if<scene::Path>(&node.primitive)) {
      for (const scene::PathPoint& p : path->points) {
        // In 64 bits, so the most negative 32-bit value counts as too far.
        if (std::llabs(int64_t{p.x}) > k_max_path_coordinate ||
            std::llabs(int64_t{p.y}) > k_max_path_coordinate) {
          return std::unexpected(RenderError{Kind::path_coordinates});
        }
      }
    }
  }
  return {};
}

std::expected<void, RenderError> try_render(FrameRenderer& renderer, const scene::Scene& scene) {
  ZL_TRY(check_scene(scene));
  render_scene(renderer, scene);
  return {};
}

}  // namespace zl::render
