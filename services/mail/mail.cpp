#include "services/mail/mail.hpp"

#include <memory>

namespace zl::services::mail {

Result<void> register_service(protocol::ServiceRegistry& registry) {
  return ::zl::registry::register_service(registry, std::make_shared<const MailService>());
}

}  // namespace zl::services::mail
