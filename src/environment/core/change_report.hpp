#pragma once
// The change report of one action: what the digests of a machine session
// taken before and after the action differ in.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "environment/core/session_digest.hpp"

namespace zl::environment::inline core {

struct ActionEffect {
  std::vector<std::string> changed;      // change names, ascending, each once
  std::vector<uint64_t> windows_opened;  // ascending
  std::vector<uint64_t> windows_closed;  // ascending
  std::optional<uint64_t> focused_window;
  std::optional<std::string> url;
  uint64_t state = 0;  // fingerprint of the digest after
  bool operator==(const ActionEffect&) const = default;
};

ActionEffect build_effect(const StateDigest& before, const StateDigest& after);

}  // namespace zl::environment::inline core
