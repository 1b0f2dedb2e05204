#pragma once
// Sealing a finished scene: every node gets a fingerprint of its own content
// and the scene one of everything it holds. Equal content gives equal
// revisions in every run; a sealed revision is odd, so 0 means "not sealed".

#include <cstdint>

#include "scene/scene.hpp"

namespace zl::scene {

// Sets every node's revision to the fingerprint of its canonical text (an
// image's pixels enter as raw bytes, not as numbers), then the scene's: the size, background,
// typeface, windows, focus, buffers and the (id, revision) pair of each node
// in list order, with the scroll panes folded in on top when there are any.
// Sealing again gives the same values. Nothing else changes.
void seal(Scene& scene);

}  // namespace zl::scene
