#include <gtest/gtest.h>

#include "computer/datautils/tests/data_fixture.hpp"

namespace zl::datautils {
namespace {

using testing::Answer;
using testing::fails;
using testing::ok;

class Dumps : public testing::DataToolTest {};

std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (const int v : values) out.push_back(static_cast<char>(v));
  return out;
}

TEST_F(Dumps, OdTypesAndRadixes) {
  struct Case {
    std::vector<std::string> args;
    std::string input;
    Answer expected;
  };
  const std::vector<Case> cases = {
      {{"od"}, "", ok("0000000\n")},
      {{"od", "-A", "x"}, "", ok("000000\n")},
      {{"od", "-A", "n"}, "", ok("")},
      {{"od"}, "ab\n", ok("0000000 061141 000012\n0000003\n")},
      {{"od"}, "abc", ok("0000000 061141 000143\n0000003\n")},
      {{"od", "-c"},
       bytes({0, 7, 8, 9, 10, 11, 12, 13, 'A', 127, 200}),
       ok("0000000  \\0  \\a  \\b  \\t  \\n  \\v  \\f  \\r   A 177 310\n0000013\n")},
      {{"od", "-t", "a"}, "A\x01", ok("0000000   A 001\n0000002\n")},
      {{"od", "-t", "d1"}, bytes({5, 42, 200}), ok("0000000   5  42 200\n0000003\n")},
      {{"od", "-b"}, "\b", ok("0000000 010\n0000001\n")},
      {{"od", "--format=x1", "-A", "d"}, "\xff", ok("0000000 ff\n0000001\n")},
      {{"od", "-A", "n", "-t", "x1"}, "A", ok(" 41\n")},
      // The flags rank by presence, not order: c over b over x over d.
      {{"od", "-x", "-c"}, "A", ok("0000000   A\n0000001\n")},
      {{"od", "-dx"}, "A", ok("0000000 41\n0000001\n")},
      {{"od", "-t", "x2"},
       "A",
       fails(2, "od: this world models -t c, a, x1, o1, d1 and o2, not 'x2'")},
      {{"od", "-A", "dd"},
       "",
       fails(2, "od: invalid output address radix 'dd'; it must be one character from [doxn]")},
      // The radix is checked before the type, the input before the numbers.
      {{"od", "-A", "q", "-t", "x2"},
       "",
       fails(2, "od: invalid output address radix 'q'; it must be one character from [doxn]")},
      {{"od", "-j", "x", "missing"}, "", fails(1, "od: missing: No such file or directory")},
      {{"od", "-j", "x"}, "", fails(2, "od: invalid skip 'x'")},
      {{"od", "-N", "-4"}, "abc", fails(2, "od: invalid byte count '-4'")},
      {{"od", "-N", ""}, "abc", fails(2, "od: invalid byte count ''")},
      {{"od", "-N", "+4", "-t", "x1"}, "abcdef", ok("0000000 61 62 63 64\n0000004\n")},
      {{"od", "-j", "3", "-t", "x1"}, "0123456789", ok("0000000 33 34 35 36 37 38 39\n0000007\n")},
      {{"od", "-j", "99"}, "0123456789", ok("0000000\n")},
      {{"od", "-j", "18446744073709551615", "-N", "18446744073709551615"}, "x", ok("0000000\n")},
      {{"od", "-j", "18446744073709551616"},
       "x",
       fails(2, "od: invalid skip '18446744073709551616'")},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    EXPECT_EQ(run(args, c.input), c.expected) << ::testing::PrintToString(c.args);
  }
}

TEST_F(Dumps, OdSqueezesRepeatedLines) {
  const std::string a16(16, 'a'), b16(16, 'b');
  EXPECT_EQ(run({"od", "-t", "x1"}, a16 + a16 + a16),
            ok("0000000 61 61 61 61 61 61 61 61 61 61 61 61 61 61 61 61\n*\n0000060\n"));
  EXPECT_EQ(run({"od", "-v", "-A", "n", "-t", "x1", "-N", "48"}, a16 + a16 + a16 + "z"),
            ok(std::string(" 61 61 61 61 61 61 61 61 61 61 61 61 61 61 61 61\n")
                   .append(" 61 61 61 61 61 61 61 61 61 61 61 61 61 61 61 61\n"
                           " 61 61 61 61 61 61 61 61 61 61 61 61 61 61 61 61\n")));
  // A new line resets the comparison; a short last chunk always prints.
  const std::string a_line = "0000000 060541 060541 060541 060541 060541 060541 060541 060541\n";
  const std::string b_line = "0000060 061142 061142 061142 061142 061142 061142 061142 061142\n";
  EXPECT_EQ(run({"od"}, a16 + a16 + a16 + b16 + b16 + "a"),
            ok(a_line + "*\n" + b_line + "*\n0000120 000141\n0000121\n"));
  // Only the first operand is dumped.
  put("a", "A");
  put("b", "B");
  EXPECT_EQ(run({"od", "-c", "a", "b"}), ok("0000000   A\n0000001\n"));
}

TEST_F(Dumps, Hexdump) {
  struct Case {
    std::vector<std::string> args;
    std::string input;
    Answer expected;
  };
  const std::vector<Case> cases = {
      {{"hexdump"}, "ab\n", ok("0000000 061141 000012\n0000003\n")},
      {{"hexdump"}, "", ok("0000000\n")},
      {{"hexdump", "-C"}, "", ok("00000000\n")},
      {{"hexdump", "-C"},
       "hello\n",
       ok("00000000  68 65 6c 6c 6f 0a" + std::string(59 - 27, ' ') + "|hello.|\n00000006\n")},
      {{"hexdump", "--canonical"},
       "0123456789abcdef",
       ok("00000000  30 31 32 33 34 35 36 37 38 39 61 62 63 64 65 66  |0123456789abcdef|\n"
          "00000010\n")},
      {{"hexdump", "-C"},
       "0123456789\x01",
       ok("00000000  30 31 32 33 34 35 36 37 38 39 01" + std::string(59 - 42, ' ') +
          "|0123456789.|\n0000000b\n")},
      {{"hexdump", "-x"}, "ab", ok("0000000 6261\n0000002\n")},
      {{"hexdump", "-d"}, "abc", ok("0000000 25185 00099\n0000003\n")},
      {{"hexdump", "-b"}, "A", ok("0000000 101\n0000001\n")},
      {{"hexdump", "-c"},
       bytes({7, 13, 0, 9, 10, 11, 'z'}),
       ok("0000000 007 015  \\0  \\t  \\n 013   z\n0000007\n")},
      // First match wins: C, c, b, x, d.
      {{"hexdump", "-x", "-b"}, "A", ok("0000000 101\n0000001\n")},
      {{"hexdump", "-s", "1", "-n", "2", "-x"}, "abcd", ok("0000000 6362\n0000002\n")},
      {{"hexdump", "-s", "x"}, "", fails(2, "hexdump: invalid skip 'x'")},
      {{"hexdump", "-n", "-1"}, "", fails(2, "hexdump: invalid length '-1'")},
      {{"hexdump", "-C"},
       std::string(48, '\0'),
       ok("00000000  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  |................|\n*\n"
          "00000030\n")},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    EXPECT_EQ(run(args, c.input), c.expected) << ::testing::PrintToString(c.args);
  }
}

TEST_F(Dumps, Xxd) {
  std::string twenty;
  for (int i = 0; i < 20; ++i) twenty.push_back(static_cast<char>('A' + i));
  struct Case {
    std::vector<std::string> args;
    std::string input;
    Answer expected;
  };
  const std::vector<Case> cases = {
      {{"xxd"}, "hello\n", ok("00000000: 6865 6c6c 6f0a" + std::string(27, ' ') + "hello.\n")},
      {{"xxd"}, "", ok("")},
      {{"xxd", "-g", "0", "-c", "4"}, "abcd", ok("00000000: 61626364  abcd\n")},
      {{"xxd", "-c", "0"}, "ab", ok("00000000: 61  a\n00000001: 62  b\n")},
      {{"xxd", "-g", "18446744073709551615"},
       "abc",
       ok("00000000: 616263" + std::string(26 + 2, ' ') + "abc\n")},
      {{"xxd", "-c", "5", "-g", "3"},
       "abcdef\x7f",
       ok("00000000: 616263 6465  abcde\n00000005: 667f" + std::string(9, ' ') + "f.\n")},
      {{"xxd", "-u"}, "o\n", ok("00000000: 6F0A" + std::string(37, ' ') + "o.\n")},
      {{"xxd", "-s", "2", "-g", "0"},
       twenty,
       ok("00000000: 434445464748494a4b4c4d4e4f505152  CDEFGHIJKLMNOPQR\n"
          "00000010: 5354" +
          std::string(28, ' ') + "  ST\n")},
      {{"xxd", "-l", "1", "--seek=+1"}, "abc", ok("00000000: 62" + std::string(37, ' ') + "  b\n")},
      {{"xxd", "-p"},
       std::string(40, '\x11'),
       ok(std::string(60, '1') + "\n" + std::string(20, '1') + "\n")},
      {{"xxd", "-p", "-c", "4"}, "abcd", ok("61626364\n")},
      {{"xxd", "-p", "-u"}, "\xab", ok("AB\n")},
      {{"xxd", "-c", "-1"}, "", fails(2, "xxd: invalid number of columns: '-1'")},
      {{"xxd", "-g", "x"}, "", fails(2, "xxd: invalid group size: 'x'")},
      // Columns and group size are checked before reading, seek and length after.
      {{"xxd", "-c", "x", "missing"}, "", fails(2, "xxd: invalid number of columns: 'x'")},
      {{"xxd", "-s", "x", "missing"}, "", fails(1, "xxd: missing: No such file or directory")},
      {{"xxd", "-s", "x"}, "", fails(2, "xxd: invalid seek 'x'")},
      {{"xxd", "-l", ""}, "", fails(2, "xxd: invalid length ''")},
      // The padded hex column is at most 65535 wide.
      {{"xxd", "-c", "30000", "-g", "0"},
       "a",
       ok("00000000: 61" + std::string(59998 + 2, ' ') + "a\n")},
      {{"xxd", "-c", "30000"}, "a", fails(2, "xxd: invalid number of columns: '30000'")},
      {{"xxd", "-c", "18446744073709551615"},
       "a",
       fails(2, "xxd: invalid number of columns: '18446744073709551615'")},
      {{"xxd", "-p", "-c", "18446744073709551615"}, "ab", ok("6162\n")},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    EXPECT_EQ(run(args, c.input), c.expected) << ::testing::PrintToString(c.args);
  }
}

TEST_F(Dumps, XxdRevert) {
  // A full line's character column holds hex digits too; the column count
  // keeps them out.
  const std::string line = "0123456789abcdef";
  const std::string dump = run({"xxd"}, line + line + "xyz\n").out;
  EXPECT_EQ(run({"xxd", "-r"}, dump), ok(line + line + "xyz\n"));
  EXPECT_EQ(run({"xxd", "-r", "-c", "4"}, dump), ok("01230123xyz\n"));
  EXPECT_EQ(run({"xxd", "-r", "-p"}, "68 69 0a"), ok("hi\n"));
  EXPECT_EQ(run({"xxd", "-r", "-p"}, "6"), ok(""));
  EXPECT_EQ(run({"xxd", "-r", "-p"}, "6869\n0a\n"), ok("hi\n"));
  // Without -p only the text after the first ":" counts; bytes that are not
  // UTF-8 come out replaced.
  EXPECT_EQ(run({"xxd", "-r"}, "ab: 41 42\nff fe\n"), ok("AB\xEF\xBF\xBD\xEF\xBF\xBD"));
  put("d", "00000000: 6869  hi\n");
  EXPECT_EQ(run({"xxd", "-r", "d"}), ok("hi"));
  EXPECT_EQ(run({"xxd", "-r", "nope"}), fails(1, "xxd: nope: No such file or directory"));
}

TEST(HexPairs, ChunksThatAreNotByteValuesAreSkipped) {
  std::string out;
  hex_pairs("4142+4zz1", 2, out);
  EXPECT_EQ(out, "AB\x04\x01");
  out.clear();
  hex_pairs("+41+42", 3, out);
  EXPECT_EQ(out, "AB");
  out.clear();
  hex_pairs("100ff", 3, out);  // "100" is above 255, "ff" the short last chunk
  EXPECT_EQ(out, "\xff");
}

TEST_F(Dumps, OutputPastTheBoundIsRefused) {
  std::string big(16 << 20, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 256);
  put("big", big);
  EXPECT_EQ(run({"od", "-v", "big"}), fails(1, "od: output too large"));
  EXPECT_EQ(run({"hexdump", "-C", "-v", "big"}), fails(1, "hexdump: output too large"));
  EXPECT_EQ(run({"xxd", "big"}), fails(1, "xxd: output too large"));
  // Squeezed, the same size of input dumps in a few lines.
  put("zeros", std::string(16 << 20, '\0'));
  EXPECT_EQ(run({"od", "zeros"}).out,
            "0000000 000000 000000 000000 000000 000000 000000 000000 "
            "000000\n*\n100000000\n");
}

}  // namespace
}  // namespace zl::datautils
