#pragma once
// The fingerprint of a whole world: SHA-256 over the compact JSON text
// [kernel digest, session table, next session number].

#include <string>

#include "common/error.hpp"
#include "environment/environment.hpp"

namespace zl::environment {

// 64 lower-case hexadecimal digits. The step journal, the module tables and
// `verify_steps` are not covered. Reads only; nothing is cached.
Result<std::string> state_hash(const EnvironmentWorld& world);

}  // namespace zl::environment
