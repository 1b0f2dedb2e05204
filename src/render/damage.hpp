#pragma once
// Which pixels a repaint rewrites: damage rectangles clipped to the frame,
// deduplicated and merged, and grown around backdrops so that a backdrop's
// blur never reads a pixel that is still to be repainted.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "scene/scene.hpp"

namespace zl::render {

// Each rectangle clipped to `frame` (empty ones dropped); with two or more
// left, sorted by y, x, height, width with exact repeats removed; then any
// two whose bounding box is no larger than their areas together merged into
// it (touching or overlapping rectangles that line up, one inside another).
std::vector<scene::IntRect> normalize_damage(std::span<const scene::IntRect> damage,
                                             const scene::IntRect& frame);

// The pixels a visible backdrop node's blur reads: its untransformed bounds
// cut to the frame, widened by three times its blur (at most 48) on every
// side and cut to the frame again. None for an invisible or non-backdrop
// node or an empty result.
std::optional<scene::IntRect> backdrop_sampling_region(const scene::SceneNode& node,
                                                       uint32_t frame_width, uint32_t frame_height);

// Grows `damage` (normalised against the frame) until every sampling region
// of a backdrop in `paint_list` that touches a damage rectangle lies inside a
// single one of them.
void expand_damage_for_backdrops(std::vector<scene::IntRect>& damage,
                                 std::span<const scene::SceneNode* const> paint_list,
                                 uint32_t frame_width, uint32_t frame_height);

}  // namespace zl::render
