#include "protocol/http.hpp"

#include "common/json.hpp"

namespace zl::protocol {

Json error_to_value(const SimError& error) {
  Json out = Json::object();
  out["code"] = error.code;
  out["message"] = error.message;
  if (error.reason) out["reason"] = *error.reason;
  return out;
}

namespace {

Json text_map_to_value(const std::map<std::string, std::string>& map) {
  Json out = Json::object();
  for (const auto& [k, v] : map) out[k] = v;
  return out;
}

Json bytes_value(const std::vector<uint8_t>& bytes, BodyForm form) {
  if (form == BodyForm::bytes) return Json::binary(bytes);
  Json out = Json::array();
  out.get_ref<Json::array_t&>().reserve(bytes.size());
  for (uint8_t b : bytes) out.push_back(static_cast<uint64_t>(b));
  return out;
}

}  // namespace

Json request_to_value(const HttpRequest& request, BodyForm body) {
  Json out = Json::object();
  out["method"] = request.method;
  out["url"] = request.url;
  out["headers"] = text_map_to_value(request.headers);
  out["body"] = bytes_value(request.body, body);
  return out;
}

Json response_to_value(const HttpResponse& response, BodyForm body) {
  Json out = Json::object();
  out["status"] = static_cast<uint64_t>(response.status);
  out["headers"] = text_map_to_value(response.headers);
  out["body"] = bytes_value(response.body, body);
  return out;
}

Json exchange_to_value(const HttpExchange& exchange, BodyForm body) {
  Json out = Json::object();
  if (exchange) {
    out["Ok"] = response_to_value(*exchange, body);
  } else {
    out["Err"] = error_to_value(exchange.error());
  }
  return out;
}

}  // namespace zl::protocol
