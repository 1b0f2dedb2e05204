#include "services/common/announcing_service.hpp"

#include <utility>

#include "services/common/request_readers.hpp"

namespace zl::services::common {

Result<protocol::ServiceReply> AnnouncingBareService::handle_with_effects(
    Json& state, const protocol::ServiceContext& context,
    const protocol::HttpRequest& request) const {
  protocol::HttpResponse response = ZL_TRY(handle(state, context, request));
  return protocol::announce_mutation(kind(), context, request, request_path(request),
                                     std::move(response));
}

}  // namespace zl::services::common
