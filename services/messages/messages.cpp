#include "services/messages/messages.hpp"

#include <memory>

namespace zl::services::messages {

Result<void> register_service(protocol::ServiceRegistry& registry) {
  return ::zl::registry::register_service(registry, std::make_shared<const MessagesService>());
}

}  // namespace zl::services::messages
