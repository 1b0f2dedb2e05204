// The two checksums and the error vocabulary.
#include <gtest/gtest.h>

#include "zlib/tests/zlib_test_support.hpp"

namespace zl::zlib::testing {
namespace {

// Adler-32 taking the modulo after every byte: slow, obviously right.
uint32_t plain_adler(const Bytes& data, uint32_t start = 1) {
  uint32_t a = start & 0xFFFF, b = start >> 16;
  for (uint8_t c : data) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  return (b << 16) | a;
}

// CRC-32 one bit at a time.
uint32_t plain_crc(const Bytes& data) {
  uint32_t c = 0xFFFFFFFFu;
  for (uint8_t b : data) {
    c ^= b;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  return ~c;
}

TEST(Checksum, KnownValues) {
  EXPECT_EQ(crc32(0, bytes("abc")), 0x352441C2u);
  EXPECT_EQ(crc32(0, bytes("123456789")), 0xCBF43926u);
  EXPECT_EQ(adler32(1, bytes("abc")), 0x024D0127u);
  EXPECT_EQ(adler32(1, bytes("Adler checksum")), 0x2644055Cu);
  for (uint32_t start : {0u, 1u, 0xDEADBEEFu}) {
    EXPECT_EQ(crc32(start, Bytes{}), start);
    EXPECT_EQ(adler32(start, Bytes{}), start);
  }
}

TEST(Checksum, ContinuesAcrossPiecesAndLongRuns) {
  // 0xFF bytes make the sums grow fastest: the deferred modulo must still
  // be taken in time.
  for (const Bytes& data : {Bytes(100000, 0xFF), random_bytes(77777)}) {
    EXPECT_EQ(adler32(1, data), plain_adler(data));
    // Both sums at their largest when the run starts.
    EXPECT_EQ(adler32(0xFFF0FFF0u, data), plain_adler(data, 0xFFF0FFF0u));
    EXPECT_EQ(crc32(0, data), plain_crc(data));
    for (size_t cut : {size_t(1), size_t(5552), size_t(5553), size_t(50001)}) {
      Bytes a(data.begin(), data.begin() + ptrdiff_t(cut)),
          b(data.begin() + ptrdiff_t(cut), data.end());
      EXPECT_EQ(adler32(adler32(1, a), b), adler32(1, data));
      EXPECT_EQ(crc32(crc32(0, a), b), crc32(0, data));
    }
  }
}

TEST(Errors, TextsAndNumbers) {
  struct Case {
    ZlibError error;
    const char* text;
    int32_t number;
  };
  const Case cases[] = {
      {ZlibError::stream(), "stream error", -2},
      {ZlibError::data("invalid block type"), "invalid block type", -3},
      {ZlibError::data(""), "data error", -3},
      {ZlibError::buffer(), "buffer error", -5},
      {ZlibError::need_dictionary(0x1234), "need dictionary", 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(error_text(c.error), c.text);
    EXPECT_EQ(c.error.number(), c.number);
  }
  EXPECT_EQ(ZlibError::need_dictionary(0x1234).dictionary_id(), 0x1234u);
}

}  // namespace
}  // namespace zl::zlib::testing
