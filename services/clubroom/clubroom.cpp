#include "services/clubroom/clubroom.hpp"

#include <memory>

namespace zl::services::clubroom {

Result<void> register_service(protocol::ServiceRegistry& registry) {
  return ::zl::registry::register_service(registry, std::make_shared<const ClubroomService>());
}

}  // namespace zl::services::clubroom
