#pragma once
// Errors as values (SimError, Result) and the one exceptional path (panic).

#include <expected>
#include <optional>
#include <string>
#include <utility>

namespace zl {

// A failure the engine reports to its caller: a machine-readable code, a
// human message and, for refusals that carry one, a reason code.
struct SimError {
  std::string code;
  std::string message;
  std::optional<std::string> reason;

  static SimError make(std::string code, std::string message) {
    return SimError{std::move(code), std::move(message), std::nullopt};
  }
  static SimError with_reason(std::string code, std::string message, std::string reason) {
    return SimError{std::move(code), std::move(message), std::move(reason)};
  }
  // "code: message", the text a Python caller sees.
  std::string display() const { return code + ": " + message; }
  bool operator==(const SimError&) const = default;
};

template <class T>
using Result = std::expected<T, SimError>;

inline std::unexpected<SimError> fail(std::string code, std::string message) {
  return std::unexpected(SimError::make(std::move(code), std::move(message)));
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
// function, otherwise yields its value.
#define ZL_TRY(expr)                                                   \
  ({                                                                   \
    auto&& zl_try_result_ = (expr);                                    \
    if (!zl_try_result_) return std::unexpected(std::move(zl_try_result_).error()); \
    std::move(zl_try_result_).value();                                 \
  })
