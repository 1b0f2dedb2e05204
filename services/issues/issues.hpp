#pragma once
// The issue tracker service. For now it keeps the definition's initial state as
// given and serves no route.

#include <string_view>

#include "common/error.hpp"
#include "protocol/service.hpp"

namespace zl::services::issues {

inline constexpr std::string_view k_kind = "issues";

// The service object; it holds no data, so one serves every instance.
class IssuesService final : public protocol::BareService {
 public:
  std::string_view kind() const override { return k_kind; }
};

// Files the issues service object under its kind.
Result<void> register_service(protocol::ServiceRegistry& registry);

}  // namespace zl::services::issues
