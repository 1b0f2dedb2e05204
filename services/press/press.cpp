#include "services/press/press.hpp"

#include <memory>

namespace zl::services::press {

Result<void> register_service(protocol::ServiceRegistry& registry) {
  return ::zl::registry::register_service(registry, std::make_shared<const PressService>());
}

}  // namespace zl::services::press
