#pragma once
// Putting a world back to its baseline while the agents' sessions stay open,
// and bringing the sessions into line with the computers the kernel holds.

#include <cstdint>

#include "common/error.hpp"
#include "environment/core/world.hpp"

namespace zl::environment::inline world {

// Brings every session into line with the kernel's computers after some were
// removed: vanished machines leave the grants and per-machine states, a
// session left without machines is dropped, and a focus without state moves
// to the first granted machine. Cannot fail; a table that needs no change
// stays shared with the snapshots holding it.
void remove_computer(EnvironmentWorld& world);

// Rebuilds the kernel from its baseline with `seed`, prunes the sessions to
// the rebuilt computers, gives each surviving session fresh per-machine state
// focused on its first machine, prepares its machines again as at opening and
// starts an empty step journal. `next_session` is kept. A failing rebuild
// changes nothing; a failure while preparing machines is returned with what
// was done before it left in place.
Result<void> reset(EnvironmentWorld& world, uint64_t seed);

}  // namespace zl::environment::inline world
