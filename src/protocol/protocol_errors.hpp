#pragma once
// Small builders of engine errors shared by the page protocol and services.

#include <cstdint>
#include <string>
#include <string_view>

#include "common/error.hpp"
#include "protocol/http.hpp"

namespace zl::protocol {

// Code "invalid", the text as message, no reason.
SimError invalid_error(std::string_view message);
// The same error with `reason` set to the text (a previous reason replaced).
SimError error_with_reason(SimError error, std::string_view reason);

// The status a service answers a failed operation with, chosen from its
// message (case-sensitive substrings, in this order): "unavailable" or
// "writable" 403, "conflict" 409, anything else 400.
uint16_t error_status(std::string_view message);
// An error answer: the status, the one header "content-type"
// "application/json" and the body {"error": message}.
HttpResponse error_answer(uint16_t status, std::string_view message);

}  // namespace zl::protocol
