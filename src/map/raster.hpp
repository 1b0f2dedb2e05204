#pragma once
// Turning a map layout into an opaque RGBA picture: plain pixel replacement,
// no blending or anti-aliasing; only a label's background lightens what lies
// under it.

#include <cstdint>
#include <vector>

#include "common/error.hpp"
#include "map/map_layout.hpp"
#include "map/map_view.hpp"

namespace zl::map {

struct MapImage {
  std::vector<uint8_t> rgba;  // width * height * 4 bytes: rows from the top, RGBA
  uint32_t width = 0;
  uint32_t height = 0;
  bool operator==(const MapImage&) const = default;
};

struct Rgb {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
};

// Pictures of 2^30 pixels or more are refused ("invalid"): their byte count
// would not fit 32 bits.
inline constexpr uint64_t k_max_pixels = uint64_t{1} << 30;

// The layout drawn item by item on the background colour. A zero width or
// height is taken as 1.
Result<MapImage> rasterize(const MapLayout& layout);

// layout() then rasterize().
Result<MapImage> render_map_image(const MapView& view);

// The two drawing primitives leave a picture whose byte count does not match
// its size untouched.

// Even-odd fill of the polygon, sampled at pixel centres. Changes only the
// red, green and blue bytes of the pixels it paints.
void fill_polygon(MapImage& picture, const Polygon& points, Rgb colour);

// Round-capped segments of the given width between consecutive points.
// Changes only the red, green and blue bytes of the pixels it paints.
void draw_polyline(MapImage& picture, const Polyline& points, uint32_t width, Rgb colour);

}  // namespace zl::map
