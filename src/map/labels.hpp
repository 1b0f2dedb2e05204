#pragma once
// Measuring labels and placing the place-name labels so that they avoid the
// street labels and each other.

#include <cstdint>
#include <string_view>
#include <vector>

#include "map/map_layout.hpp"

namespace zl::map {

// The horizontal extent of a label's text in pixels (64-bit, saturating for
// absurdly long texts).
struct LabelMeasure {
  int64_t advance = 0;  // per character: 6 for secondary labels, 7 otherwise
  int64_t width = 0;    // max(n * advance - 1, 0)
  int64_t left = 0;     // x - floor(width / 2) when centred, x otherwise
};
LabelMeasure measure_label(const MapLabel& label);

// The space a label keeps free: its text with a margin, 11 pixels high.
struct LabelBox {
  int64_t left = 0;
  int64_t top = 0;
  int64_t right = 0;
  int64_t bottom = 0;
  bool overlaps(const LabelBox& other) const {
    return other.right > left && other.left < right && other.bottom > top && other.top < bottom;
  }
};
LabelBox label_box(const MapLabel& label);

// Labels for the named markers, below or above each, avoiding the boxes of
// the street labels and of the labels already placed.
std::vector<MapLabel> place_labels(const std::vector<MapMarker>& markers,
                                   const std::vector<MapLabel>& street_labels);

}  // namespace zl::map
