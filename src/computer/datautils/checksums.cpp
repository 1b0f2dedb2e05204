#include "computer/datautils/checksums.hpp"

#include <bit>
#include <cstring>
#include <utility>

#include "common/digest.hpp"

namespace zl::datautils {

namespace {

uint32_t load_le32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
uint32_t load_be32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

// Both hashes take 64-byte blocks and end with the same padding: 0x80, zeros
// up to 56 bytes into the last block, and the message length in bits
// (little-endian for MD5, big-endian for SHA-1). Full blocks are hashed
// straight from the input; only the tail is copied.
template <class Compress>
void hash_blocks(std::string_view data, bool big_endian_length, Compress&& compress) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
  const size_t full = data.size() / 64;
  for (size_t i = 0; i < full; ++i) compress(bytes + 64 * i);
  uint8_t tail[128] = {};
  const size_t rest = data.size() % 64;
  if (rest != 0) std::memcpy(tail, bytes + 64 * full, rest);
  tail[rest] = 0x80;
  const size_t tail_size = rest < 56 ? 64 : 128;
  // Wrapping: the length field holds the bit count modulo 2^64.
  const uint64_t bits = static_cast<uint64_t>(data.size()) * 8;
  for (int i = 0; i < 8; ++i) {
    const int shift = big_endian_length ? 56 - 8 * i : 8 * i;
    tail[tail_size - 8 + i] = static_cast<uint8_t>(bits >> shift);
  }
  compress(tail);
  if (tail_size == 128) compress(tail + 64);
}

// Per-round shift amounts and sine-derived constants of MD5.
constexpr uint32_t k_md5_shift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                      5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                      4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                      6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
constexpr uint32_t k_md5_table[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

struct Md5State {
  uint32_t a = 0x67452301, b = 0xefcdab89, c = 0x98badcfe, d = 0x10325476;

  // Unrolled through the templates: each round's function, message index
  // and shift are constants, so the compiler emits straight-line code.
  template <int I>
  static void step(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, const uint32_t* m) {
    uint32_t f;
    int g;
    if constexpr (I < 16) {
      f = d ^ (b & (c ^ d));
      g = I;
    } else if constexpr (I < 32) {
      f = c ^ (d & (b ^ c));
      g = (5 * I + 1) % 16;
    } else if constexpr (I < 48) {
      f = b ^ c ^ d;
      g = (3 * I + 5) % 16;
    } else {
      f = c ^ (b | ~d);
      g = (7 * I) % 16;
    }
    a = b + std::rotl(a + f + k_md5_table[I] + m[g], static_cast<int>(k_md5_shift[I]));
  }
  template <int I>
  static void four(uint32_t& a, uint32_t& b, uint32_t& c, uint32_t& d, const uint32_t* m) {
    step<I>(a, b, c, d, m);
    step<I + 1>(d, a, b, c, m);
    step<I + 2>(c, d, a, b, m);
    step<I + 3>(b, c, d, a, m);
  }
  template <int... I>
  static void rounds(uint32_t& a, uint32_t& b, uint32_t& c, uint32_t& d, const uint32_t* m,
                     std::integer_sequence<int, I...>) {
    (four<4 * I>(a, b, c, d, m), ...);
  }

  void compress(const uint8_t* block) {
    uint32_t m[16];
    for (int i = 0; i < 16; ++i) m[i] = load_le32(block + 4 * i);
    uint32_t aa = a, bb = b, cc = c, dd = d;
    rounds(aa, bb, cc, dd, m, std::make_integer_sequence<int, 16>{});
    a += aa;
    b += bb;
    c += cc;
    d += dd;
  }
};

struct Sha1State {
  uint32_t h[5] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476, 0xc3d2e1f0};

  // One round; the message schedule lives in a ring of 16 words, extended
  // as the rounds reach it. Unrolled like MD5's rounds.
  template <int I>
  static void step(uint32_t a, uint32_t& b, uint32_t c, uint32_t d, uint32_t& e, uint32_t* w) {
    if constexpr (I >= 16) {
      w[I & 15] = std::rotl(w[(I + 13) & 15] ^ w[(I + 8) & 15] ^ w[(I + 2) & 15] ^ w[I & 15], 1);
    }
    uint32_t f, k;
    if constexpr (I < 20) {
      f = d ^ (b & (c ^ d));
      k = 0x5a827999;
    } else if constexpr (I < 40) {
      f = b ^ c ^ d;
      k = 0x6ed9eba1;
    } else if constexpr (I < 60) {
      f = (b & c) | (d & (b | c));
      k = 0x8f1bbcdc;
    } else {
      f = b ^ c ^ d;
      k = 0xca62c1d6;
    }
    e += std::rotl(a, 5) + f + k + w[I & 15];
    b = std::rotl(b, 30);
  }
  template <int I>
  static void five(uint32_t& a, uint32_t& b, uint32_t& c, uint32_t& d, uint32_t& e, uint32_t* w) {
    step<I>(a, b, c, d, e, w);
    step<I + 1>(e, a, b, c, d, w);
    step<I + 2>(d, e, a, b, c, w);
    step<I + 3>(c, d, e, a, b, w);
    step<I + 4>(b, c, d, e, a, w);
  }
  template <int... I>
  static void rounds(uint32_t& a, uint32_t& b, uint32_t& c, uint32_t& d, uint32_t& e, uint32_t* w,
                     std::integer_sequence<int, I...>) {
    (five<5 * I>(a, b, c, d, e, w), ...);
  }

  void compress(const uint8_t* block) {
    uint32_t w[16];
    for (int i = 0; i < 16; ++i) w[i] = load_be32(block + 4 * i);
    uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
    rounds(a, b, c, d, e, w, std::make_integer_sequence<int, 16>{});
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
    h[4] += e;
  }
};

}  // namespace

Md5Digest md5(std::string_view data) {
  Md5State s;
  hash_blocks(data, false, [&s](const uint8_t* block) { s.compress(block); });
  Md5Digest out{};
  const uint32_t words[4] = {s.a, s.b, s.c, s.d};
  for (int i = 0; i < 16; ++i) out[i] = static_cast<uint8_t>(words[i / 4] >> (8 * (i % 4)));
  return out;
}

Sha1Digest sha1(std::string_view data) {
  Sha1State s;
  hash_blocks(data, true, [&s](const uint8_t* block) { s.compress(block); });
  Sha1Digest out{};
  for (int i = 0; i < 20; ++i) out[i] = static_cast<uint8_t>(s.h[i / 4] >> (24 - 8 * (i % 4)));
  return out;
}

std::string hex_digest(std::string_view tool, std::string_view bytes) {
  if (tool == "md5sum") {
    const Md5Digest d = md5(bytes);
    return to_hex(d.data(), d.size());
  }
  if (tool == "sha1sum") {
    const Sha1Digest d = sha1(bytes);
    return to_hex(d.data(), d.size());
  }
  return to_hex(sha256(bytes));
}

}  // namespace zl::datautils
