#include "services/git/git.hpp"

#include <memory>

namespace zl::services::git {

Result<void> register_service(protocol::ServiceRegistry& registry) {
  return ::zl::registry::register_service(registry, std::make_shared<const GitService>());
}

}  // namespace zl::services::git
