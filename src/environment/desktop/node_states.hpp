#pragma once
// The on/open/chosen/focused state of interactive scene nodes, read from the
// desktop and the keyboard focus rather than from how the node was drawn.

#include <optional>
#include <string>
#include <vector>

#include "applications/desktop.hpp"
#include "scene/scene.hpp"

namespace zl::environment::desktop {

// Sets the `state` of every node that has an interaction (none when no rule
// gives it one); nodes without an interaction keep theirs. Node `window`s
// must already be attributed.
void apply_node_states(std::vector<scene::SceneNode>& nodes,
                       const std::optional<std::string>& focus_interaction,
                       const std::vector<scene::SceneWindow>& windows,
                       const applications::DesktopState& desktop);

}  // namespace zl::environment::desktop
