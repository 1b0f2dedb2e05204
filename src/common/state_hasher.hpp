#pragma once
// The streaming 64-bit fingerprint behind state digests, application
// fingerprints and scene revisions. It only tells equality: two different
// texts may in rare cases share a fingerprint.

#include <cstdint>
#include <string_view>

namespace zl {

// Bytes are mixed eight at a time as little-endian words. Finishing pads the
// last partial word with zeros, mixes it, mixes the count of bytes that were
// in that partial word (0 to 7, not the total length), then scrambles the
// state; the result is always odd, so 0 never is a fingerprint.
class StateHasher {
 public:
  void write(std::string_view bytes);
  uint64_t finish() const;

 private:
  uint64_t h_ = 0xcbf29ce484222325ULL;
  uint64_t pending_ = 0;  // bytes not yet mixed, little-endian
  unsigned count_ = 0;    // how many of them
};

// The fingerprint of a whole text.
uint64_t fingerprint(std::string_view text);

}  // namespace zl
