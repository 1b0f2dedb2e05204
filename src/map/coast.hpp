#pragma once
// The invented coast line: it runs north-south west of every known place,
// wobbling with a noise that depends only on latitude, so the same places
// always give the same shore.

#include <cstdint>

#include "map/map_view.hpp"
#include "map/projection.hpp"

namespace zl::map {

// The noise value of grid step k, 0..6599 (unsigned 64-bit, wrapping).
uint64_t coast_hash(int64_t k);

class Coast {
 public:
  explicit Coast(const MapBounds& extent);

  // 0..6599, interpolated between the values of the 9000-unit steps around lat.
  int64_t noise(Wide lat) const;
  // The longitude of the shore at lat; a point is on land east of it.
  Wide at(Wide lat) const;
  bool on_land(Wide lat, Wide lon) const { return lon > at(lat); }

 private:
  Wide base_;  // extent.min_lon - offset
};

}  // namespace zl::map
