// The two running checksums of the framings: CRC-32 for gzip members and
// zip entries, Adler-32 for the zlib wrapper.
#include <array>

#include "zlib/zlib.hpp"

namespace zl::zlib {

namespace {

// The reflected table of polynomial 0xEDB88320; a function-local static is
// built exactly once even when several threads reach it together.
const std::array<uint32_t, 256>& crc_table() {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  return table;
}

}  // namespace

uint32_t crc32(uint32_t crc, std::span<const uint8_t> bytes) {
  const auto& table = crc_table();
  uint32_t c = ~crc;
  const uint8_t* p = bytes.data();
  size_t n = bytes.size();
  while (n >= 2) {
    c = table[(c ^ p[0]) & 0xFF] ^ (c >> 8);
    c = table[(c ^ p[1]) & 0xFF] ^ (c >> 8);
    p += 2;
    n -= 2;
  }
  if (n) c = table[(c ^ p[0]) & 0xFF] ^ (c >> 8);
  return ~c;
}

uint32_t adler32(uint32_t adler, std::span<const uint8_t> bytes) {
  constexpr uint32_t k_base = 65521;
  // 5552 is the longest run whose sums cannot overflow 32 bits before the
  // modulo is taken.
  constexpr size_t k_run = 5552;
  uint32_t s1 = adler & 0xFFFF;
  uint32_t s2 = adler >> 16;
  const uint8_t* p = bytes.data();
  size_t n = bytes.size();
  while (n > 0) {
    size_t run = n < k_run ? n : k_run;
    n -= run;
    // Eight bytes per step: s1 grows by their sum, s2 by eight times the
    // old s1 plus each byte weighted by how many sums it enters. The
    // values are exactly those of adding one byte at a time.
    while (run >= 8) {
      s2 += 8 * s1 + 8u * p[0] + 7u * p[1] + 6u * p[2] + 5u * p[3] + 4u * p[4] + 3u * p[5] +
            2u * p[6] + p[7];
      s1 += uint32_t(p[0]) + p[1] + p[2] + p[3] + p[4] + p[5] + p[6] + p[7];
      p += 8;
      run -= 8;
    }
    while (run--) {
      s1 += *p++;
      s2 += s1;
    }
    s1 %= k_base;
    s2 %= k_base;
  }
  return (s2 << 16) | s1;
}

}  // namespace zl::zlib
