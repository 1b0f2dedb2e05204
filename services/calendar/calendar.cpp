#include "services/calendar/calendar.hpp"

#include <memory>

namespace zl::services::calendar {

Result<void> register_service(protocol::ServiceRegistry& registry) {
  return ::zl::registry::register_service(registry, std::make_shared<const CalendarService>());
}

}  // namespace zl::services::calendar
