#include "services/common/request_readers.hpp"

#include <utility>
#include <vector>

#include "common/json.hpp"
#include "common/json_reader.hpp"
#include "protocol/headers.hpp"
#include "protocol/serialization.hpp"
#include "protocol/web_url.hpp"

namespace zl::services::common {

using namespace zl::protocol;

namespace {
constexpr std::string_view k_form_type = "application/x-www-form-urlencoded";
}

std::string request_path(const HttpRequest& request) {
  if (auto url = parse_web_url(request.url)) return std::move(url->path);
  return request.url.substr(0, request.url.find('?'));
}

std::optional<std::string> query_param(const HttpRequest& request, std::string_view name) {
  const auto url = parse_web_url(request.url);
  if (!url || !url->query) return std::nullopt;
  for (auto& [key, value] : parse_form_pairs(*url->query)) {
    if (key == name) return std::move(value);
  }
  return std::nullopt;
}

Result<Json> parse_body(const HttpRequest& request) {
  if (request.body.empty()) return Json::object();
  const std::string_view body(reinterpret_cast<const char*>(request.body.data()),
                              request.body.size());
  const auto type = header(request, "content-type");
  if (type && type->starts_with(k_form_type)) {
    Json out = Json::object();
    // In body order, so the last of repeated names is the one kept.
    for (auto& [name, value] : parse_form_pairs(body)) out[name] = std::move(value);
    return out;
  }
  auto value = json::parse(body);
  if (!value) return std::unexpected(serialization_error(value.error()));
  return std::move(*value);
}

}  // namespace zl::services::common
