#include "services/drive/drive.hpp"

#include <memory>

namespace zl::services::drive {

Result<void> register_service(protocol::ServiceRegistry& registry) {
  return ::zl::registry::register_service(registry, std::make_shared<const DriveService>());
}

}  // namespace zl::services::drive
