#pragma once
// Small helpers shared by the map test suites.

#include <string>
#include <vector>

#include "map/layout.hpp"

namespace zl::map::test {

template <class T>
const T* find_item(const MapLayout& layout) {
  for (const MapItem& item : layout.items)
    if (const T* found = std::get_if<T>(&item)) return found;
  return nullptr;
}

inline std::vector<uint32_t> kinds(const MapLayout& layout) {
  std::vector<uint32_t> out;
  for (const MapItem& item : layout.items) out.push_back(item_kind(item));
  return out;
}

inline MapPlace place(std::string id, std::string name, std::string street, int64_t lat,
                      int64_t lon) {
  return MapPlace{std::move(id), std::move(name), std::move(street), lat, lon};
}

// 640 x 320 pixels over latitudes 0..4000 and longitudes 0..6000: the finest
// detail level (ppu 120), with the coast far to the west of the picture.
inline MapView city_view() {
  MapView v;
  v.view = {0, 0, 4000, 6000};
  v.width = 640;
  v.height = 320;
  v.extent.min_lon = -100000;
  v.extent.max_lon = -90000;
  return v;
}

}  // namespace zl::map::test
