#include "services/registry/registry.hpp"

namespace zl::registry {

Result<void> build(protocol::ServiceRegistry& registry) {
  // Each built-in service adds itself here, in registration order, through
  // its own register function (which calls register_service), e.g.
  //   ZL_TRY(services::mail::register_service(registry));
  (void)registry;
  return {};
}

}  // namespace zl::registry
