#pragma once
// The map layout: a view of the world becomes an ordered list of drawing
// items in pixels. The same view always gives the same layout.

#include "map/map_layout.hpp"
#include "map/map_view.hpp"

namespace zl::map {

// Items in drawing order: water (when the sea shows), then blocks, parks and
// grid roads (when the scale is fine enough), streets, the route (when there
// is one), markers and labels. Never fails.
MapLayout layout(const MapView& view);

}  // namespace zl::map
