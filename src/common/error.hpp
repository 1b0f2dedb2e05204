#pragma once
// Errors as values (SimError, Result) and the one exceptional path (panic).
//
// Every library returns `Result<T>`; narrower error kinds (file-system,
// network, host, reader errors) convert into SimError where they meet, so
// `ZL_TRY` composes across libraries.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace zl {

// The machine-readable class of a failure. The text forms are part of the
// public messages ("code: message") and of stored snapshots.
enum class ErrorCode : uint8_t {
  invalid,
  not_found,
  denied,
  forbidden,
  unsupported,
  action_failed,
  serialization,
  budget,
  determinism,
  computer,
  render,
  unavailable,
  external_effect,
  external_effect_pending,
  unknown_service,
  unknown_application,
  service_failed,
  callback_failed,
  unused,
  // File storage limits.
  quota,
  no_space,
  // Transport failures of the simulated network.
  network,
  dns,
  unreachable,
  connection_refused,
  network_denied,
  would_block,
  packet_loss,
  timeout,
};

std::string_view to_string(ErrorCode code);
std::optional<ErrorCode> error_code_from_string(std::string_view text);

// A code placed in a JSON value is its text, never its number.
template <class BasicJson>
void to_json(BasicJson& j, ErrorCode code) {
  j = std::string(to_string(code));
}

// A failure the engine reports to its caller: a code, a human message and,
// for refusals that carry one, a reason code.
struct SimError {
  ErrorCode code = ErrorCode::invalid;
  std::string message;
  std::optional<std::string> reason;

  static SimError make(ErrorCode code, std::string message) {
    return SimError{code, std::move(message), std::nullopt};
  }
  static SimError with_reason(ErrorCode code, std::string message, std::string reason) {
    return SimError{code, std::move(message), std::move(reason)};
  }
  std::string_view code_text() const { return to_string(code); }
  // "code: message", the text a Python caller sees.
  std::string display() const;
  bool operator==(const SimError&) const = default;
};

// A value or the SimError that prevented it. Discarding one is a warning:
// a dropped Result is a dropped failure.
template <class T>
class [[nodiscard]] Result : public std::expected<T, SimError> {
 public:
  using Base = std::expected<T, SimError>;
  using Base::Base;
  Result(const Base& other) : Base(other) {}       // NOLINT: implicit by design
  Result(Base&& other) : Base(std::move(other)) {}  // NOLINT: implicit by design

  friend bool operator==(const Result& a, const Result& b) {
    return static_cast<const Base&>(a) == static_cast<const Base&>(b);
  }
};

inline std::unexpected<SimError> fail(ErrorCode code, std::string message) {
  return std::unexpected(SimError::make(code, std::move(message)));
}

// A broken internal invariant. Only the Python module catches it: it poisons
// the world and raises a BaseException-derived error.
struct Panic {
  std::string message;
  const char* what() const noexcept { return message.c_str(); }
};

[[noreturn]] void panic(std::string message);

}  // namespace zl

// Evaluates an expected-like expression; returns its error from the enclosing
// function, otherwise yields its value. A named result is copied from, never
// moved out of: only a temporary gives up its value.
#define ZL_TRY(expr)                                                                   \
  ({                                                                                   \
    auto&& zl_try_result_ = (expr);                                                    \
    if (!zl_try_result_)                                                               \
      return std::unexpected(std::forward<decltype(zl_try_result_)>(zl_try_result_).error()); \
    std::forward<decltype(zl_try_result_)>(zl_try_result_).value();                    \
  })
