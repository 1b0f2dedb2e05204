#include "services/media/media.hpp"

#include <memory>

namespace zl::services::media {

Result<void> register_service(protocol::ServiceRegistry& registry) {
  return ::zl::registry::register_service(registry, std::make_shared<const MediaService>());
}

}  // namespace zl::services::media
