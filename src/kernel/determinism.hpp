#pragma once
// The world's randomness and identifiers: named splitmix64 streams seeded by
// SHA-256 of the world seed and the label, and one counter per id label.

#include <cstdint>
#include <expected>
#include <map>
#include <string>
#include <string_view>

#include "common/codec_fwd.hpp"
#include "common/error.hpp"
#include "common/json_fwd.hpp"

namespace zl::kernel {

struct Determinism {
  uint64_t seed = 0;
  std::map<std::string, uint64_t> streams;  // state after the latest draw
  std::map<std::string, uint64_t> ids;      // counter the next identifier carries

  // Next value of the stream `label`; derives its start on the first draw.
  uint64_t draw(std::string_view label);
  // "<label>:<counter>", or the text "id counter overflow" once exhausted.
  Result<std::string> next_id(std::string_view label);

  bool operator==(const Determinism&) const = default;
};
ZL_JSON_DECLARE(Determinism);

// Starting state of a stream before its first draw.
uint64_t derive_stream_state(uint64_t seed, std::string_view label);

Json to_value(const Determinism& d);

}  // namespace zl::kernel
