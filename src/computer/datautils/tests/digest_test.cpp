#include "common/digest.hpp"

#include <gtest/gtest.h>

#include "computer/datautils/checksums.hpp"
#include "computer/datautils/tests/data_fixture.hpp"

namespace zl::datautils {
namespace {

using testing::Answer;
using testing::DataToolTest;
using testing::fails;
using testing::ok;

// Published test vectors; the lengths cover one block, the padding spilling
// into a second block (56 and 80 bytes) and many blocks.
TEST(Checksums, PublishedVectors) {
  struct Case {
    std::string input;
    std::string md5;
    std::string sha1;
  };
  const std::vector<Case> cases = {
      {"", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0", ""},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b", ""},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f", ""},
      {"1234567890123456789012345678901234567890123456789012345678901234567890123456789"
       "0",
       "57edf4a22be3c955ac49da2e2107b67a", ""},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "",
       "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {std::string(1000000, 'a'), "", "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
  };
  for (const Case& c : cases) {
    if (!c.md5.empty()) {
      EXPECT_EQ(hex_digest("md5sum", c.input), c.md5) << c.input.size();
    }
    if (!c.sha1.empty()) {
      EXPECT_EQ(hex_digest("sha1sum", c.input), c.sha1) << c.input.size();
    }
  }
  EXPECT_EQ(hex_digest("sha256sum", "abc"),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

class DigestTools : public DataToolTest {};

TEST_F(DigestTools, ComputeMode) {
  put("a", "abc");
  put("b", "");
  const std::string abc = hex_digest("sha256sum", "abc");
  const std::string empty = hex_digest("sha256sum", "");
  EXPECT_EQ(run({"sha256sum", "a", "b"}), ok(abc + "  a\n" + empty + "  b\n"));
  EXPECT_EQ(run({"md5sum"}, ""), ok("d41d8cd98f00b204e9800998ecf8427e  -\n"));
  EXPECT_EQ(run({"md5sum", "-", "-"}, "abc"),
            ok("900150983cd24fb0d6963f7d28e17f72  -\n900150983cd24fb0d6963f7d28e17f72  -\n"));
  // -b and -t change nothing.
  const Answer plain = run({"sha1sum", "a"});
  EXPECT_EQ(run({"sha1sum", "-b", "a"}), plain);
  EXPECT_EQ(run({"sha1sum", "--text", "a"}), plain);
  // The first unreadable operand is the whole answer.
  EXPECT_EQ(run({"sha256sum", "a", "missing", "b"}),
            fails(1, "sha256sum: missing: No such file or directory"));
  mkdir("dir");
  EXPECT_EQ(run({"md5sum", "dir"}), fails(1, "md5sum: dir: Is a directory"));
  EXPECT_EQ(run({"md5sum", "-x"}).code, 2u);
  EXPECT_EQ(run({"md5sum", "-x"}).err,
            "md5sum: invalid option -- 'x'\nUsage: md5sum [OPTION]... [FILE]...");
}

TEST_F(DigestTools, CheckMode) {
  put("a", "abc");
  put("b", "hello\n");
  put("c", "");
  const std::string listing = run({"md5sum", "a", "b", "c"}).out;
  put("sums", listing);
  EXPECT_EQ(run({"md5sum", "-c", "sums"}), ok("a: OK\nb: OK\nc: OK\n"));
  EXPECT_EQ(run({"md5sum", "--check"}, listing), ok("a: OK\nb: OK\nc: OK\n"));

  // Empty lines and lines without white space are skipped uncounted; "*"
  // and spaces before the name go; upper-case digits never match.
  std::string upper = hex_digest("md5sum", "abc");
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  put("mixed", "\nnowhitespace\n" + hex_digest("md5sum", "abc") + " *a\n" + upper + "  a\n" +
                   hex_digest("md5sum", "x") + "  b\n" + "00  nope\n");
  put("dir/x", "");
  put("more", "00  dir\n");
  Answer expected;
  expected.code = 1;
  expected.out =
      "a: OK\na: FAILED\nb: FAILED\nmd5sum: nope: No such file or directory\nnope: FAILED open "
      "or read\nmd5sum: dir: No such file or directory\ndir: FAILED open or read\n";
  expected.err = "md5sum: WARNING: 4 computed checksum did NOT match";
  expected.final = true;
  EXPECT_EQ(run({"md5sum", "-c", "mixed", "more"}), expected);

  // Every "-" reads standard input in full, as list and as listed file.
  const std::string stdin_text = "payload";
  put("list",
      hex_digest("sha1sum", stdin_text) + "  -\n" + hex_digest("sha1sum", stdin_text) + "  -\n");
  EXPECT_EQ(run({"sha1sum", "-c", "list"}, stdin_text), ok("-: OK\n-: OK\n"));

  // An unreadable check list ends the command, dropping earlier lines.
  EXPECT_EQ(run({"md5sum", "-c", "sums", "missing"}),
            fails(1, "md5sum: missing: No such file or directory"));
}

TEST_F(DigestTools, NamesAreMatchedExactly) {
  const std::vector<std::string> args{"MD5SUM"};
  const std::span<const std::string> all(args);
  const shell::CommandCall call{sh.machine, "MD5SUM", "md5sum", all, all.subspan(1),
                                "",         sh.now,   sh.host,  0};
  EXPECT_FALSE(dispatch(call));
  const std::vector<std::string> other{"cat"};
  const shell::CommandCall cat{sh.machine, "cat",  "cat",   other, std::span(other).subspan(1),
                               "",         sh.now, sh.host, 0};
  EXPECT_FALSE(dispatch(cat));
}

}  // namespace
}  // namespace zl::datautils
