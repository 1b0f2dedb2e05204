#pragma once
// Last stage of a desktop scene: which window each node belongs to, the text
// buffers, where the keyboard goes and where its caret stands, the state of
// interactive nodes, the window list, and the seal.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "environment/core/session.hpp"
#include "scene/scene.hpp"

namespace zl::environment::desktop {

// Finishes a composed desktop scene: stores `windows`, `buffers`, the focus
// and keyboard records, and seals it. `mobile`: the family code is 3 or more.
// Never fails.
scene::Scene finish_scene(scene::Scene scene, const MachineSession& machine_session,
                          std::vector<scene::SceneWindow> windows, bool mobile);

// Each node after one whose interaction names a window belongs to that
// window, up to the next node with an interaction; nodes on a layer above
// every window node belong to none. Without any window node nothing changes.
void attribute_windows(std::vector<scene::SceneNode>& nodes);

// The focus and keyboard records for a scene whose nodes are attributed.
scene::SceneFocus resolve_focus(const scene::Scene& scene, const MachineSession& machine_session,
                                const std::vector<scene::SceneWindow>& windows, bool mobile);

// The window of an interaction id "window:<n>[:…]": a decimal unsigned 64-bit
// number, optional leading "+", no sign otherwise, no overflow.
std::optional<uint64_t> window_of_interaction(std::string_view interaction);

// Computes the fingerprints: each node's revision, then the scene's revision
// over its size, look, windows, focus, buffers, node revisions and scroll
// panes; the digest repeats the revision. Every fingerprint is odd. Nothing
// else changes.
void seal_scene(scene::Scene& scene);

}  // namespace zl::environment::desktop
