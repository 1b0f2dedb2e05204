#pragma once
// Building a world from its definition and a seed, resetting it to a seed,
// and adopting a captured snapshot.

#include <cstdint>

#include "common/error.hpp"
#include "kernel/checkpoint.hpp"
#include "kernel/kernel.hpp"

namespace zl::kernel {

// Builds the computers, the network, the service processes and listeners and
// the initialised service instances. Writes no journal record.
Result<Kernel> build_world(protocol::WorldDefinition definition, uint64_t seed,
                           protocol::ServiceRegistry registry);

// Reset: the build seed shares the baseline again; another seed builds a new
// world that also becomes the baseline. A failure changes nothing.
Result<void> rebuild(Kernel& kernel, uint64_t seed);

// Adopts the snapshot's definition and state. A failure changes nothing.
Result<void> restore(Kernel& kernel, const Snapshot& snapshot);

}  // namespace zl::kernel
