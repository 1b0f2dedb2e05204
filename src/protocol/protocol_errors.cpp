#include "protocol/protocol_errors.hpp"

#include <utility>

#include "common/json_writer.hpp"

namespace zl::protocol {

SimError invalid_error(std::string_view message) {
  return SimError::make(ErrorCode::invalid, std::string(message));
}

SimError error_with_reason(SimError error, std::string_view reason) {
  error.reason = std::string(reason);
  return error;
}

uint16_t error_status(std::string_view message) {
  if (message.find("unavailable") != std::string_view::npos) return 403;
  if (message.find("writable") != std::string_view::npos) return 403;
  if (message.find("conflict") != std::string_view::npos) return 409;
  return 400;
}

HttpResponse error_answer(uint16_t status, std::string_view message) {
  json::Writer w;
  w.begin_object();
  w.key("error");
  w.string(message);
  w.end_object();
  const std::string text = w.take();
  HttpResponse response;
  response.status = status;
  response.headers.emplace("content-type", "application/json");
  response.body.assign(text.begin(), text.end());
  return response;
}

}  // namespace zl::protocol
