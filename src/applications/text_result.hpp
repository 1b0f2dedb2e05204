#pragma once
// The window layer and the applications refuse with a plain text; callers
// turn it into SimError {"invalid", text}.

#include <expected>
#include <string>

namespace zl::applications {

template <class T = void>
using TextResult = std::expected<T, std::string>;

inline std::unexpected<std::string> refuse(std::string text) {
  return std::unexpected(std::move(text));
}

}  // namespace zl::applications
