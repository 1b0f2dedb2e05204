#pragma once
// What a node needs for drawing besides its own fields: its asset picture
// scaled to the node, the blurred mask of a shadow and the blurred copy of
// the frame behind a backdrop. Pictures and masks repeat from frame to frame
// and are kept in two bounded caches of the renderer; backdrop samples depend
// on what has been painted so far and are made afresh every time.

#include "render/frame_renderer.hpp"
#include "scene/scene.hpp"

#include <compare>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zl::render {

namespace assets {
struct AssetImage;  // render/assets.hpp
}  // namespace assets

// Asset pictures by name and node size; names compare bytewise.
struct AssetCacheKey {
  std::string asset;
  uint32_t width = 0;
  uint32_t height = 0;
  auto operator<=>(const AssetCacheKey&) const = default;
};
using AssetCache = std::map<AssetCacheKey, std::shared_ptr<const assets::AssetImage>>;

// Coverage 0..255 of a shadow, width x height bytes row by row.
struct ShadowMask {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> coverage;
};

// Shadow masks by node size, corner radius and blur (already limited to 128).
struct ShadowCacheKey {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t radius = 0;
  uint32_t blur = 0;
  auto operator<=>(const ShadowCacheKey&) const = default;
};
using ShadowCache = std::map<ShadowCacheKey, std::shared_ptr<const ShadowMask>>;

// The frame behind a backdrop: a region in frame pixels and its (blurred)
// R, G, B bytes, region.width x region.height x 3, row by row.
struct BackdropSample {
  scene::IntRect region;
  std::vector<uint8_t> rgb;
};

// Budgets: a cache over them is emptied whole before the next insertion.
inline constexpr size_t k_asset_cache_entries = 256;
inline constexpr uint64_t k_asset_cache_bytes = 8'388'608;
inline constexpr uint64_t k_shadow_cache_bytes = 8'388'608;
// Larger bounds get no shadow mask.
inline constexpr uint64_t k_shadow_max_pixels = 16'777'216;
inline constexpr uint32_t k_shadow_max_blur = 128;
inline constexpr uint32_t k_backdrop_max_blur = 48;

// The picture of an `asset_image` or `symbol` node with bounds width x height:
// from the cache, or found by name and (when small enough) area-resampled to
// the node size, then cached. Null for an unknown name, which is not cached.
std::shared_ptr<const assets::AssetImage>
node_asset_image(AssetCache& cache, std::string_view asset, uint32_t width, uint32_t height);

// The blurred mask of a `shadow` node with bounds width x height; null when
// the bounds hold more than k_shadow_max_pixels pixels.
std::shared_ptr<const ShadowMask> node_shadow_mask(ShadowCache& cache, uint32_t width,
                                                   uint32_t height, uint32_t radius, uint32_t blur);

// Builds a shadow mask without caching (blur limited to 128 here as well).
ShadowMask build_shadow_mask(uint32_t width, uint32_t height, uint32_t radius, uint32_t blur);

// The frame pixels behind a `backdrop` node as they are now, within the
// node's bounds plus the reach of its blur, clipped to the frame, and blurred.
// None unless the transform is the identity and the region is not empty.
std::optional<BackdropSample> node_backdrop_sample(const RgbaFrame& frame,
                                                   const scene::SceneNode& node,
                                                   const scene::Backdrop& backdrop);

// How one destination pixel along one axis is made of source pixels: the
// first source pixel and the weights (1/256 pixel) of consecutive ones.
struct ResampleWeights {
  uint32_t first = 0;
  std::vector<uint32_t> weights;
};

// The weight lists of destination pixels begin..end-1 (end limited to
// `destination`) when `source` pixels are averaged down or up to
// `destination` pixels by area.
std::vector<ResampleWeights> resample_weights(uint32_t source, uint32_t destination, uint32_t begin,
                                              uint32_t end);

// An RGBA picture of src_width x src_height area-resampled to width x height:
// colour averaged by alpha weight, alpha by area.
std::vector<uint8_t> resample_rgba(const uint8_t* rgba, uint32_t src_width, uint32_t src_height,
                                   uint32_t width, uint32_t height);

// One pass of the box filter of `radius` over a width x height buffer of
// 3-byte pixels, along rows (horizontal) or columns; the edge pixel repeats
// beyond the ends. `source` and `destination` hold width x height x 3 bytes
// and must not overlap.
void box_blur_rgb(const uint8_t* source, uint8_t* destination, uint32_t width, uint32_t height,
                  uint32_t radius, bool horizontal);

}  // namespace zl::render
