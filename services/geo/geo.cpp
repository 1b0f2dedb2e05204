#include "services/geo/geo.hpp"

#include <memory>

namespace zl::services::geo {

Result<void> register_service(protocol::ServiceRegistry& registry) {
  return ::zl::registry::register_service(registry, std::make_shared<const GeoService>());
}

}  // namespace zl::services::geo
