// The gzip members tar and gzip write (fixed header bytes, level-dependent
// XFL) and the texts every way of failing to decode them turns into.

#include "computer/archive/gzip_member.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "zlib/zlib.hpp"

namespace zl::archive {
namespace {

Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

const Bytes k_text =
    bytes_of("the quick brown fox jumps over the lazy dog, twice: the quick brown fox");

TEST(GzipMember, HeaderBytesOfTarAndGzipMembers) {
  const Bytes tar = gzip_compress(k_text, 0x01020304);
  ASSERT_GT(tar.size(), 18u);
  EXPECT_EQ(Bytes(tar.begin(), tar.begin() + 10),
            (Bytes{0x1F, 0x8B, 8, 0x00, 0x04, 0x03, 0x02, 0x01, 0, 3}));
  EXPECT_EQ(gzip_compress(k_text, 0x01020304), tar);  // same input, same bytes

  const Bytes named = gzip_member(k_text, 6, std::string_view("a.txt\0rest", 10), 0x01020304);
  EXPECT_EQ(named[3], 0x08);
  EXPECT_EQ(std::string(named.begin() + 10, named.begin() + 16), std::string("a.txt\0", 6));
  // Apart from FLG and FNAME the two members are the same bytes.
  Bytes unnamed = named;
  unnamed.erase(unnamed.begin() + 10, unnamed.begin() + 16);
  unnamed[3] = 0;
  EXPECT_EQ(unnamed, tar);

  // Trailer: CRC-32 and length of the input, little-endian.
  const uint32_t crc = zlib::crc32(0, k_text);
  const size_t n = tar.size();
  EXPECT_EQ(tar[n - 8] | tar[n - 7] << 8 | tar[n - 6] << 16 | uint32_t(tar[n - 5]) << 24, crc);
  EXPECT_EQ(tar[n - 4], k_text.size());
}

TEST(GzipMember, ExtraFlagsFollowTheLevel) {
  for (int32_t level = 1; level <= 9; ++level) {
    const Bytes member = gzip_member(k_text, level, std::nullopt, 0);
    const uint8_t expected = level == 9 ? 2 : level == 1 ? 4 : 0;
    EXPECT_EQ(member[8], expected) << level;
    EXPECT_EQ(gzip_decompress(member).value(), k_text) << level;
  }
}

TEST(GzipMember, DecodingAcceptsSeveralMembersAndIgnoresTrailers) {
  const Bytes a = gzip_compress(bytes_of("first "), 0);
  const Bytes b = gzip_compress(bytes_of("second"), 0);
  Bytes both = a;
  both.insert(both.end(), b.begin(), b.end());
  Bytes zeros = a;
  zeros.resize(a.size() + 1024, 0);
  Bytes foreign = a;
  foreign.insert(foreign.end(), {'a', 'b', 'c'});
  EXPECT_EQ(gzip_decompress(both).value(), bytes_of("first second"));
  EXPECT_EQ(gzip_decompress(zeros).value(), bytes_of("first "));
  EXPECT_EQ(gzip_decompress(foreign).value(), bytes_of("first "));
  EXPECT_EQ(gzip_decompress(gzip_compress({}, 0)).value(), Bytes{});
}

TEST(GzipMember, FailuresBecomeShortTexts) {
  const Bytes good = gzip_compress(k_text, 0);
  Bytes method = good;
  method[2] = 7;
  Bytes data_crc = good;
  data_crc[good.size() - 8] ^= 0xFF;
  Bytes length = good;
  length[good.size() - 4] ^= 0x01;
  // FHCRC set with a header CRC that cannot match.
  Bytes header_crc(good.begin(), good.begin() + 10);
  header_crc[3] = 0x02;
  header_crc.insert(header_crc.end(), {0x00, 0x00});
  header_crc.insert(header_crc.end(), good.begin() + 10, good.end());
  Bytes later_bad = good;  // a second member that fails discards the first
  later_bad.insert(later_bad.end(), data_crc.begin(), data_crc.end());

  struct Case {
    const char* what;
    Bytes data;
    std::string text;
    GunzipFailure::Kind kind;
  };
  using K = GunzipFailure::Kind;
  const std::vector<Case> cases = {
      {"empty", {}, "unexpected end of file", K::Truncated},
      {"one byte", {0x1F}, "unexpected end of file", K::Truncated},
      {"cut short", Bytes(good.begin(), good.end() - 3), "unexpected end of file", K::Truncated},
      {"header only", Bytes(good.begin(), good.begin() + 10), "unexpected end of file",
       K::Truncated},
      {"foreign magic", bytes_of("PK\3\4 not gzip at all"), "not in gzip format", K::NotGzip},
      {"header crc", header_crc, "not in gzip format", K::NotGzip},
      {"method", method, "unknown compression method", K::BadData},
      {"data crc", data_crc, "incorrect data check", K::BadData},
      {"length", length, "incorrect length check", K::BadData},
      {"later member", later_bad, "incorrect data check", K::BadData},
  };
  for (const Case& c : cases) {
    const auto r = gunzip_all(c.data);
    ASSERT_FALSE(r.has_value()) << c.what;
    EXPECT_EQ(r.error().text, c.text) << c.what;
    EXPECT_EQ(r.error().kind, c.kind) << c.what;
    EXPECT_EQ(gzip_decompress(c.data).error(), c.text) << c.what;
  }
  // A member that decodes to more than the cap is refused, not held.
  const auto capped = gunzip_all(good, k_text.size() - 1);
  ASSERT_FALSE(capped.has_value());
  EXPECT_EQ(capped.error().kind, K::BadData);
  EXPECT_EQ(capped.error().text, "output exceeds " + std::to_string(k_text.size() - 1) + " bytes");
  EXPECT_EQ(gunzip_all(good, k_text.size()).value(), k_text);
}

TEST(GzipMember, TimeConversions) {
  constexpr uint64_t max = std::numeric_limits<uint64_t>::max();
  const std::vector<std::pair<uint64_t, uint64_t>> to_seconds = {
      {0, 1789635600}, {999999, 1789635600}, {1000000, 1789635601}};
  for (const auto& [us, s] : to_seconds) EXPECT_EQ(unix_seconds(us), s) << us;
  const std::vector<std::pair<uint64_t, uint64_t>> to_micros = {
      {0, 0}, {1789635599, 0}, {1789635600, 0}, {1789635601, 1000000}, {max, max}};
  for (const auto& [s, us] : to_micros) EXPECT_EQ(world_micros(s), us) << s;
}

}  // namespace
}  // namespace zl::archive
