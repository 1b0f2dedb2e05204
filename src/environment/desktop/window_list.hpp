#pragma once
// Second stage of a desktop scene: the window list an agent reads, bottom
// first, with which windows lie over each one and the largest part of it
// that stays visible.

#include <cstdint>
#include <optional>
#include <vector>

#include "environment/desktop/work_area.hpp"
#include "scene/scene.hpp"

namespace zl::environment::desktop {

// One entry per view, in view order; minimized entries neither occlude nor
// get occluded.
std::vector<scene::SceneWindow> window_list(OsFamily family, const std::vector<WindowView>& views);

// Strict overlap on both axes, in 64-bit arithmetic; shared edges do not count.
bool rects_overlap(const scene::IntRect& a, const scene::IntRect& b);


}  // namespace zl::environment::desktop
