#include "services/workroom/workroom.hpp"

#include <memory>

namespace zl::services::workroom {

Result<void> register_service(protocol::ServiceRegistry& registry) {
  return ::zl::registry::register_service(registry, std::make_shared<const WorkroomService>());
}

}  // namespace zl::services::workroom
