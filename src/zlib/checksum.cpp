// The two running checksums of the framings: CRC-32 for gzip members and
// zip entries, Adler-32 for the zlib wrapper.
#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "zlib/zlib.hpp"

namespace zl::zlib {

namespace {

// The reflected tables of polynomial 0xEDB88320: table 0 advances the CRC
// by one byte, table k by one byte followed by k zero bytes, so eight
// bytes are folded in with eight independent lookups. A function-local
// static is built exactly once even when several threads reach it together.
using CrcTables = std::array<std::array<uint32_t, 256>, 8>;

const CrcTables& crc_tables() {
  static const CrcTables tables = [] {
    CrcTables t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[0][n] = c;
    }
    for (uint32_t n = 0; n < 256; ++n)
      for (size_t k = 1; k < 8; ++k) t[k][n] = (t[k - 1][n] >> 8) ^ t[0][t[k - 1][n] & 0xFF];
    return t;
  }();
  return tables;
}

uint32_t load32_le(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

uint32_t crc32(uint32_t crc, std::span<const uint8_t> bytes) {
  const CrcTables& t = crc_tables();
  uint32_t c = ~crc;
  const uint8_t* p = bytes.data();
  size_t n = bytes.size();
  while (n >= 8) {
    uint32_t lo = c ^ load32_le(p);
    uint32_t hi = load32_le(p + 4);
    c = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
        t[3][hi & 0xFF] ^ t[2][(hi >> 8) & 0xFF] ^ t[1][(hi >> 16) & 0xFF] ^ t[0][hi >> 24];
    p += 8;
    n -= 8;
  }
  while (n--) c = t[0][(c ^ *p++) & 0xFF] ^ (c >> 8);
  return ~c;
}

namespace {

#if defined(__SSE2__)
uint32_t lane_sum(__m128i v) {
  v = _mm_add_epi32(v, _mm_shuffle_epi32(v, 0x4E));
  v = _mm_add_epi32(v, _mm_shuffle_epi32(v, 0xB1));
  return uint32_t(_mm_cvtsi128_si32(v));
}

// Sixteen bytes per step: s1 grows by their sum, s2 by sixteen times the
// old s1 plus each byte weighted by how many sums it enters. The lanes
// wrap modulo 2^32, which is exact because the true sums of one run stay
// below 2^32.
void adler_blocks(uint32_t& s1, uint32_t& s2, const uint8_t* p, size_t blocks) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i weights_lo = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
  const __m128i weights_hi = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
  __m128i v1 = zero;       // byte sums
  __m128i v1_runs = zero;  // sum of the byte sums before each block
  __m128i v2 = zero;       // weighted sums
  for (size_t i = 0; i < blocks; ++i) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    v1_runs = _mm_add_epi32(v1_runs, v1);
    v1 = _mm_add_epi32(v1, _mm_sad_epu8(bytes, zero));
    v2 = _mm_add_epi32(v2, _mm_madd_epi16(_mm_unpacklo_epi8(bytes, zero), weights_lo));
    v2 = _mm_add_epi32(v2, _mm_madd_epi16(_mm_unpackhi_epi8(bytes, zero), weights_hi));
  }
  s2 += uint32_t(16 * blocks) * s1 + 16 * lane_sum(v1_runs) + lane_sum(v2);
  s1 += lane_sum(v1);
}
#else
void adler_blocks(uint32_t& s1, uint32_t& s2, const uint8_t* p, size_t blocks) {
  for (size_t i = 0; i < 16 * blocks; ++i) {
    s1 += p[i];
    s2 += s1;
  }
}
#endif

}  // namespace

uint32_t adler32(uint32_t adler, std::span<const uint8_t> bytes) {
  constexpr uint32_t k_base = 65521;
  // 5552 is the longest run whose sums cannot overflow 32 bits before the
  // modulo is taken (and a whole number of sixteen-byte blocks).
  constexpr size_t k_run = 5552;
  uint32_t s1 = adler & 0xFFFF;
  uint32_t s2 = adler >> 16;
  const uint8_t* p = bytes.data();
  size_t n = bytes.size();
  while (n > 0) {
    size_t run = n < k_run ? n : k_run;
    n -= run;
    adler_blocks(s1, s2, p, run / 16);
    p += run & ~size_t(15);
    for (run &= 15; run > 0; --run) {
      s1 += *p++;
      s2 += s1;
    }
    s1 %= k_base;
    s2 %= k_base;
  }
  return (s2 << 16) | s1;
}

}  // namespace zl::zlib
