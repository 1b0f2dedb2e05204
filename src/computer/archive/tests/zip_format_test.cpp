#include "computer/archive/zip_format.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "computer/archive/tests/zip_fixture.hpp"

namespace zl::archive {
namespace {

using testing::end_record;
using testing::hex;
using testing::raw_archive;
using testing::RawMember;
using testing::text_bytes;
using testing::operator+;
using Bytes = std::vector<uint8_t>;

ZipEntry file(std::string name, std::string_view data, uint64_t modified_us = 0,
              uint16_t mode = 0644) {
  return ZipEntry{std::move(name), text_bytes(data), modified_us, mode, false, false};
}

TEST(ZipFormat, WritesTheExactBytesOfEachRecord) {
  EXPECT_EQ(write_zip({}), hex("504B0506 0000 0000 0000 0000 00000000 00000000 0000"));

  const std::vector<ZipEntry> one = {file("a.txt", "hi", 0, 0644)};
  const Bytes expected =
      hex("504B0304 1400 0000 0000 0048 315D AC2A93D8 02000000 02000000 0500 0000") + "a.txthi" +
      hex("504B0102 1E03 1400 0000 0000 0048 315D AC2A93D8 02000000 02000000 0500 0000 0000 "
          "0000 0000 0000A401 00000000") +
      "a.txt" + hex("504B0506 0000 0000 0100 0100 33000000 25000000 0000");
  EXPECT_EQ(write_zip(one), expected);
  EXPECT_EQ(expected.size(), 110u);

  // A directory carries the DOS directory bit beside its mode and CRC 0; the
  // second member's local header offset follows the first record.
  const std::vector<ZipEntry> two = {file("a.txt", "hi"),
                                     ZipEntry{"docs/", {}, 0, 0755, true, false}};
  const Bytes bytes = write_zip(two);
  const size_t docs_central = 37 + 35 + 51;
  EXPECT_EQ(Bytes(bytes.begin() + 37 + 14, bytes.begin() + 37 + 18), hex("00000000"));
  EXPECT_EQ(Bytes(bytes.begin() + docs_central + 38, bytes.begin() + docs_central + 46),
            hex("1000ED01 25000000"));
}

TEST(ZipFormat, RefusesWhatTheSixteenAndThirtyTwoBitFieldsCannotHold) {
  std::vector<ZipEntry> entries(65535, file("e", ""));
  EXPECT_EQ(zip_capacity_error(entries), std::nullopt);
  entries.push_back(file("e", ""));
  EXPECT_EQ(zip_capacity_error(entries), "more than 65535 entries");
  const std::string long_name(65536, 'n');
  EXPECT_EQ(zip_capacity_error(std::vector<ZipEntry>{file(long_name, "")}),
            long_name + ": name longer than 65535 bytes");
}

TEST(ZipFormat, DosStampsBothWays) {
  struct Case {
    uint64_t world_us;
    DosStamp stamp;
  };
  const uint64_t day = 86400ull * 1000000;
  const std::vector<Case> cases = {
      {0, {0x4800, 0x5D31}},                           // 2026-09-17 09:00:00
      {3999999, {0x4801, 0x5D31}},                     // 09:00:03.99: one whole two-second step
      {15 * 3600 * 1000000ull - 1, {0xBF7D, 0x5D31}},  // 23:59:59.99 that day
      {30000 * day, {0x4800, 0xFF66}},                 // 2108-11-06: the year field stays at 127
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dos_stamp(c.world_us), c.stamp) << c.world_us;
  }
  EXPECT_EQ(world_time_of_dos(0x4800, 0x5D31), 0u);
  EXPECT_EQ(world_time_of_dos(0x4801, 0x5D31), 2000000u);
  // Day 0 and month 0 read as the 1st of January: 2027-01-01 00:00:00.
  EXPECT_EQ(world_time_of_dos(0, 47 << 9), world_time_of_dos(0, (47 << 9) | (1 << 5) | 1));
  EXPECT_EQ(world_time_of_dos(0, (47 << 9) | (1 << 5) | 1), (106 * day) - 9 * 3600 * 1000000ull);
  // Month 13 of 2026 runs on into January 2027.
  EXPECT_EQ(world_time_of_dos(0, (46 << 9) | (13 << 5) | 1),
            world_time_of_dos(0, (47 << 9) | (1 << 5) | 1));
  // Dates before the world's epoch clamp to its start.
  EXPECT_EQ(world_time_of_dos(0x4800, 0x5D30), 0u);
  EXPECT_EQ(world_time_of_dos(0, 0), 0u);
}

TEST(ZipFormat, RoundTripKeepsNamesDataModesAndEvenSeconds) {
  const std::vector<ZipEntry> entries = {
      ZipEntry{"d/", {}, 3000000, 0700, true, false},
      file("d/x", "content", 5999999, 04755),
      file("caf\xC3\xA9.txt", "", 0, 0600),
      file("zero-mode", "z", 0, 0),
  };
  const auto back = read_zip(write_zip(entries));
  ASSERT_TRUE(back) << back.error();
  ASSERT_EQ(back->size(), 4u);
  EXPECT_EQ((*back)[0], (ZipEntry{"d/", {}, 2000000, 0700, true, false}));
  EXPECT_EQ((*back)[1], file("d/x", "content", 4000000, 04755));
  EXPECT_EQ((*back)[2], file("caf\xC3\xA9.txt", "", 0, 0600));
  // No permission bits stored: files read back as 0644.
  EXPECT_EQ((*back)[3].mode, 0644);

  const auto empty = read_zip(write_zip({}));
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
}

TEST(ZipFormat, ReadsWhatOtherWritersProduce) {
  // A trailing comment, deflated data (one stored deflate block), a
  // directory without permission bits and an ill-formed UTF-8 name.
  RawMember deflated;
  deflated.name = "b\xFF.txt";
  deflated.method = 8;
  deflated.data = hex("01 0200 FDFF") + "hi";
  RawMember dir;
  dir.name = "docs/";
  dir.data = {};
  dir.crc = 0x12345678;  // a directory's CRC is never checked
  dir.size = 0;
  dir.attributes = 0x10;
  const auto entries = read_zip(raw_archive({deflated, dir}) + "trailing comment");
  ASSERT_TRUE(entries) << entries.error();
  ASSERT_EQ(entries->size(), 2u);
  EXPECT_EQ((*entries)[0], (ZipEntry{"b\xEF\xBF\xBD.txt", text_bytes("hi"), 0, 0644, false, true}));
  EXPECT_EQ((*entries)[1], (ZipEntry{"docs/", {}, 0, 0755, true, false}));

  // A directory with data and a wrong CRC reads without complaint.
  RawMember dir_data = dir;
  dir_data.data = text_bytes("junk");
  dir_data.size = 4;
  const auto with_data = read_zip(raw_archive({dir_data}));
  ASSERT_TRUE(with_data) << with_data.error();
  EXPECT_EQ((*with_data)[0].data, text_bytes("junk"));
}

TEST(ZipFormat, MalformedArchivesFailWithTheirText) {
  const Bytes good = raw_archive({RawMember{}});
  auto patched = [&](size_t at, const Bytes& bytes) {
    Bytes out = good;
    std::copy(bytes.begin(), bytes.end(), out.begin() + static_cast<ptrdiff_t>(at));
    return out;
  };
  const size_t central = 37;  // the central header follows one local record
  // The central header alone, its local header offset pointing just past it.
  Bytes lone_central(good.begin() + central, good.end() - 22);
  lone_central[42] = static_cast<uint8_t>(lone_central.size());
  RawMember stored_bad_crc;
  stored_bad_crc.data = text_bytes("ho");
  RawMember method12;
  method12.method = 12;
  RawMember cut_deflate;
  cut_deflate.method = 8;
  cut_deflate.data = hex("01 0200 FDFF 68");
  RawMember bad_block;
  bad_block.method = 8;
  bad_block.data = hex("07");
  // Declares 2 bytes but decodes to 11: the decoder stops once the declared
  // size is passed, whatever the stream would still produce.
  RawMember longer;
  longer.method = 8;
  longer.data = hex("01 0B00 F4FF") + "hello world";

  struct Case {
    const char* what;
    Bytes archive;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"shorter than an end record", Bytes(21, 0),
       "cannot find the end-of-central-directory record"},
      {"no end signature", Bytes(64, 0), "cannot find the end-of-central-directory record"},
      {"directory offset past the end", end_record(1, 0xFFFFFFF0),
       "central directory record is missing its signature"},
      {"directory offset on the local header", patched(good.size() - 6, hex("00000000")),
       "central directory record is missing its signature"},
      {"central header cut short", hex("504B0102") + end_record(1, 0), "truncated zip record"},
      {"name runs past the end", patched(central + 28, hex("FFFF")),
       "truncated central directory name"},
      {"local offset past the end", patched(central + 42, hex("FFFFFFFF")),
       "a.txt: local header is missing its signature"},
      {"local offset on the wrong bytes", patched(central + 42, hex("01000000")),
       "a.txt: local header is missing its signature"},
      {"local header cut short", lone_central + hex("504B0304") + end_record(1, 0),
       "truncated zip record"},
      {"gigantic compressed size", patched(central + 20, hex("FFFFFFFF")),
       "a.txt: compressed data runs past the end of the archive"},
      {"altered stored data", raw_archive({stored_bad_crc}), "a.txt: bad CRC or length"},
      {"wrong uncompressed size", patched(central + 24, hex("03000000")),
       "a.txt: bad CRC or length"},
      {"method 12", raw_archive({method12}), "a.txt: unsupported compression method 12"},
      {"deflate stream cut short", raw_archive({cut_deflate}), "a.txt: buffer error"},
      {"invalid deflate block", raw_archive({bad_block}), "a.txt: invalid block type"},
      {"decodes past its declared size", raw_archive({longer}), "a.txt: bad CRC or length"},
  };
  for (const Case& c : cases) {
    const auto result = read_zip(c.archive);
    ASSERT_FALSE(result) << c.what;
    EXPECT_EQ(result.error(), c.error) << c.what;
  }
}

TEST(ZipFormat, SharedMemberDataCountsAgainstTheBudgetEveryTime) {
  // Three directory records naming one local record of 4 bytes: 12 bytes to
  // decode in all, over a budget of 10.
  Bytes archive = raw_archive({RawMember{"f", text_bytes("data"), 0, 0xADF3F363, 4}});
  const Bytes central(archive.begin() + 35, archive.end() - 22);
  archive.resize(35);
  archive = archive + central + central + central + end_record(3, 35);
  const auto within = read_zip(archive, 12);
  ASSERT_TRUE(within) << within.error();
  EXPECT_EQ(within->size(), 3u);
  const auto over = read_zip(archive, 10);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error(), "f: archive data exceeds 10 bytes");
}

}  // namespace
}  // namespace zl::archive
