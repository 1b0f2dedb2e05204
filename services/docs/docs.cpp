#include "services/docs/docs.hpp"

#include <memory>

namespace zl::services::docs {

Result<void> register_service(protocol::ServiceRegistry& registry) {
  return ::zl::registry::register_service(registry, std::make_shared<const DocsService>());
}

}  // namespace zl::services::docs
