#include "services/social/social.hpp"

#include <memory>

namespace zl::services::social {

Result<void> register_service(protocol::ServiceRegistry& registry) {
  return ::zl::registry::register_service(registry, std::make_shared<const SocialService>());
}

}  // namespace zl::services::social
