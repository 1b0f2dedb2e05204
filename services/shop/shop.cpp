#include "services/shop/shop.hpp"

#include <memory>

namespace zl::services::shop {

Result<void> register_service(protocol::ServiceRegistry& registry) {
  return ::zl::registry::register_service(registry, std::make_shared<const ShopService>());
}

}  // namespace zl::services::shop
