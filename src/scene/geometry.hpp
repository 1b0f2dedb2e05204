#pragma once
// Where a node lands on the screen. Exact integer arithmetic only.

#include "scene/scene.hpp"

namespace zl::scene {

// Bounding box of `rect` under `transform`: the four corners mapped (the far
// edges held to the largest signed 32-bit value first), each coordinate
// clamped to the signed 32-bit range.
IntRect transform_bounds(const Transform& transform, const IntRect& rect);

// The node's transformed bounds, intersected with its clip when it has one;
// all zero when they do not overlap. The rounded clip is not considered.
IntRect clip_rect(const SceneNode& node);

}  // namespace zl::scene
