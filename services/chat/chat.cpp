#include "services/chat/chat.hpp"

#include <memory>

namespace zl::services::chat {

Result<void> register_service(protocol::ServiceRegistry& registry) {
  return ::zl::registry::register_service(registry, std::make_shared<const ChatService>());
}

}  // namespace zl::services::chat
