#pragma once
// HTTP messages exchanged between machines and services.

#include <cstdint>
#include <expected>
#include <map>
#include <string>
#include <vector>

#include "common/codec_fwd.hpp"
#include "common/error.hpp"
#include "common/json_fwd.hpp"

namespace zl::protocol {

struct HttpRequest {
  std::string method;
  std::string url;
  std::map<std::string, std::string> headers;  // ordered by name bytes
  std::vector<uint8_t> body;
  bool operator==(const HttpRequest&) const = default;
};
ZL_JSON_DECLARE(HttpRequest);

struct HttpResponse {
  uint16_t status = 200;
  std::map<std::string, std::string> headers;
  std::vector<uint8_t> body;
  bool operator==(const HttpResponse&) const = default;
};
ZL_JSON_DECLARE(HttpResponse);

// The outcome of one HTTP exchange: the answer, or why there is none.
using HttpExchange = std::expected<HttpResponse, SimError>;

// How a body appears in a value: an array of byte values, or bytes held as
// such (a binary value, which writes out as that same array) for values kept
// in memory for long, such as journal records.
enum class BodyForm : uint8_t { numbers, bytes };

// JSON values: {code, message[, reason]}; an exchange as {"Ok": response} or
// {"Err": error}. Bodies are arrays of byte values unless asked otherwise.
Json error_to_value(const SimError& error);
Json request_to_value(const HttpRequest& request, BodyForm body = BodyForm::numbers);
Json response_to_value(const HttpResponse& response, BodyForm body = BodyForm::numbers);
Json exchange_to_value(const HttpExchange& exchange, BodyForm body = BodyForm::numbers);

}  // namespace zl::protocol
