#include "services/wiki/wiki.hpp"

#include <memory>

namespace zl::services::wiki {

Result<void> register_service(protocol::ServiceRegistry& registry) {
  return ::zl::registry::register_service(registry, std::make_shared<const WikiService>());
}

}  // namespace zl::services::wiki
