#include "common/error.hpp"

#include <array>

namespace zl {

namespace {

constexpr std::array<std::string_view, 29> k_code_texts{
    "invalid",
    "not_found",
    "denied",
    "forbidden",
    "unsupported",
    "action_failed",
    "serialization",
    "budget",
    "determinism",
    "computer",
    "render",
    "unavailable",
    "external_effect",
    "external_effect_pending",
    "unknown_service",
    "unknown_application",
    "service_failed",
    "callback_failed",
    "unused",
    "quota",
    "no_space",
    "network",
    "dns",
    "unreachable",
    "connection_refused",
    "network_denied",
    "would_block",
    "packet_loss",
    "timeout",
};
static_assert(static_cast<size_t>(ErrorCode::timeout) + 1 == k_code_texts.size());

}  // namespace

std::string_view to_string(ErrorCode code) { return k_code_texts[static_cast<size_t>(code)]; }

std::optional<ErrorCode> error_code_from_string(std::string_view text) {
  for (size_t i = 0; i < k_code_texts.size(); ++i)
    if (k_code_texts[i] == text) return static_cast<ErrorCode>(i);
  return std::nullopt;
}

std::string SimError::display() const {
  std::string out(to_string(code));
  out += ": ";
  out += message;
  return out;
}

void panic(std::string message) { throw Panic{std::move(message)}; }

}  // namespace zl
