#pragma once
// Point queries on a scene: which interactive node a pointer lands on, which
// scroll panes lie under it, and the order nodes are painted in. Pure
// functions; the scene is rebuilt per request, so no index is kept.

#include <cstdint>
#include <optional>
#include <vector>

#include "scene/scene.hpp"

namespace zl::scene {

// Whether the screen pixel (px, py) hits the node: inside its clip, its
// rounded clip, and its bounds under the inverse transform (and the rounded
// corners of a rounded box).
bool node_contains(const SceneNode& node, int32_t px, int32_t py);

// The topmost node with an interaction id that is not disabled and contains
// the point: highest z, the later node on ties. Nodes without an interaction
// id are transparent to the pointer.
const SceneNode* node_at_point(const Scene& scene, int32_t x, int32_t y);

// The scroll panes containing the point (only those of `window` when one is
// given), innermost (smallest area) first; equal areas put the later pane
// first. The first entry is the pane a wheel action scrolls.
std::vector<const ScrollArea*> scroll_panes_at(const Scene& scene, std::optional<uint64_t> window,
                                               int32_t x, int32_t y);

// Every node in drawing order: stably by z ascending.
std::vector<const SceneNode*> paint_order(const Scene& scene);

}  // namespace zl::scene
