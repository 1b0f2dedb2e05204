#include <gtest/gtest.h>

#include "computer/datautils/tests/data_fixture.hpp"

namespace zl::datautils {
namespace {

using testing::Answer;
using testing::fails;
using testing::ok;

class CmpBase64 : public testing::DataToolTest {};

TEST_F(CmpBase64, Cmp) {
  put("a", "abc\n");
  put("b", "abd\n");
  put("same", "abc\n");
  put("lines", "x\ny\nzq");
  put("lines2", "x\ny\nzr");
  put("short", "ab");
  put("long", "abc");
  put("v1", "abc");
  put("v2", "aXcY");
  put("hi", std::string("\x01\xff", 2));
  put("hi2", std::string("\x08\x00", 2));
  mkdir("dir");
  struct Case {
    std::vector<std::string> args;
    Answer expected;
  };
  const std::vector<Case> cases = {
      {{"cmp", "a", "same"}, ok("")},
      {{"cmp", "a", "a"}, ok("")},
      {{"cmp", "a", "b"}, fails(1, "", "a b differ: byte 3, line 1\n")},
      {{"cmp", "-s", "a", "b"}, fails(1, "")},
      {{"cmp", "lines", "lines2", "ignored"},
       fails(1, "", "lines lines2 differ: byte 6, line 3\n")},
      {{"cmp", "short", "long"}, fails(1, "cmp: EOF on short after byte 2")},
      {{"cmp", "long", "short"}, fails(1, "cmp: EOF on short after byte 2")},
      {{"cmp", "--quiet", "short", "long"}, fails(1, "")},
      {{"cmp", "-l", "v1", "v2"}, fails(1, "cmp: EOF on v1 after byte 3", "     2 142 130\n")},
      {{"cmp", "-l", "-s", "v1", "v1"}, ok("")},
      {{"cmp", "--verbose", "hi", "hi2"}, fails(1, "", "     1 1 10\n     2 377 0\n")},
      {{"cmp", "a"}, fails(2, "cmp: missing operand\nUsage: cmp [OPTION]... FILE1 [FILE2]")},
      {{"cmp", "missing", "dir"}, fails(1, "cmp: missing: No such file or directory")},
      {{"cmp", "a", "dir"}, fails(1, "cmp: dir: Is a directory")},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    EXPECT_EQ(run(args), c.expected) << ::testing::PrintToString(c.args);
  }
  // Either side may be standard input.
  EXPECT_EQ(run({"cmp", "-", "a"}, "abc\n"), ok(""));
  EXPECT_EQ(run({"cmp", "a", "-"}, "abX"), fails(1, "", "a - differ: byte 3, line 1\n"));
}

TEST_F(CmpBase64, Base64) {
  std::string hundred;
  for (int i = 0; i < 100; ++i) hundred.push_back(static_cast<char>('a' + i % 26));
  struct Case {
    std::vector<std::string> args;
    std::string input;
    Answer expected;
  };
  const std::vector<Case> cases = {
      {{"base64"}, "hello", ok("aGVsbG8=\n")},
      {{"base64", "-w", "4"}, "hello", ok("aGVs\nbG8=\n")},
      {{"base64"}, "", ok("\n")},
      {{"base64", "-w", "0"}, "", ok("\n")},
      {{"base64"}, std::string("\xff\xfe\xfd\x00", 4), ok("//79AA==\n")},
      {{"base64", "-w", "4"}, "abc", ok("YWJj\n")},
      {{"base64", "-d"}, "aGVsbG8=", ok("hello")},
      {{"base64", "-d"}, "aGVsbG8", ok("hello")},
      {{"base64", "--decode"}, "aGVs bG8=\n", ok("hello")},
      {{"base64", "-d"}, "aGVs\nbG8=garbage!", ok("hello")},
      {{"base64", "-d"}, "aGVsbG8!=", fails(1, "base64: invalid input")},
      {{"base64", "-di"}, "aGVsbG8!=", ok("hello")},
      {{"base64", "-d", "-i"}, "aG\xc3\xa9VsbG8=", ok("hello")},
      {{"base64", "-d"}, "aG\xe3\x80\x80VsbG8=", ok("hello")},  // U+3000 is white space
      {{"base64", "-d"}, "//79", ok("\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD")},
      {{"base64", "-w", "x"}, "", fails(2, "base64: invalid wrap size: 'x'")},
      // A read failure comes before a bad wrap value.
      {{"base64", "-w", "x", "missing"},
       "",
       fails(1, "base64: missing: No such file or directory")},
      {{"base64", "-d", "-w", "x"}, "aGk=", ok("hi")},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    EXPECT_EQ(run(args, c.input), c.expected) << ::testing::PrintToString(c.args);
  }
  const std::string wrapped = run({"base64"}, hundred).out;
  ASSERT_EQ(wrapped.size(), 76u + 1 + 60 + 1);
  EXPECT_EQ(wrapped[76], '\n');
  EXPECT_EQ(run({"base64", "-d"}, wrapped), ok(hundred));
  const std::string unwrapped = run({"base64", "--wrap=0"}, hundred).out;
  EXPECT_EQ(unwrapped, wrapped.substr(0, 76) + wrapped.substr(77));
}

}  // namespace
}  // namespace zl::datautils
