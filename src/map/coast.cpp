#include "map/coast.hpp"

#include <algorithm>

namespace zl::map {

uint64_t coast_hash(int64_t k) {
  const auto bits = static_cast<uint64_t>(k);
  uint64_t h = 0xcbf29ce484222325ULL;
  for (int i = 0; i < 7; ++i) h = (h ^ ((bits >> (8 * i)) & 0xff)) * 0x100000001b3ULL;
  h = (h ^ (bits >> 56)) * 0x936a555d949af613ULL;
  h = (h ^ 7) * 0x100000001b3ULL;
  return h % 6600;
}

Coast::Coast(const MapBounds& extent) {
  const Wide span = std::max<Wide>(Wide{extent.max_lon} - extent.min_lon, 1);
  const Wide offset = std::max<Wide>(4400, floor_div(span, 6));
  base_ = Wide{extent.min_lon} - offset;
}

int64_t Coast::noise(Wide lat) const {
  const Wide k = floor_div(lat, 9000);
  const Wide t = lat - 9000 * k;
  // The step index as 64-bit two's complement (wrapping): only latitudes far
  // beyond any real one could leave that range.
  const auto n0 = static_cast<int64_t>(coast_hash(static_cast<int64_t>(k)));
  const auto n1 = static_cast<int64_t>(coast_hash(static_cast<int64_t>(k + 1)));
  // Both values are below 6600, so the signed difference times t fits easily.
  return n0 + static_cast<int64_t>((n1 - n0) * static_cast<int64_t>(t) / 9000);
}

Wide Coast::at(Wide lat) const { return base_ - noise(lat); }

}  // namespace zl::map
