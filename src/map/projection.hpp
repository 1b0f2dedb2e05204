#pragma once
// World to pixel projection of a map view, and the detail level that the
// view's scale selects.
//
// Overflow rule: world coordinates and everything derived from them (spans,
// margins, the coast, loop positions) are held in 128-bit integers, so no
// sum, difference or product of 64-bit inputs can overflow; the results are
// exactly what 64-bit arithmetic gives whenever it does not overflow.
// Projected values are clamped to +-1048576 before they become 32-bit pixels.

#include <cstdint>
#include <optional>

#include "map/map_view.hpp"

namespace zl::map {

using Wide = __int128;

inline constexpr int32_t k_pixel_limit = 1048576;

// floor(a / b) for b > 0.
constexpr Wide floor_div(Wide a, Wide b) {
  const Wide q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

// A 32-bit pixel coordinate from a picture size or another value that may
// not fit: saturating.
int32_t to_pixel(Wide value);

class Projection {
 public:
  Projection(const MapBounds& view, uint32_t width, uint32_t height);

  Wide lat_span() const { return lat_span_; }
  Wide lon_span() const { return lon_span_; }
  uint32_t width() const { return width_; }
  uint32_t height() const { return height_; }

  // Before the clamp to +-1048576.
  Wide raw_x(Wide lon) const;
  Wide raw_y(Wide lat) const;
  int32_t x(Wide lon) const;
  int32_t y(Wide lat) const;

  // Pixels per 1500 units of latitude.
  uint64_t ppu() const;

 private:
  MapBounds view_;
  uint32_t width_;
  uint32_t height_;
  Wide lat_span_;
  Wide lon_span_;
};

// The block grid and grid-road width of a detail level.
struct Detail {
  int64_t block_height = 0;  // bl, in latitude units
  int64_t block_width = 0;   // bw, in longitude units
  uint32_t grid_road_width = 0;
};

// None at the coarsest level: no blocks, parks, grid roads or street labels.
std::optional<Detail> detail_for(uint64_t ppu);

}  // namespace zl::map
