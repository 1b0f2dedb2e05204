#include "map/route_markers.hpp"

#include <algorithm>

namespace zl::map {

int32_t marker_radius(MarkerKind kind) {
  switch (kind) {
    case MarkerKind::place:
      return 6;
    case MarkerKind::selected:
      return 9;
    case MarkerKind::route_start:
    case MarkerKind::route_end:
      return 7;
  }
  return 6;
}

RouteItem route_item(const MapRoute& route, const Projection& projection) {
  const Wide width = projection.width(), height = projection.height();
  auto X = [&](int64_t lon) -> int32_t {
    if (projection.raw_x(lon) < 0) return 0;
    const int32_t x = projection.x(lon);
    return x >= width ? to_pixel(width) : x;
  };
  auto Y = [&](int64_t lat) -> int32_t {
    if (projection.raw_y(lat) < 0) return 0;
    const int32_t y = projection.y(lat);
    return y >= height ? to_pixel(height) : y;
  };
  RouteItem item;
  item.polyline = {{X(route.from_lon), Y(route.from_lat)},
                   {X(route.from_lon), Y(route.to_lat)},
                   {X(route.to_lon), Y(route.to_lat)}};
  return item;
}

MarkersItem markers_item(const MapView& view, const Projection& projection) {
  MarkersItem item;
  const Wide mlat = projection.lat_span() / 20, mlon = projection.lon_span() / 20;
  const MapBounds& b = view.view;
  for (const MapPlace& place : view.places) {
    if (place.lat < b.min_lat - mlat || place.lat > b.max_lat + mlat) continue;
    if (place.lon < b.min_lon - mlon || place.lon > b.max_lon + mlon) continue;
    MarkerKind kind = MarkerKind::place;
    if (view.selected && *view.selected == place.id) {
      kind = MarkerKind::selected;
    } else if (view.route) {
      const MapRoute& r = *view.route;
      if (place.lat == r.from_lat && place.lon == r.from_lon)
        kind = MarkerKind::route_start;
      else if (place.lat == r.to_lat && place.lon == r.to_lon)
        kind = MarkerKind::route_end;
    }
    item.markers.push_back(
        {place.id, place.name, projection.x(place.lon), projection.y(place.lat), kind});
  }
  if (view.route) {
    auto ensure = [&](int64_t lat, int64_t lon, MarkerKind kind) {
      const int32_t x = projection.x(lon), y = projection.y(lat);
      const bool covered = std::ranges::any_of(
          item.markers, [&](const MapMarker& m) { return m.x == x && m.y == y; });
      if (!covered) item.markers.push_back({"", "", x, y, kind});
    };
    ensure(view.route->from_lat, view.route->from_lon, MarkerKind::route_start);
    ensure(view.route->to_lat, view.route->to_lon, MarkerKind::route_end);
  }
  return item;
}

}  // namespace zl::map
