#include "services/bank/bank.hpp"

#include <memory>

namespace zl::services::bank {

Result<void> register_service(protocol::ServiceRegistry& registry) {
  return ::zl::registry::register_service(registry, std::make_shared<const BankService>());
}

}  // namespace zl::services::bank
