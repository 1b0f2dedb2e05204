#include "services/static_site/static_site.hpp"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "common/json.hpp"
#include "common/json_writer.hpp"
#include "protocol/page.hpp"
#include "protocol/protocol_errors.hpp"
#include "services/common/elements.hpp"
#include "services/common/request_readers.hpp"
#include "services/static_site/stored_page.hpp"
#include "services/static_site/value_rules.hpp"

namespace zl::services::static_site {

namespace {

using protocol::HttpRequest;
using protocol::HttpResponse;
using protocol::PageElement;

constexpr std::string_view k_records_route = "/api/records";
constexpr std::string_view k_record_prefix = "/api/records/";
constexpr std::string_view k_asset_fault =
    "assets need absolute paths, content_type and json or bytes";

const Json* member(const Json& state, std::string_view key) {
  if (!state.is_object()) return nullptr;
  const auto found = state.find(key);
  return found == state.end() ? nullptr : &*found;
}

bool absolute(std::string_view path) { return !path.empty() && path.front() == '/'; }

// A list that is absent, not an array or empty restricts nobody; otherwise
// the caller must equal one of its texts.
bool admitted(const Json& state, std::string_view list_key, const std::string& caller) {
  const Json* list = member(state, list_key);
  if (list == nullptr || !list->is_array() || list->empty()) return true;
  for (const Json& name : *list) {
    if (name.is_string() && name.get_ref<const std::string&>() == caller) return true;
  }
  return false;
}

// An asset's bytes: an array of integers 0 to 255.
Result<std::vector<uint8_t>> read_bytes(const Json& value) {
  if (!value.is_array()) return std::unexpected(invalid_type(value, "a sequence"));
  std::vector<uint8_t> out;
  out.reserve(value.size());
  for (const Json& item : value)
    out.push_back(static_cast<uint8_t>(ZL_TRY(read_unsigned(item, 255, "u8"))));
  return out;
}

Result<void> check_asset(const std::string& path, const Json& asset) {
  const auto fault = [] { return std::unexpected(protocol::invalid_error(k_asset_fault)); };
  if (!absolute(path)) return fault();
  if (!asset.is_object() || asset.empty()) return fault();
  const Json* type = member(asset, "content_type");
  if (type == nullptr || !type->is_string()) return fault();
  const Json* bytes = member(asset, "bytes");
  if (bytes == nullptr && member(asset, "json") == nullptr) return fault();
  if (bytes != nullptr) ZL_TRY(read_bytes(*bytes));
  return {};
}

Result<HttpResponse> asset_response(const Json& asset) {
  HttpResponse response;
  response.status = 200;
  const Json* type = member(asset, "content_type");
  response.headers.emplace("content-type", type != nullptr && type->is_string()
                                               ? type->get<std::string>()
                                               : std::string("application/octet-stream"));
  if (const Json* bytes = member(asset, "bytes")) {
    response.body = ZL_TRY(read_bytes(*bytes));
  } else {
    const Json* content = member(asset, "json");
    const std::string text = content != nullptr ? value_text(*content) : std::string("null");
    response.body.assign(text.begin(), text.end());
  }
  return response;
}

Result<HttpResponse> records_page(const Json& state) {
  std::vector<PageElement> elements;
  elements.push_back(protocol::element::Heading{"records", "Shared records", 1});
  const Json* records = member(state, "records");
  if (records != nullptr && records->is_object()) {
    for (const auto& [id, value] : records->get_ref<const Json::object_t&>())
      elements.push_back(protocol::element::Text{"record-" + id, id + ": " + value_text(value)});
  }
  return common::page_response_plain("Records", std::move(elements));
}

Result<HttpResponse> handle_record(Json& state, const std::string& caller,
                                   const HttpRequest& request, const std::string& id) {
  if (id.empty() || id.find('/') != std::string::npos)
    return error_response(404, "record not found");
  const std::string& method = request.method;
  if (method != "GET" && !admitted(state, "writers", caller))
    return error_response(403, "site write denied");
  Json* records = state.is_object() && state.contains("records") ? &state["records"] : nullptr;
  if (records == nullptr || !records->is_object())
    return std::unexpected(protocol::invalid_error("site records must be an object"));
  if (method == "GET") {
    const auto found = records->find(id);
    if (found == records->end()) return error_response(404, "record not found");
    return json_response(200, *found);
  }
  if (method == "PUT" || method == "POST") {
    auto body = common::parse_body(request);
    if (!body) return error_response(400, "malformed request body");
    const bool replaced = records->contains(id);
    Json& stored = (*records)[id];
    stored = std::move(*body);
    return json_response(replaced ? 200 : 201, stored);
  }
  if (method == "DELETE") {
    if (records->erase(id) == 0) return error_response(404, "record not found");
    return no_content_response();
  }
  return error_response(405, "method not allowed");
}

Result<HttpResponse> handle_read(const Json& state, const std::string& method,
                                 const std::string& path) {
  if (method != "GET") return error_response(405, "method not allowed");
  if (path == "/records") return records_page(state);
  if (const Json* assets = member(state, "assets"); assets != nullptr && assets->is_object()) {
    if (const Json* asset = member(*assets, path)) return asset_response(*asset);
  }
  if (const Json* pages = member(state, "pages"); pages != nullptr && pages->is_object()) {
    if (const Json* document = member(*pages, path)) {
      // Read anew on every request: the stored document is the page.
      const protocol::Page page = ZL_TRY(deserialize_page(*document));
      return page.into_response();
    }
  }
  return error_response(404, "page not found");
}

}  // namespace

Result<Json> init(Json state) {
  if (state.is_null()) state = Json::object();
  if (!state.is_object())
    return std::unexpected(protocol::invalid_error("static-site state must be an object"));
  for (const std::string key : {"pages", "records", "assets"}) {
    const auto found = state.find(key);
    if (found == state.end()) {
      state[key] = Json::object();
    } else if (!found->is_object()) {
      return std::unexpected(protocol::invalid_error(key + " must be an object"));
    }
  }
  for (const auto& [path, document] : state["pages"].get_ref<const Json::object_t&>()) {
    if (!absolute(path))
      return std::unexpected(protocol::invalid_error("page paths must be absolute"));
    // Only checked here; requests read the stored document again.
    const protocol::Page page = ZL_TRY(deserialize_page(document));
    if (page.version != 1)
      return std::unexpected(protocol::invalid_error("unsupported native page version"));
  }
  for (const auto& [path, asset] : state["assets"].get_ref<const Json::object_t&>())
    ZL_TRY(check_asset(path, asset));
  return state;
}

Result<HttpResponse> handle(Json& state, const protocol::ServiceContext& context,
                            const HttpRequest& request) {
  const std::string path = common::request_path(request);
  if (!admitted(state, "readers", context.actor)) return error_response(403, "site read denied");
  if (path == k_records_route) {
    if (request.method != "GET") return error_response(405, "method not allowed");
    const Json* records = member(state, "records");
    return json_response(200, records != nullptr ? *records : Json(nullptr));
  }
  if (path.starts_with(k_record_prefix))
    return handle_record(state, context.actor, request, path.substr(k_record_prefix.size()));
  return handle_read(state, request.method, path);
}

Result<HttpResponse> json_response(uint16_t status, const Json& value) {
  const std::string text = value_text(value);
  HttpResponse response;
  response.status = status;
  response.headers.emplace("content-type", "application/json");
  response.body.assign(text.begin(), text.end());
  return response;
}

Result<HttpResponse> error_response(uint16_t status, std::string_view message) {
  return json_response(status, Json{{"error", std::string(message)}});
}

HttpResponse no_content_response() {
  HttpResponse response;
  response.status = 204;
  response.headers.emplace("content-type", "text/plain; charset=utf-8");
  return response;
}

std::string value_text(const Json& value) { return json::to_text(value); }

Result<Json> StaticSiteService::init(Json initial_state, const protocol::ServiceContext&) const {
  return static_site::init(std::move(initial_state));
}

Result<HttpResponse> StaticSiteService::handle(Json& state, const protocol::ServiceContext& context,
                                               const HttpRequest& request) const {
  return static_site::handle(state, context, request);
}

Result<void> register_service(protocol::ServiceRegistry& registry) {
  return ::zl::registry::register_service(registry, std::make_shared<const StaticSiteService>());
}

}  // namespace zl::services::static_site
