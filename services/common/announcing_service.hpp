#pragma once
// A service kind whose own routes are still to come but whose successful
// changes are already announced as "<kind>.mutated" events.

#include "common/error.hpp"
#include "common/json_fwd.hpp"
#include "protocol/http.hpp"
#include "protocol/service.hpp"

namespace zl::services::common {

class AnnouncingBareService : public protocol::BareService {
 public:
  // The bare answer, plus the mutation event of a successful change.
  Result<protocol::ServiceReply> handle_with_effects(
      Json& state, const protocol::ServiceContext& context,
      const protocol::HttpRequest& request) const override;
};

}  // namespace zl::services::common
