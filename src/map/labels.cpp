#include "map/labels.hpp"

#include <algorithm>

#include "common/arith.hpp"
#include "map/route_markers.hpp"
#include "map/text.hpp"

namespace zl::map {

namespace {

// Fewer markers than this leave room for every named place.
constexpr size_t k_crowded = 13;

int rank(MarkerKind kind) {
  switch (kind) {
    case MarkerKind::selected:
    case MarkerKind::route_end:
      return 0;
    case MarkerKind::route_start:
      return 1;
    case MarkerKind::place:
      return 2;
  }
  return 2;
}

}  // namespace

LabelMeasure measure_label(const MapLabel& label) {
  LabelMeasure m;
  m.advance = label.secondary ? 6 : 7;
  const auto n = saturate_to<int64_t>(scalar_count(label.text));
  m.width = std::max<int64_t>(saturating_mul(n, m.advance) - 1, 0);
  m.left = label.centered ? int64_t{label.x} - m.width / 2 : label.x;
  return m;
}

LabelBox label_box(const MapLabel& label) {
  const LabelMeasure m = measure_label(label);
  return {m.left - 3, int64_t{label.y} - 2, saturating_add<int64_t>(m.left + 3, m.width),
          int64_t{label.y} + 9};
}

std::vector<MapLabel> place_labels(const std::vector<MapMarker>& markers,
                                   const std::vector<MapLabel>& street_labels) {
  std::vector<LabelBox> occupied;
  occupied.reserve(street_labels.size() + markers.size());
  for (const MapLabel& label : street_labels) occupied.push_back(label_box(label));

  std::vector<const MapMarker*> candidates;
  const bool crowded = markers.size() >= k_crowded;
  for (const MapMarker& m : markers) {
    if (m.name.empty()) continue;
    if (crowded && m.kind == MarkerKind::place) continue;
    candidates.push_back(&m);
  }
  std::ranges::stable_sort(candidates, {}, [](const MapMarker* m) { return rank(m->kind); });

  auto free = [&](const LabelBox& box) {
    return std::ranges::none_of(occupied, [&](const LabelBox& b) { return box.overlaps(b); });
  };
  std::vector<MapLabel> out;
  for (const MapMarker* m : candidates) {
    const int32_t r = marker_radius(m->kind);
    MapLabel below{m->name, m->x, m->y + r + 4, true, false};
    MapLabel above{m->name, m->x, m->y - r - 11, true, false};
    const LabelBox below_box = label_box(below);
    if (free(below_box)) {
      occupied.push_back(below_box);
      out.push_back(std::move(below));
      continue;
    }
    const LabelBox above_box = label_box(above);
    if (free(above_box)) {
      occupied.push_back(above_box);
      out.push_back(std::move(above));
      continue;
    }
    if (m->kind == MarkerKind::place) continue;
    occupied.push_back(below_box);
    out.push_back(std::move(below));
  }
  return out;
}

}  // namespace zl::map
