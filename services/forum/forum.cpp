#include "services/forum/forum.hpp"

#include <memory>

namespace zl::services::forum {

Result<void> register_service(protocol::ServiceRegistry& registry) {
  return ::zl::registry::register_service(registry, std::make_shared<const ForumService>());
}

}  // namespace zl::services::forum
