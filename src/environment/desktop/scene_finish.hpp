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

// Seals the scene (scene::seal); the digest repeats the revision.
void seal_scene(scene::Scene& scene);

}  // namespace zl::environment::desktop
