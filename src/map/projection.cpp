#include "map/projection.hpp"

#include <algorithm>
#include <limits>

namespace zl::map {

int32_t to_pixel(Wide value) {
  constexpr Wide lo = std::numeric_limits<int32_t>::min();
  constexpr Wide hi = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(std::clamp(value, lo, hi));
}

namespace {

int32_t clamp_projected(Wide raw) {
  return static_cast<int32_t>(std::clamp<Wide>(raw, -k_pixel_limit, k_pixel_limit));
}

}  // namespace

Projection::Projection(const MapBounds& view, uint32_t width, uint32_t height)
    : view_(view),
      width_(width),
      height_(height),
      lat_span_(std::max<Wide>(Wide{view.max_lat} - view.min_lat, 1)),
      lon_span_(std::max<Wide>(Wide{view.max_lon} - view.min_lon, 1)) {}

// The operands stay far inside 128 bits: a world difference below 2^66 times
// a size below 2^32. Division truncates toward zero, as C++ does.
Wide Projection::raw_x(Wide lon) const { return (lon - view_.min_lon) * width_ / lon_span_; }

Wide Projection::raw_y(Wide lat) const {
  return Wide{height_} - (lat - view_.min_lat) * height_ / lat_span_;
}

int32_t Projection::x(Wide lon) const { return clamp_projected(raw_x(lon)); }
int32_t Projection::y(Wide lat) const { return clamp_projected(raw_y(lat)); }

uint64_t Projection::ppu() const { return static_cast<uint64_t>(Wide{height_} * 1500 / lat_span_); }

std::optional<Detail> detail_for(uint64_t ppu) {
  if (ppu >= 96) return Detail{500, 733, 5};
  if (ppu >= 14) return Detail{1500, 2200, 3};
  if (ppu >= 5) return Detail{4500, 6600, 3};
  if (ppu >= 2) return Detail{13500, 19800, 2};
  return std::nullopt;
}

}  // namespace zl::map
