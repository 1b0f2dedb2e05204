#pragma once
// Third stage of a desktop scene: the snapshot of desktop state the family's
// shell draws from, the shell's composition of desktop, panels and window
// views, and the hand-over to the finishing stage.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "applications/app_catalog.hpp"
#include "applications/desktop.hpp"
#include "applications/desktop_scene.hpp"
#include "environment/core/context.hpp"
#include "environment/core/fwd.hpp"
#include "environment/core/session.hpp"
#include "scene/scene.hpp"

namespace zl::environment::desktop {

// At most this many characters of the current text entry reach the shell.
inline constexpr size_t k_typed_text_chars = 64;

// The text of the current text entry, its last 64 characters; "" when the
// keyboard feeds no text entry.
std::string typed_text(const MachineSession& machine_session, bool mobile);

// "desktop", "laptop" or "server" for the desktop families: the computer's
// own presentation when set (an unknown name counts as "desktop"), else the
// world's "device_presentations" entry, else "desktop".
std::string device_presentation(const EnvironmentWorld& world, std::string_view machine);

desktop_scene::DesktopContext desktop_context(MachineView view,
                                              const MachineSession& machine_session,
                                              applications::OsFamily family);

// Composes the desktop and finishes the scene. Never fails.
scene::Scene compose_desktop(MachineView view, const MachineSession& machine_session,
                             applications::OsFamily family, uint32_t width, uint32_t height,
                             const std::vector<desktop_scene::WindowView>& views,
                             std::vector<scene::SceneWindow> windows);

}  // namespace zl::environment::desktop
