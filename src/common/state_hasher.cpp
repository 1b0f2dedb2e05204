#include "common/state_hasher.hpp"

#include <bit>
#include <cstring>

namespace zl {
namespace {

constexpr uint64_t k_multiplier = 0x517cc1b727220a95ULL;

// Wrapping 64-bit arithmetic throughout.
uint64_t mix(uint64_t h, uint64_t word) { return std::rotl((h ^ word) * k_multiplier, 31); }

}  // namespace

void StateHasher::write(std::string_view bytes) {
  const char* p = bytes.data();
  size_t n = bytes.size();
  // Top up a partly filled word first, then mix whole words straight from
  // the text.
  while (count_ != 0 && n != 0) {
    pending_ |= static_cast<uint64_t>(static_cast<unsigned char>(*p++)) << (8 * count_);
    --n;
    if (++count_ == 8) {
      h_ = mix(h_, pending_);
      pending_ = 0;
      count_ = 0;
    }
  }
  for (; n >= 8; p += 8, n -= 8) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    if constexpr (std::endian::native == std::endian::big) word = std::byteswap(word);
    h_ = mix(h_, word);
  }
  for (; n != 0; --n, ++p)
    pending_ |= static_cast<uint64_t>(static_cast<unsigned char>(*p)) << (8 * count_++);
}

uint64_t StateHasher::finish() const {
  uint64_t h = mix(h_, pending_);
  h = mix(h, count_);
  return ((h ^ (h >> 29)) * k_multiplier) | 1;
}

uint64_t fingerprint(std::string_view text) {
  StateHasher hasher;
  hasher.write(text);
  return hasher.finish();
}

}  // namespace zl
