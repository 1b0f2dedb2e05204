#pragma once
// Environment snapshots: capturing a whole world, putting a world back into a
// captured state, forking a second world from one, and the portable JSON text.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "common/cow.hpp"
#include "common/error.hpp"
#include "environment/core/world.hpp"
#include "kernel/checkpoint.hpp"

namespace zl::environment::inline core {

// Never changed once made; shares unchanged state with the world.
struct Snapshot {
  uint32_t version = 1;
  kernel::Snapshot kernel;
  SessionTable sessions;
  uint64_t next_session = 0;
  Cow<Journal> journal;
  std::map<std::string, uint32_t> app_modules;
  std::map<std::string, uint32_t> interface_modules;
  bool verify_steps = false;
};

// Cannot fail; copies no session, journal or kernel data.
Snapshot snapshot(const EnvironmentWorld& world);

// All or nothing: every check runs before anything changes.
Result<void> restore(EnvironmentWorld& world, const Snapshot& snapshot);

// A new world in the snapshot's state; `world` is only read.
Result<EnvironmentWorld> fork(const EnvironmentWorld& world, const Snapshot& snapshot);

// The compact JSON text of the world's snapshot. Refused while live host
// effects are outstanding.
Result<std::string> export_snapshot(const EnvironmentWorld& world);

// Reads a snapshot text, verifies its step journal and restores it.
Result<void> import_snapshot(EnvironmentWorld& world, std::string_view text);

}  // namespace zl::environment::inline core
