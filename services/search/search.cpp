#include "services/search/search.hpp"

#include <memory>

namespace zl::services::search {

Result<void> register_service(protocol::ServiceRegistry& registry) {
  return ::zl::registry::register_service(registry, std::make_shared<const SearchService>());
}

}  // namespace zl::services::search
