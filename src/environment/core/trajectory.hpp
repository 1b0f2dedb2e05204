#pragma once
// The world's history as the kernel journalled it.

#include <vector>

#include "common/json_writer.hpp"
#include "environment/core/world.hpp"
#include "kernel/journal.hpp"

namespace zl::environment::inline core {

// A copy of every record of the kernel's event journal, in journal order.
std::vector<kernel::EventRecord> trajectory(const EnvironmentWorld& world);

// The same records as a JSON array, written straight from the journal: each
// record an object with its keys in the record's own order (sequence, tick,
// kind, machine, actor, data), not in byte order.
void write_trajectory(json::Writer& w, const EnvironmentWorld& world);

}  // namespace zl::environment::inline core
