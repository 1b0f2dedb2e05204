#pragma once
// The route line and the place markers.

#include <cstdint>

#include "map/map_layout.hpp"
#include "map/map_view.hpp"
#include "map/projection.hpp"

namespace zl::map {

// Drawn radius of a marker: 6, 9, 7, 7 for place, selected, route start, end.
int32_t marker_radius(MarkerKind kind);

// North-south along the start's longitude, then east-west along the
// destination's latitude, held inside the picture.
RouteItem route_item(const MapRoute& route, const Projection& projection);

// One marker per place in or just around the view (a twentieth of the span),
// then unnamed markers for route ends that no marker covers.
MarkersItem markers_item(const MapView& view, const Projection& projection);

}  // namespace zl::map
