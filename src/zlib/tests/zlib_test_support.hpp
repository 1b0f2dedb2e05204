// Small helpers shared by the compression library's test suites.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "zlib/zlib.hpp"

namespace zl::zlib::testing {

using Bytes = std::vector<uint8_t>;

inline Bytes bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

inline Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Deterministic pseudo-random bytes (xorshift64*).
inline Bytes random_bytes(size_t n, uint64_t seed = 0x9E3779B97F4A7C15ull) {
  Bytes out(n);
  uint64_t x = seed | 1;
  for (auto& b : out) {
    x ^= x >> 12;
    x ^= x << 25;
    x ^= x >> 27;
    b = uint8_t((x * 0x2545F4914F6CDD1Dull) >> 56);
  }
  return out;
}

// Text-like bytes: words from a small vocabulary in a pseudo-random order,
// so that matches of many lengths and distances occur.
inline Bytes text_bytes(size_t n, uint64_t seed = 7) {
  static const char* const words[] = {"the ",      "lattice ", "of ",     "machines ", "sends ",
                                      "a ",        "packet ",  "to ",     "every ",    "node, ",
                                      "while ",    "clocks ",  "tick.\n", "Zephyr ",   "world ",
                                      "compress ", "inflate ", "data "};
  Bytes out;
  out.reserve(n + 16);
  uint64_t x = seed;
  while (out.size() < n) {
    x = x * 6364136223846793005ull + 1442695040888963407ull;
    std::string_view w = words[(x >> 33) % (sizeof(words) / sizeof(words[0]))];
    out.insert(out.end(), w.begin(), w.end());
  }
  out.resize(n);
  return out;
}

// Writes a deflate bit stream by hand: plain values least significant bit
// first, Huffman codes most significant bit first.
class BitWriter {
 public:
  BitWriter& bits(uint32_t value, int count) {
    for (int i = 0; i < count; ++i) put((value >> i) & 1);
    return *this;
  }
  BitWriter& code(uint32_t code, int length) {
    for (int i = length - 1; i >= 0; --i) put((code >> i) & 1);
    return *this;
  }
  // A literal/length symbol of the fixed code.
  BitWriter& fixed(uint32_t symbol) {
    if (symbol < 144) return code(0x30 + symbol, 8);
    if (symbol < 256) return code(0x190 + symbol - 144, 9);
    if (symbol < 280) return code(symbol - 256, 7);
    return code(0xC0 + symbol - 280, 8);
  }
  BitWriter& align() {
    while (count_ % 8) put(0);
    return *this;
  }
  BitWriter& byte(uint8_t b) {
    align();
    return bits(b, 8);
  }
  Bytes finish() {
    align();
    return out_;
  }

 private:
  void put(uint32_t bit) {
    if (count_ % 8 == 0) out_.push_back(0);
    out_.back() |= uint8_t(bit << (count_ % 8));
    ++count_;
  }
  Bytes out_;
  size_t count_ = 0;
};

// Whole-stream compression with one Finish call.
inline Bytes compress(const Bytes& input, int level = 6, int window_bits = 15,
                      Strategy strategy = Strategy::Default, int memory_level = 8,
                      bool four_byte_hash = false) {
  auto stream = deflate_init2(level, window_bits, memory_level, strategy, four_byte_hash);
  if (!stream) return {};
  auto out = deflate(*stream, input, k_unlimited, Flush::Finish);
  if (!out || !out->stream_end) return {};
  return out->bytes;
}

// Whole-stream decompression; the error's text when it fails.
struct Decoded {
  Bytes output;
  std::string error;  // empty on success
  InflateStatus status;
};

inline Decoded decompress(const Bytes& data, int window_bits = 15, uint64_t budget = k_unlimited) {
  Decoded d;
  auto stream = inflate_init2(window_bits);
  if (!stream) {
    d.error = error_text(stream.error());
    return d;
  }
  auto st = inflate(*stream, data, d.output, budget);
  if (!st)
    d.error = error_text(st.error());
  else
    d.status = *st;
  return d;
}

}  // namespace zl::zlib::testing
