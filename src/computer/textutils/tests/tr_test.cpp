// tr: translation, deletion, squeezing and the set notation.

#include <gtest/gtest.h>

#include "computer/textutils/tests/line_tool_fixture.hpp"

namespace zl::textutils {
namespace {

using testing::Case;
using testing::expect_fed;
using testing::fails;
using testing::LineShell;
using testing::ok;

TEST(Tr, Modes) {
  LineShell s;
  expect_fed(s, {
                    {"tr a-z A-Z", "hello", ok("HELLO")},
                    {"tr '[:lower:]' '[:upper:]'", "hello", ok("HELLO")},
                    {"tr abc x", "aabbcc", ok("xxxxxx")},
                    {"tr aa xy", "a", ok("x")},
                    {"tr -c a x", "abc", ok("axx")},
                    {"tr -c -t a xyz", "abc", ok("axx")},
                    {"tr -c a xyz", "abc", ok("azz")},
                    {"tr -t abc xy", "abcd", ok("xyyd")},
                    {"tr -d a-c", "abcdef", ok("def")},
                    {"tr -cd a-c", "abcdef", ok("abc")},
                    {"tr -ds a b", "aabbbc", ok("bc")},
                    {"tr -d a b", "aabbbc", ok("bbbc")},
                    {"tr -s a", "aaabaa", ok("aba")},
                    {"tr -cs a", "abbbcc", ok("abc")},
                    {"tr -s ' '", "a   b", ok("a b")},
                    {"tr -cs '[:alnum:]' '\\n'", "hello, world!", ok("hello\nworld\n")},
                    {"tr -s a-z x", "aab", ok("x")},
                    {"tr abc ''", "aabbcd", ok("abcd")},
                    {"tr -d abc ''", "aabbcd", ok("d")},
                    {"tr - _", "a-b-", ok("a_b_")},
                    {"tr x y", "h\xC3\xA9x", ok("h\xC3\xA9y")},
                    {"tr \xC3\xA9 e", "caf\xC3\xA9", ok("cafe")},
                    {"tr -d '\\n'", "a\nb\n", ok("ab")},
                    {"tr -t '' xyz", "abc", ok("abc")},
                    {"tr -ct '' xyz", "abc", ok("abc")},
                    {"tr -cd ''", "abc", ok("")},
                });
  for (const std::string line : {"tr a b", "tr -d a", "tr -s a", "tr -cs a b", "tr -d a b"}) {
    EXPECT_EQ(s.feed(line, ""), ok("")) << line;
  }
}

TEST(Tr, SetNotation) {
  LineShell s;
  expect_fed(s, {
                    {"tr abc '[x*]'", "abcd", ok("xxxd")},
                    {"tr abc 'y[x*]'", "abcd", ok("yxxd")},
                    {"tr abcd '[x*2]y'", "abcde", ok("xxyye")},
                    {"tr abcdefghij '[x*010]'", "abcdefghij", ok("xxxxxxxxxx")},
                    {"tr abcdefghij '[x*010]y'", "abcdefghij", ok("xxxxxxxxyy")},
                    {"tr ab '[x*0]y'", "ab", ok("yy")},
                    {"tr ab '[x*q]y'", "ab", ok("yy")},
                    {"tr ab '[x*-1]y'", "ab", ok("yy")},
                    {"tr abc '[*3]'", "abc", ok("???")},
                    {"tr abc '[\xC3\xA9*2]x'", "abc", ok("\xC3\xA9\xC3\xA9x")},
                    {"tr abc '[\\n*]'", "abc", ok("\n\n\n")},
                    {"tr '[:alpha:' 1-8", "[:alph", ok("123456")},
                    {"tr '[a-c]' 1-5", "[abc]", ok("12345")},
                    {"tr '[=e=]' 1-5", "[=e]", ok("1235")},
                    {"tr a- xy", "a-", ok("xy")},
                    {"tr -- -a xy", "a-", ok("yx")},
                    {"tr a-] xyz", "a-]", ok("xyz")},
                    {"tr a-a x", "ab", ok("xb")},
                    {"tr '\\\\' x", "a\\b", ok("axb")},
                    {"tr '\\q' xy", "\\q", ok("xy")},
                    {"tr 'a\\' xy", "a\\", ok("xy")},
                    {"tr '\\-' xy", "-\\", ok("yx")},
                    {"tr '[:digit:]' '[x*]'", "a1b22", ok("axbxx")},
                    {"tr -d '[:punct:]'", "a!b/c:d@e[f`g{h~", ok("abcdefgh")},
                    {"tr -d '[:space:]'", "a b\tc\nd\ve\ff\rg", ok("abcdefg")},
                    {"tr -d '[:cntrl:]'",
                     std::string("a\0b\x1f"
                                 "c\x7f",
                                 6),
                     ok("abc")},
                    {"tr -d '[:xdigit:]'", "0aFgG9z", ok("gGz")},
                    {"tr -cd '[:print:]'", "a\tb~\x7f", ok("ab~")},
                    {"tr -cd '[:graph:]'", "a b~", ok("ab~")},
                    {"tr -d '[:blank:]'", "a b\tc\n", ok("abc\n")},
                });
}

TEST(Tr, HugeSetsStayCheap) {
  LineShell s;
  expect_fed(s, {
                    // A repeat far beyond memory, and a range over every character.
                    {"tr abc '[x*99999999999999]y'", "abc", ok("xxx")},
                    {"tr a-c 'y[x*18446744073709551615]'", "abc", ok("yxx")},
                    {"tr -d '[a*18446744073709551616]'", "a[*]", ok("a[*]")},
                    {"tr '\x01-\xF4\x8F\xBF\xBF' '[z*]'", "a\xF0\x9F\x98\x80", ok("zz")},
                    {"tr -t '\xED\x9F\xBF-\xEE\x80\x80' xy", "\xEE\x80\x80", ok("y")},
                });
}

TEST(Tr, WideningTranslationIsBounded) {
  LineShell s;
  // Every ASCII character becomes four bytes: 80 MB from 20 MB.
  EXPECT_EQ(s.feed("tr a '\xF0\x9F\x98\x80'", std::string(20 << 20, 'a')),
            fails(1, "tr: output too large\n"));
}

TEST(Tr, Failures) {
  LineShell s;
  const std::string usage = "\nUsage: tr [OPTION]... SET1 [SET2]\n";
  expect_fed(s, {
                    {"tr", "", fails(2, "tr: missing operand" + usage)},
                    {"tr -d a b c", "", fails(2, "tr: extra operand 'c'" + usage)},
                    {"tr abc", "", fails(2, "tr: missing operand after 'abc'" + usage)},
                    {"tr '[:foo:]' x", "", fails(2, "tr: invalid character class 'foo'\n")},
                    {"tr z-a x", "",
                     fails(2, "tr: range-endpoints of 'z-a' are in reverse collating order\n")},
                    {"tr z-a '[:foo:]'", "",
                     fails(2, "tr: range-endpoints of 'z-a' are in reverse collating order\n")},
                    {"tr -d a '[:foo:]'", "", fails(2, "tr: invalid character class 'foo'\n")},
                    {"tr -C a b", "", fails(2, "tr: invalid option -- 'C'" + usage)},
                });
}

}  // namespace
}  // namespace zl::textutils
