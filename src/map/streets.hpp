#pragma once
// One named street per distinct street text of the places, with its label.

#include <string_view>
#include <vector>

#include "map/coast.hpp"
#include "map/map_layout.hpp"
#include "map/map_view.hpp"
#include "map/projection.hpp"

namespace zl::map {

// Whether a street runs north-south (major) rather than east-west: decided by
// its last word when that is a known street suffix, otherwise by the parity
// of the text's bytes.
bool is_major_street(std::string_view text);

struct StreetItems {
  StreetsItem streets;
  std::vector<MapLabel> labels;  // empty when the view is too coarse for them
};

// with_labels: whether the detail level shows street names.
StreetItems street_items(const MapView& view, const Projection& projection, const Coast& coast,
                         bool with_labels);

}  // namespace zl::map
