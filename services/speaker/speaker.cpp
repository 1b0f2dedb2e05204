#include "services/speaker/speaker.hpp"

#include <memory>

namespace zl::services::speaker {

Result<void> register_service(protocol::ServiceRegistry& registry) {
  return ::zl::registry::register_service(registry, std::make_shared<const SpeakerService>());
}

}  // namespace zl::services::speaker
