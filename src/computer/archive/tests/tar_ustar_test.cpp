// ustar bytes: exact header fields as written, long-name splitting, and a
// reader that turns every damaged or foreign archive into its message.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "computer/archive/ustar.hpp"

namespace zl::archive {
namespace {

using Bytes = std::vector<uint8_t>;

TarEntry file(std::string name, std::string data, std::string owner = "alice") {
  TarEntry e;
  e.name = std::move(name);
  e.owner = owner;
  e.group = "staff";
  e.data.assign(data.begin(), data.end());
  e.size = e.data.size();
  e.mtime = 1789635600;
  e.mode = 0644;
  e.kind = '0';
  return e;
}

Bytes archive_of(const std::vector<TarEntry>& entries) {
  auto bytes = write_tar(entries);
  EXPECT_TRUE(bytes.has_value()) << bytes.error();
  return bytes ? *bytes : Bytes{};
}

std::string field(const Bytes& block, size_t offset, size_t length) {
  return std::string(block.begin() + offset, block.begin() + offset + length);
}

// Rewrites a header's checksum after a test changed it.
void reseal(Bytes& archive, size_t header = 0) {
  unsigned sum = 0;
  for (size_t i = 0; i < 512; ++i) {
    sum += (i >= 148 && i < 156) ? ' ' : archive[header + i];
  }
  char text[9];
  std::snprintf(text, sizeof text, "%06o", sum);
  std::copy(text, text + 6, archive.begin() + header + 148);
  archive[header + 154] = 0;
  archive[header + 155] = ' ';
}

TEST(Ustar, HeaderFieldsAreWrittenExactly) {
  TarEntry link;
  link.name = "l";
  link.link_target = "f";
  link.owner = "root";
  link.group = "wheel";
  link.mode = 0777;
  link.mtime = 8;
  link.kind = '2';
  const Bytes a = archive_of({file("f", "hello"), link});
  // header, one data block, header, two end blocks
  ASSERT_EQ(a.size(), 5u * 512);
  EXPECT_EQ(field(a, 0, 2), std::string("f\0", 2));
  EXPECT_EQ(field(a, 100, 8), std::string("0000644\0", 8));
  EXPECT_EQ(field(a, 108, 8), std::string("0001750\0", 8));  // alice: 1000
  EXPECT_EQ(field(a, 116, 8), std::string("0001750\0", 8));
  EXPECT_EQ(field(a, 124, 12), std::string("00000000005\0", 12));
  EXPECT_EQ(field(a, 136, 12), std::string("15252726020\0", 12));
  EXPECT_EQ(a[154], 0);
  EXPECT_EQ(a[155], ' ');
  EXPECT_EQ(a[156], '0');
  EXPECT_EQ(field(a, 257, 8), std::string("ustar\0"
                                          "00",
                                          8));
  EXPECT_EQ(field(a, 265, 6), std::string("alice\0", 6));
  EXPECT_EQ(field(a, 297, 6), std::string("staff\0", 6));
  EXPECT_EQ(field(a, 329, 16), std::string("0000000\0"
                                           "0000000\0",
                                           16));
  EXPECT_EQ(field(a, 512, 6), std::string("hello\0", 6));
  Bytes resealed = a;
  reseal(resealed);
  EXPECT_EQ(resealed, a);

  const size_t h = 1024;
  EXPECT_EQ(field(a, h + 108, 16), std::string("0000000\0"
                                               "0000000\0",
                                               16));  // root: 0
  EXPECT_EQ(a[h + 156], '2');
  EXPECT_EQ(field(a, h + 157, 2), std::string("f\0", 2));
  EXPECT_EQ(field(a, h + 124, 12), std::string("00000000000\0", 12));
  EXPECT_TRUE(std::all_of(a.begin() + 1536, a.end(), [](uint8_t b) { return b == 0; }));
}

TEST(Ustar, RoundTripKeepsEveryFieldAndCutsNames) {
  TarEntry dir = file("d/", "");
  dir.kind = '5';
  dir.mode = 07755;
  TarEntry link = file("d/l", "");
  link.kind = '2';
  link.link_target = "../x";
  TarEntry data = file("d/f", std::string(1000, 'x'), std::string(40, 'o'));
  data.group = std::string(35, 'g');
  data.mtime = 8589934591;  // the largest 11-digit value
  const auto back = read_tar(archive_of({dir, link, data}));
  ASSERT_TRUE(back.has_value()) << back.error();
  data.owner.resize(31);
  data.group.resize(31);
  EXPECT_EQ(*back, (std::vector<TarEntry>{dir, link, data}));
}

TEST(Ustar, LongNamesSplitAtTheFirstQualifyingSlash) {
  struct Case {
    std::string name;
    std::string prefix;  // empty: stored whole
    bool fails;
  };
  const std::string hundred(100, 'n');
  const std::vector<Case> cases = {
      {hundred, "", false},
      {std::string(50, 'p') + "/" + std::string(50, 'n'), std::string(50, 'p'), false},
      {std::string(158, 'p') + "/n", "", true},
      {std::string(100, 'a') + "/" + std::string(48, 'b') + "/" + std::string(100, 'c'),
       std::string(100, 'a') + "/" + std::string(48, 'b'), false},
      {std::string(101, 'n'), "", true},
  };
  for (const Case& c : cases) {
    const auto bytes = write_tar(std::vector<TarEntry>{file(c.name, "")});
    if (c.fails) {
      ASSERT_FALSE(bytes.has_value()) << c.name.size();
      EXPECT_EQ(bytes.error(), "tar: " + c.name + ": file name is too long for the ustar format");
      continue;
    }
    ASSERT_TRUE(bytes.has_value()) << c.name.size();
    const std::string stored_prefix = field(*bytes, 345, 155);
    EXPECT_EQ(stored_prefix.substr(0, stored_prefix.find('\0')), c.prefix);
    if (c.name.size() == 100) {
      EXPECT_EQ(field(*bytes, 0, 100), c.name);  // no NUL
    }
    const auto back = read_tar(*bytes);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->at(0).name, c.name);
  }
}

TEST(Ustar, ValuesThatDoNotFitAreRefused) {
  TarEntry link = file("l", "");
  link.kind = '2';
  link.link_target = std::string(101, 't');
  TarEntry late = file("old", "");
  late.mtime = 8589934592;
  TarEntry fits = file("ok", "");
  const std::vector<std::pair<TarEntry, std::string>> cases = {
      {link, "tar: l: link target is too long for the ustar format"},
      {late, "tar: 8589934592: value does not fit a ustar 11-digit field"},
  };
  for (const auto& [entry, message] : cases) {
    const auto bytes = write_tar(std::vector<TarEntry>{fits, entry});
    ASSERT_FALSE(bytes.has_value());
    EXPECT_EQ(bytes.error(), message);
  }
  std::vector<uint8_t> narrow(8, 'x');
  EXPECT_FALSE(write_octal_field(narrow, 8, 010000000));
  EXPECT_EQ(narrow, std::vector<uint8_t>(8, 'x'));
  EXPECT_TRUE(write_octal_field(narrow, 8, 07777777));
}

TEST(Ustar, DamagedArchivesGiveTheirMessage) {
  const Bytes good = archive_of({file("a", "0123456789"), file("b", "")});
  const std::string not_tar = "tar: This does not look like a tar archive";
  const std::string eof = "tar: Unexpected EOF in archive";

  Bytes flipped = good;
  flipped[3] ^= 1;
  Bytes cut_in_data(good.begin(), good.begin() + 512 + 5);
  Bytes huge = good;  // a size no archive can hold
  std::copy_n("77777777777", 11, huge.begin() + 124);
  reseal(huge);
  Bytes foreign(600, 'z');

  const std::vector<std::pair<Bytes, std::string>> failures = {
      {flipped, not_tar}, {foreign, not_tar}, {cut_in_data, eof}, {huge, eof}};
  for (const auto& [bytes, message] : failures) {
    const auto r = read_tar(bytes);
    ASSERT_FALSE(r.has_value()) << message;
    EXPECT_EQ(r.error(), message);
  }

  // Short or empty data, and an archive cut right after a zero-size header.
  EXPECT_EQ(read_tar(Bytes{}).value(), std::vector<TarEntry>{});
  EXPECT_EQ(read_tar(Bytes(511, 7)).value(), std::vector<TarEntry>{});
  const Bytes cut_after_b(good.begin(), good.begin() + 3 * 512);
  const auto r = read_tar(cut_after_b);
  ASSERT_TRUE(r.has_value()) << r.error();
  ASSERT_EQ(r->size(), 2u);
  EXPECT_EQ(r->at(1).name, "b");
}

TEST(Ustar, ForeignNumberFieldsAreReadLeniently) {
  Bytes a = archive_of({file("a", "0123456789")});
  std::copy_n("00000000012 ", 12, a.begin() + 124);  // size 10 ending in a space
  reseal(a);
  // chksum with a leading space, five digits and a NUL, as some writers do
  unsigned sum = 0;
  for (size_t i = 0; i < 512; ++i) sum += (i >= 148 && i < 156) ? ' ' : a[i];
  ASSERT_LT(sum, 32768u);
  char text[8];
  std::snprintf(text, sizeof text, " %05o", sum);
  std::copy(text, text + 6, a.begin() + 148);
  a[154] = 0;
  a[155] = ' ';
  const auto r = read_tar(a);
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_EQ(r->at(0).size, 10u);
  EXPECT_EQ(std::string(r->at(0).data.begin(), r->at(0).data.end()), "0123456789");
}

TEST(Ustar, LongNameMembersAndTypeFlags) {
  TarEntry long1 = file("long-name", "first-long-name");
  long1.kind = 'L';
  TarEntry long2 = file("long-name", std::string("second/long/name\0junk", 21));
  long2.kind = 'L';
  TarEntry link_name = file("long-name", "far/target");
  link_name.kind = 'K';
  TarEntry link = file("short", "");
  link.kind = '2';
  link.link_target = "t";
  const auto r = read_tar(archive_of({long1, long2, file("short", "x"), link_name, link}));
  ASSERT_TRUE(r.has_value()) << r.error();
  ASSERT_EQ(r->size(), 2u);
  EXPECT_EQ(r->at(0).name, "second/long/name");
  EXPECT_EQ(r->at(1).name, "short");
  EXPECT_EQ(r->at(1).link_target, "far/target");

  struct FlagCase {
    uint8_t flag;
    std::string message;  // empty: read as a regular file
  };
  const std::vector<FlagCase> flags = {
      {0, ""},
      {'7', ""},
      {'1', "tar: h: Unsupported entry type '1'; refusing rather than dropping it"},
      {'x', "tar: h: Unsupported entry type 'x'; refusing rather than dropping it"},
      {0x01, "tar: h: Unsupported entry type '\\001'; refusing rather than dropping it"},
      {' ', "tar: h: Unsupported entry type '\\040'; refusing rather than dropping it"},
  };
  for (const FlagCase& c : flags) {
    Bytes a = archive_of({file("h", "")});
    a[156] = c.flag;
    reseal(a);
    const auto read = read_tar(a);
    if (c.message.empty()) {
      ASSERT_TRUE(read.has_value()) << int(c.flag);
      EXPECT_EQ(read->at(0).kind, '0');
    } else {
      ASSERT_FALSE(read.has_value()) << int(c.flag);
      EXPECT_EQ(read.error(), c.message);
    }
  }
}

}  // namespace
}  // namespace zl::archive
