#pragma once
// The fingerprint of a whole world: SHA-256 over the compact JSON text
// [kernel digest, session table, next session number].

#include <string>

#include "common/error.hpp"
#include "environment/core/world.hpp"

namespace zl::environment::inline core {

// 64 lower-case hexadecimal digits. The step journal, the module tables and
// `verify_steps` are not covered. Remembered until the world changes.
Result<std::string> state_hash(const EnvironmentWorld& world);

}  // namespace zl::environment::inline core
