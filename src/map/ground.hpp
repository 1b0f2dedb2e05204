#pragma once
// The invented ground under the places: water west of the coast, city blocks
// and parks on a grid, and unnamed grid roads.

#include <optional>

#include "map/coast.hpp"
#include "map/map_layout.hpp"
#include "map/map_view.hpp"
#include "map/projection.hpp"

namespace zl::map {

// The sea west of the coast as one clipped polygon; none when fewer than
// three vertices of it lie in the picture.
std::optional<WaterItem> water_item(const MapBounds& view, const Projection& projection,
                                    const Coast& coast);

struct BlockItems {
  BlocksItem blocks;
  ParksItem parks;
};

// Built-up blocks and parks on the land cells of the detail's grid.
BlockItems block_items(const MapBounds& view, const Projection& projection, const Coast& coast,
                       const Detail& detail);

// East-west roads on every grid row from the coast to the right edge, then
// north-south roads on every grid column over the land stretches.
GridRoadsItem grid_roads_item(const MapBounds& view, const Projection& projection,
                              const Coast& coast, const Detail& detail);

}  // namespace zl::map
