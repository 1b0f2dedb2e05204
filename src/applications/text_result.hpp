#pragma once
// The window layer and the applications refuse with a plain text. Where a
// refusal meets the engine it becomes SimError {"invalid", text}, so ZL_TRY
// on a TextResult composes inside a function returning Result.

#include <expected>
#include <string>
#include <utility>

#include "common/error.hpp"

namespace zl::applications {

// A refusal is its text; it reads and compares as one.
struct Refusal : std::string {
  Refusal() = default;
  Refusal(std::string text) : std::string(std::move(text)) {}  // NOLINT: implicit by design
  Refusal(const char* text) : std::string(text) {}             // NOLINT: implicit by design
  operator SimError() const { return SimError::make(ErrorCode::invalid, *this); }
};

template <class T = void>
using TextResult = std::expected<T, Refusal>;

inline std::unexpected<Refusal> refuse(std::string text) {
  return std::unexpected(Refusal(std::move(text)));
}

}  // namespace zl::applications
