#pragma once
// The kernel state as one JSON value for people and tools to read.

#include "common/json_fwd.hpp"
#include "kernel/kernel.hpp"

namespace zl::kernel {

// {engine, definition, state: {clock, determinism, computers, network,
// services, scheduler, responses, events}} with the whole network and the
// whole journal, oldest record first. Cannot fail.
Json inspect(const Kernel& kernel);

}  // namespace zl::kernel
