#pragma once
// The community chat service. For now it keeps the definition's initial state
// as given and serves no route. Each successful change it answers is announced
// as a "clubroom.mutated" event.

#include <string_view>

#include "common/error.hpp"
#include "protocol/service.hpp"
#include "services/common/announcing_service.hpp"

namespace zl::services::clubroom {

inline constexpr std::string_view k_kind = "clubroom";

// The service object; it holds no data, so one serves every instance.
class ClubroomService final : public common::AnnouncingBareService {
 public:
  std::string_view kind() const override { return k_kind; }
};

// Files the clubroom service object under its kind.
Result<void> register_service(protocol::ServiceRegistry& registry);

}  // namespace zl::services::clubroom
