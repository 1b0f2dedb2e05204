#pragma once
// The input of the map layout: what part of the world to draw, at what
// picture size, with which places, route and selection. World coordinates are
// signed millionths of a degree (latitude north positive, longitude east
// positive).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zl::map {

struct MapBounds {
  int64_t min_lat = 0;
  int64_t min_lon = 0;
  int64_t max_lat = 0;
  int64_t max_lon = 0;
  bool operator==(const MapBounds&) const = default;
};

struct MapRoute {
  int64_t from_lat = 0;
  int64_t from_lon = 0;
  int64_t to_lat = 0;
  int64_t to_lon = 0;
  bool operator==(const MapRoute&) const = default;
};

struct MapPlace {
  std::string id;      // compared with MapView::selected
  std::string name;    // the marker's label; may be empty
  std::string street;  // the place's street, as the caller derives it
  int64_t lat = 0;
  int64_t lon = 0;
  bool operator==(const MapPlace&) const = default;
};

struct MapView {
  std::optional<MapRoute> route;
  std::vector<MapPlace> places;  // in the caller's order
  MapBounds view;                // the area to draw
  uint32_t width = 0;            // picture size in pixels
  uint32_t height = 0;
  std::optional<std::string> selected;  // id of the selected place
  MapBounds extent;                     // all places the caller knows; only its longitudes are used
  bool operator==(const MapView&) const = default;
};

}  // namespace zl::map
