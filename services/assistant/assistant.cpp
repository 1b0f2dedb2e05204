#include "services/assistant/assistant.hpp"

#include <memory>

namespace zl::services::assistant {

Result<void> register_service(protocol::ServiceRegistry& registry) {
  return ::zl::registry::register_service(registry, std::make_shared<const AssistantService>());
}

}  // namespace zl::services::assistant
