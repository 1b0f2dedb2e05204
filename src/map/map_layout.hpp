#pragma once
// The output of the map layout: drawing items in pixel coordinates (x to the
// right, y downward), in drawing order.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace zl::map {

struct MapPoint {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const MapPoint&) const = default;
};

using Polygon = std::vector<MapPoint>;
using Polyline = std::vector<MapPoint>;

struct MapStreet {
  std::string name;
  Polyline points;
  bool operator==(const MapStreet&) const = default;
};

enum class MarkerKind : uint8_t { place = 0, selected = 1, route_start = 2, route_end = 3 };

struct MapMarker {
  std::string id;
  std::string name;
  int32_t x = 0;
  int32_t y = 0;
  MarkerKind kind = MarkerKind::place;
  bool operator==(const MapMarker&) const = default;
};

struct MapLabel {
  std::string text;
  int32_t x = 0;
  int32_t y = 0;
  bool centered = false;   // x is the middle of the text rather than its left edge
  bool secondary = false;  // the small, grey, single-pass style of street names
  bool operator==(const MapLabel&) const = default;
};

// One variant per item kind; the variant index is the kind number.
struct WaterItem {
  std::vector<Polygon> polygons;
  bool operator==(const WaterItem&) const = default;
};
struct BlocksItem {
  std::vector<Polygon> polygons;
  bool operator==(const BlocksItem&) const = default;
};
struct ParksItem {
  std::vector<Polygon> polygons;
  bool operator==(const ParksItem&) const = default;
};
struct GridRoadsItem {
  uint32_t width = 0;
  std::vector<Polyline> polylines;
  bool operator==(const GridRoadsItem&) const = default;
};
struct StreetsItem {
  uint32_t width = 0;
  std::vector<MapStreet> streets;
  bool operator==(const StreetsItem&) const = default;
};
struct RouteItem {
  Polyline polyline;
  bool operator==(const RouteItem&) const = default;
};
struct MarkersItem {
  std::vector<MapMarker> markers;
  bool operator==(const MarkersItem&) const = default;
};
struct LabelsItem {
  std::vector<MapLabel> labels;
  bool operator==(const LabelsItem&) const = default;
};

using MapItem = std::variant<WaterItem, BlocksItem, ParksItem, GridRoadsItem, StreetsItem,
                             RouteItem, MarkersItem, LabelsItem>;

// The item's kind number, 0 (water) to 7 (labels).
inline uint32_t item_kind(const MapItem& item) { return static_cast<uint32_t>(item.index()); }

struct MapLayout {
  std::vector<MapItem> items;
  uint32_t width = 0;  // the view's picture size, unchanged
  uint32_t height = 0;
  bool operator==(const MapLayout&) const = default;
};

}  // namespace zl::map
