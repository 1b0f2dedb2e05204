#pragma once
// The scene of the machine an actor session focuses, for a viewport: the one
// place that decides what a machine's screen shows. A page-only scene without
// a desktop family, else a desktop scene built in stages (views, window list,
// composition, finishing). Reads only; equal state gives equal scenes.

#include <cstdint>
#include <string_view>

#include "common/error.hpp"
#include "environment/core/fwd.hpp"
#include "scene/scene.hpp"

namespace zl::environment::desktop {

// Refuses, in this order: an empty or oversized viewport ("invalid",
// "invalid viewport"), an unknown session, a session without a visual
// observation channel, a focused machine the session does not hold.
Result<scene::Scene> machine_scene(const EnvironmentWorld& world, std::string_view session,
                                   uint32_t width, uint32_t height);

}  // namespace zl::environment::desktop
