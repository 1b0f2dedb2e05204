#pragma once
// The registry of every built-in web service of a world.

#include "common/error.hpp"
#include "protocol/service.hpp"

namespace zl::registry {

// Registers every built-in service, in a fixed order, into an empty registry;
// the first refused registration is returned and the registry is then to be
// discarded. Leaves the applications table empty.
Result<void> build(protocol::ServiceRegistry& registry);

}  // namespace zl::registry
