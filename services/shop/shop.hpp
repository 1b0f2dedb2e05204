#pragma once
// The shop service. For now it keeps the definition's initial state as given
// and serves no route.

#include <string_view>

#include "common/error.hpp"
#include "protocol/service.hpp"

namespace zl::services::shop {

inline constexpr std::string_view k_kind = "shop";

// The service object; it holds no data, so one serves every instance.
class ShopService final : public protocol::BareService {
 public:
  std::string_view kind() const override { return k_kind; }
};

// Files the shop service object under its kind.
Result<void> register_service(protocol::ServiceRegistry& registry);

}  // namespace zl::services::shop
