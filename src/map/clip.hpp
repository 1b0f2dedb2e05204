#pragma once
// Clipping of a closed polygon to the picture rectangle 0..W x 0..H.

#include <cstdint>

#include "map/map_layout.hpp"

namespace zl::map {

// Sutherland-Hodgman against x >= 0, x <= W, y >= 0, y <= H in that order (a
// point on the boundary is inside), then repeated vertices dropped. Every
// result vertex lies within the range of the input's coordinates, so it fits
// 32 bits again.
Polygon clip_polygon(const Polygon& polygon, uint32_t width, uint32_t height);

}  // namespace zl::map
