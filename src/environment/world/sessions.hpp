#pragma once
// Making an environment world around a built kernel and opening actor
// sessions on it.

#include <string>

#include "common/error.hpp"
#include "environment/core/world.hpp"

namespace zl::environment::inline world {

// A fresh world around a built kernel: no sessions, an empty journal, the
// counter at 0, empty module tables and registry, no graphics host; nested
// actions run through the action interpreter.
EnvironmentWorld wrap_kernel(kernel::Kernel kernel);

// Checks the configuration, adds the session and prepares each machine's
// desktop (its family, its standard home folders).
Result<std::string> open_session(EnvironmentWorld& world, const EnvironmentConfig& config);

}  // namespace zl::environment::inline world
