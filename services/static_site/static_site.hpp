#pragma once
// The static site host: one site per service instance, with pages (stored
// page documents), records (JSON values under an id, read and written through
// /api/records) and assets (bytes or JSON with a content type), guarded by
// optional lists of readers and writers.

#include <cstdint>
#include <string>
#include <string_view>

#include "common/error.hpp"
#include "common/json_fwd.hpp"
#include "protocol/http.hpp"
#include "protocol/service.hpp"

namespace zl::services::static_site {

inline constexpr std::string_view k_kind = "static-site";

// The site's state from the definition's initial state: null counts as an
// empty object; pages, records and assets are ensured as objects; every page
// must read as a version 1 page and every asset must be well formed.
// Everything else is kept as given.
Result<Json> init(Json initial_state);

// Answers one request, changing nothing but `records` and only on a
// successful write.
Result<protocol::HttpResponse> handle(Json& state, const protocol::ServiceContext& context,
                                      const protocol::HttpRequest& request);

// The compact JSON text of the value as an "application/json" answer.
Result<protocol::HttpResponse> json_response(uint16_t status, const Json& value);
// {"error": message} as a JSON answer.
Result<protocol::HttpResponse> error_response(uint16_t status, std::string_view message);
// 204 with an empty plain-text body.
protocol::HttpResponse no_content_response();
// The compact JSON text of a value.
std::string value_text(const Json& value);

// The service object; it holds no data, so one serves every site.
class StaticSiteService final : public protocol::Service {
 public:
  std::string_view kind() const override { return k_kind; }
  Result<Json> init(Json initial_state, const protocol::ServiceContext& context) const override;
  Result<protocol::HttpResponse> handle(Json& state, const protocol::ServiceContext& context,
                                        const protocol::HttpRequest& request) const override;
};

// Files a static site service object under its kind.
Result<void> register_service(protocol::ServiceRegistry& registry);

}  // namespace zl::services::static_site
