#include "map/layout.hpp"

#include "map/coast.hpp"
#include "map/ground.hpp"
#include "map/labels.hpp"
#include "map/projection.hpp"
#include "map/route_markers.hpp"
#include "map/streets.hpp"

namespace zl::map {

MapLayout layout(const MapView& view) {
  MapLayout out;
  out.width = view.width;
  out.height = view.height;
  const Projection projection(view.view, view.width, view.height);
  const Coast coast(view.extent);
  const std::optional<Detail> detail = detail_for(projection.ppu());

  if (auto water = water_item(view.view, projection, coast))
    out.items.emplace_back(std::move(*water));
  if (detail) {
    BlockItems blocks = block_items(view.view, projection, coast, *detail);
    out.items.emplace_back(std::move(blocks.blocks));
    out.items.emplace_back(std::move(blocks.parks));
    out.items.emplace_back(grid_roads_item(view.view, projection, coast, *detail));
  }
  StreetItems streets = street_items(view, projection, coast, detail.has_value());
  out.items.emplace_back(std::move(streets.streets));
  if (view.route) out.items.emplace_back(route_item(*view.route, projection));
  MarkersItem markers = markers_item(view, projection);
  std::vector<MapLabel> labels = std::move(streets.labels);
  std::vector<MapLabel> places = place_labels(markers.markers, labels);
  out.items.emplace_back(std::move(markers));
  labels.insert(labels.end(), std::make_move_iterator(places.begin()),
                std::make_move_iterator(places.end()));
  out.items.emplace_back(LabelsItem{std::move(labels)});
  return out;
}

}  // namespace zl::map
