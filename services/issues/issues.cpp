#include "services/issues/issues.hpp"

#include <memory>

namespace zl::services::issues {

Result<void> register_service(protocol::ServiceRegistry& registry) {
  return ::zl::registry::register_service(registry, std::make_shared<const IssuesService>());
}

}  // namespace zl::services::issues
