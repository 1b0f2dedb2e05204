#include "protocol/http.hpp"

namespace zl::protocol {

Json error_to_value(const SimError& error) {
  Json out = Json::object();
  out["code"] = error.code;
  out["message"] = error.message;
  if (error.reason) out["reason"] = *error.reason;
  return out;
}

Json request_to_value(const HttpRequest& request) { return json::to_json(request); }

Json response_to_value(const HttpResponse& response) { return json::to_json(response); }

Json exchange_to_value(const HttpExchange& exchange) {
  Json out = Json::object();
  if (exchange) {
    out["Ok"] = response_to_value(*exchange);
  } else {
    out["Err"] = error_to_value(exchange.error());
  }
  return out;
}

}  // namespace zl::protocol
