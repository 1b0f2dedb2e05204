// head, tail, nl, split, fold, rev and strings as a user runs them.

#include <gtest/gtest.h>

#include "computer/textutils/tests/line_tool_fixture.hpp"

namespace zl::textutils {
namespace {

using testing::Case;
using testing::expect_fed;
using testing::fails;
using testing::LineShell;
using testing::ok;

const std::string k_head_usage = "Usage: head [OPTION]... [FILE]...";

TEST(HeadTail, CountsAndSigns) {
  LineShell s({{"abcd", "a\nb\nc\nd\n"},
               {"twelve", "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n"},
               {"three", "x\ny\nz"}});
  expect_fed(s, {
                    {"head twelve", "", ok("1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n")},
                    {"tail twelve", "", ok("3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n")},
                    {"head three", "", ok("x\ny\nz\n")},
                    {"head -3 twelve", "", ok("1\n2\n3\n")},
                    {"head -n 3 twelve", "", ok("1\n2\n3\n")},
                    {"head --lines=3 twelve", "", ok("1\n2\n3\n")},
                    {"tail -3 twelve", "", ok("10\n11\n12\n")},
                    {"head -n -2 abcd", "", ok("a\nb\n")},
                    {"head -n -9 abcd", "", ok("")},
                    {"tail -n -2 abcd", "", ok("c\nd\n")},
                    {"tail -n +2 abcd", "", ok("b\nc\nd\n")},
                    {"tail -n +0 abcd", "", ok("a\nb\nc\nd\n")},
                    {"tail -n +1 abcd", "", ok("a\nb\nc\nd\n")},
                    {"tail -n +5 abcd", "", ok("")},
                    {"head -n +2 abcd", "", ok("a\nb\n")},
                    {"head -n 0 abcd", "", ok("")},
                    {"head -n 99999999999999999999 abcd", "",
                     fails(2, "head: invalid number of lines: '99999999999999999999'\n" +
                                  k_head_usage + "\n")},
                    {"head -n 18446744073709551615 abcd", "", ok("a\nb\nc\nd\n")},
                    {"head", "a", ok("a\n")},
                    {"tail -c 2", "abc", ok("bc")},
                    {"tail -c +2", "abc", ok("bc")},
                    {"head -c -1", "abc", ok("ab")},
                    {"head -c 1", "\xC3\xA9", ok("\xEF\xBF\xBD")},
                    {"tail -c 1", "\xC3\xA9", ok("\xEF\xBF\xBD")},
                    {"head -c 2", "\xC3\xA9", ok("\xC3\xA9")},
                    {"head -n 1", "a\r\nb\r\n", ok("a\r\n")},
                    {"head", "", ok("")},
                });
}

TEST(HeadTail, Headers) {
  LineShell s({{"a", "1\n"}, {"b", "2\n"}});
  expect_fed(s, {
                    {"head a b", "", ok("==> a <==\n1\n\n==> b <==\n2\n")},
                    {"tail a - b", "in\n",
                     ok("==> a <==\n1\n\n==> standard input <==\nin\n\n==> b <==\n2\n")},
                    {"head -v a", "", ok("==> a <==\n1\n")},
                    {"head -v", "x\n", ok("==> standard input <==\nx\n")},
                    {"head -q a b", "", ok("1\n2\n")},
                    {"head -vq a b", "", ok("1\n2\n")},
                    {"head -q -v a b", "", ok("1\n2\n")},
                    {"head -n 0 a b", "", ok("==> a <==\n\n==> b <==\n")},
                });
}

TEST(HeadTail, Refusals) {
  LineShell s({{"f", "1\n"}, {"d/x", ""}});
  const std::string follow =
      "tail: -f (follow) has nothing to follow: this world's files change only when a command in "
      "this same shell writes them, so a follow would never wake\n";
  expect_fed(s,
             {
                 {"head -c x f", "",
                  fails(2, "head: invalid number of lines: 'x'\n" + k_head_usage + "\n")},
                 {"head -n -x f", "",
                  fails(2, "head: invalid number of lines: 'x'\n" + k_head_usage + "\n")},
                 {"head -n 2 -c 3 f", "", fails(2, "head: cannot use -n and -c together\n")},
                 {"tail -f missing", "", fails(2, follow)},
                 // The same text for both names; the shell names the command first.
                 {"head --follow f", "", fails(2, "head: " + follow)},
                 {"tail -z f", "",
                  fails(2, "tail: -z (NUL-terminated lines) is not modelled by this world\n")},
                 {"head -x f", "", fails(2, "head: invalid option -- 'x'\n" + k_head_usage + "\n")},
                 {"head -n", "",
                  fails(2, "head: option requires an argument -- 'n'\n" + k_head_usage + "\n")},
                 // Nothing at all is printed when any operand fails.
                 {"head f missing", "", fails(1, "head: missing: No such file or directory\n")},
                 {"tail d", "", fails(1, "tail: d: Is a directory\n")},
             });
}

TEST(HeadTail, DashDigitsFollowingACountOptionStayItsValue) {
  LineShell s({{"abcd", "a\nb\nc\nd\n"}});
  expect_fed(s, {
                    {"head -n -3 abcd", "", ok("a\n")},
                    {"tail -c -3", "abcd", ok("bcd")},
                    {"head -2 -- abcd", "", ok("a\nb\n")},
                });
}

TEST(Nl, NumberingStylesAndLayouts) {
  LineShell s({{"f1", "a\nb\n"}, {"f2", "c\nd\n"}});
  const std::string in = "a\n\nb\n";
  expect_fed(
      s, {
             {"nl", in, ok("     1\ta\n       \n     2\tb\n")},
             {"nl -b a", in, ok("     1\ta\n     2\t\n     3\tb\n")},
             {"nl -b n", in, ok("       a\n       \n       b\n")},
             {"nl -n ln -w 3", "a\n", ok("1  \ta\n")},
             {"nl -n rz -w 3", "a\n", ok("001\ta\n")},
             {"nl -n rz -w 4 -v -5", "a\n", ok("-005\ta\n")},
             {"nl -n ln -w 4 -v -5", "a\n", ok("-5  \ta\n")},
             {"nl -v 0", "a\nb\n", ok("     0\ta\n     1\tb\n")},
             {"nl -v -3 -w 1", "a\nb\nc\nd\n", ok("-3\ta\n-2\tb\n-1\tc\n0\td\n")},
             {"nl f1 f2", "", ok("     1\ta\n     2\tb\n     3\tc\n     4\td\n")},
             {"nl -s ': '", "a\n", ok("     1: a\n")},
             {"nl -s '\\t|'", "a\n", ok("     1\t|a\n")},
             {"nl -b n -s ''", "a\n", ok("      a\n")},
             {"nl -v 1000000", "a\n", ok("1000000\ta\n")},
             {"nl -b p^a", "ab\nba\nax\n", ok("     1\tab\n       ba\n     2\tax\n")},
             {"nl -b p", "x\n\n", ok("     1\tx\n     2\t\n")},
             {"nl -b 'pa\\(b\\)*c'", "ac\nabbc\nx\n", ok("     1\tac\n     2\tabbc\n       x\n")},
             {"nl -v 9223372036854775807 -w 1", "a\n", ok("9223372036854775807\ta\n")},
             {"nl -n xx", "", ok("")},
             {"nl -n xx -b n", "a\n", ok("       a\n")},
             {"nl --number-format=rz --number-width=2", "a\n", ok("01\ta\n")},
         });
}

TEST(Nl, Failures) {
  LineShell s;
  expect_fed(
      s,
      {
          {"nl -n xx", "a\n", fails(2, "nl: invalid number format: 'xx'\n")},
          {"nl -v x", "a\n", fails(2, "nl: invalid starting line number: 'x'\n")},
          {"nl -v 9223372036854775808", "a\n",
           fails(2, "nl: invalid starting line number: '9223372036854775808'\n")},
          {"nl -v -- ", "a\n", fails(2, "nl: invalid starting line number: '--'\n")},
          {"nl -w x", "a\n",
           fails(
               2,
               "nl: invalid number of line-number width: 'x'\nUsage: nl [OPTION]... [FILE]...\n")},
          {"nl -b x", "a\n", fails(2, "nl: invalid body numbering style: 'x'\n")},
          {"nl -b ''", "a\n", fails(2, "nl: invalid body numbering style: ''\n")},
          {"nl -b 'pa\\'", "a\n", fails(2, "nl: sed: trailing backslash in regular expression\n")},
          {"nl -w 65536", "a\n",
           fails(2, "nl: line-number width '65536' is too large (at most 65535)\n")},
          {"nl missing", "", fails(1, "nl: missing: No such file or directory\n")},
      });
  const auto bad = s.feed("nl -b 'p\\(a'", "a\n");
  EXPECT_EQ(bad.code, 2);
  EXPECT_TRUE(bad.err.starts_with("nl: invalid regular expression: ")) << bad.err;
}

TEST(Nl, WideFieldsOverManyLinesAreRefused) {
  LineShell s;
  // 2000 lines padded to 65535 columns would be about 131 MB.
  const auto r = s.feed("nl -w 65535", std::string(2000, '\n'));
  EXPECT_EQ(r, fails(1, "nl: output too large\n"));
}

TEST(Split, LinePieces) {
  LineShell s({{"five", "1\n2\n3\n4\n5"}, {"empty", ""}, {"dir/keep", ""}});
  EXPECT_EQ(s.feed("split -l 2 five"), ok(""));
  EXPECT_EQ(s.file("xaa"), "1\n2\n");
  EXPECT_EQ(s.file("xab"), "3\n4\n");
  EXPECT_EQ(s.file("xac"), "5\n");
  EXPECT_EQ(s.file("xad"), "<missing>");

  EXPECT_EQ(s.feed("split empty e-"), ok(""));
  EXPECT_EQ(s.file("e-aa"), "<missing>");

  EXPECT_EQ(s.feed("split -l 0 - dir/part-", "a\nb\n"), ok(""));
  EXPECT_EQ(s.file("dir/part-aa"), "a\n");
  EXPECT_EQ(s.file("dir/part-ab"), "b\n");

  EXPECT_EQ(s.feed("split -d -a 3 --lines=1 - n", "a\nb\n"), ok(""));
  EXPECT_EQ(s.file("n000"), "a\n");
  EXPECT_EQ(s.file("n001"), "b\n");
}

TEST(Split, BytePieces) {
  LineShell s;
  EXPECT_EQ(s.feed("split -b 3 - b", "abcdefg"), ok(""));
  EXPECT_EQ(s.file("baa"), "abc");
  EXPECT_EQ(s.file("bab"), "def");
  EXPECT_EQ(s.file("bac"), "g");

  EXPECT_EQ(s.feed("split -b 1K - k", std::string(2500, 'z')), ok(""));
  EXPECT_EQ(s.file("kaa").size(), 1024u);
  EXPECT_EQ(s.file("kab").size(), 1024u);
  EXPECT_EQ(s.file("kac").size(), 452u);

  // A character cut at a piece boundary reads as U+FFFD on both sides.
  EXPECT_EQ(s.feed("split -b 2 - u", "a\xC3\xA9"), ok(""));
  EXPECT_EQ(s.file("uaa"), "a\xEF\xBF\xBD");
  EXPECT_EQ(s.file("uab"), "\xEF\xBF\xBD");

  EXPECT_EQ(s.feed("split -l 5 -b 10 - both", "1\n2\n3\n4\n5\n6\n"), ok(""));
  EXPECT_EQ(s.file("bothaa"), "1\n2\n3\n4\n5\n");
  EXPECT_EQ(s.file("bothab"), "6\n");

  EXPECT_EQ(s.feed("split -b 0 - z", "ab"), ok(""));
  EXPECT_EQ(s.file("zab"), "b");
}

TEST(Split, Suffixes) {
  LineShell s;
  std::string lines26, lines27;
  for (int i = 0; i < 26; ++i) lines26 += "l\n";
  lines27 = lines26 + "l\n";
  EXPECT_EQ(s.feed("split -l 1 -a 1 - p", lines26), ok(""));
  EXPECT_EQ(s.file("pz"), "l\n");
  EXPECT_EQ(s.feed("split -l 1 -a 1 - q", lines27),
            fails(1, "split: output file suffixes exhausted at length 1\n"));
  EXPECT_EQ(s.file("qa"), "<missing>");

  EXPECT_EQ(s.feed("split -a 0 - bare", "x\n"), ok(""));
  EXPECT_EQ(s.file("bare"), "x\n");
  EXPECT_EQ(s.feed("split -a 0 -l 1 - two", "x\ny\n"),
            fails(1, "split: output file suffixes exhausted at length 0\n"));

  EXPECT_EQ(s.feed("split -a 30 - long", "x\n"), ok(""));
  EXPECT_EQ(s.file("long" + std::string(30, 'a')), "x\n");
  EXPECT_EQ(s.feed("split -d -a 64 - n", "x\n"), ok(""));
  EXPECT_EQ(s.file("n" + std::string(64, '0')), "x\n");
  // Names are built in memory: far beyond the longest file name, refused.
  EXPECT_EQ(s.feed("split -a 99999999999 - huge", "x\n"),
            fails(2, "split: suffix length 99999999999 is too long (at most 255)\n"));

  EXPECT_EQ(s.feed("split -l 1 -a 2 - s", std::string(27, '\n')), ok(""));
  EXPECT_EQ(s.file("sba"), "\n");
}

TEST(Split, Failures) {
  LineShell s;
  const std::string usage = "\nUsage: split [OPTION]... [FILE [PREFIX]]\n";
  expect_fed(
      s, {
             {"split -a x", "a\n", fails(2, "split: invalid number of suffix length: 'x'" + usage)},
             {"split -l x", "a\n", fails(2, "split: invalid number of lines: 'x'" + usage)},
             {"split -b 1KB", "a\n", fails(2, "split: invalid number of bytes: '1KB'\n")},
             {"split -b K", "a\n", fails(2, "split: invalid number of bytes: 'K'\n")},
             {"split -b +", "a\n", fails(2, "split: invalid number of bytes: '+'\n")},
             {"split -b 99999999999999999G", "a\n",
              fails(2, "split: invalid number of bytes: '99999999999999999G'\n")},
             {"split missing", "", fails(1, "split: missing: No such file or directory\n")},
             // The suffix length is checked before the input is read.
             {"split -a x missing", "",
              fails(2, "split: invalid number of suffix length: 'x'" + usage)},
             {"split - nodir/x", "a\n", fails(1, "split: nodir/xaa: No such file or directory\n")},
         });
}

TEST(Fold, Widths) {
  LineShell s;
  expect_fed(
      s, {
             {"fold -w 3", "abcdefgh\n", ok("abc\ndef\ngh\n")},
             {"fold -w 7 -s", "aaaa bbbb cccc\n", ok("aaaa \nbbbb \ncccc\n")},
             {"fold -w 7", "aaaa bbbb cccc\n", ok("aaaa bb\nbb cccc\n")},
             {"fold -s -w 3", "abcdef\n", ok("abc\ndef\n")},
             {"fold -s -w 3", " abcdef\n", ok(" ab\ncde\nf\n")},
             {"fold -w 3", "abc\n", ok("abc\n")},
             {"fold -5", "abcdefg\n", ok("abcde\nfg\n")},
             {"fold", std::string(85, 'x'),
              ok(std::string(80, 'x') + "\n" + std::string(5, 'x') + "\n")},
             {"fold -w 2", "\n\nab", ok("\n\nab\n")},
             {"fold -w 2", "", ok("")},
             {"fold -w 2", "h\xC3\xA9llo\n", ok("h\xC3\xA9\nll\no\n")},
             {"fold -b -w 2", "abcde\n", ok("ab\ncd\ne\n")},
             {"fold -b -w 2", "h\xC3\xA9\n", ok("h\xEF\xBF\xBD\n\xEF\xBF\xBD\n")},
             {"fold -w 0", "a\n", fails(2, "fold: invalid number of columns: '0'\n")},
             {"fold -w 000", "a\n", fails(2, "fold: invalid number of columns: '0'\n")},
             {"fold -w x", "a\n",
              fails(2, "fold: invalid number of width: 'x'\nUsage: fold [OPTION]... [FILE]...\n")},
         });
}

TEST(LineTools, RepeatedOperandsCannotMultiplyTheOutputPastTheLimit) {
  LineShell s;
  // Standard input named 70 times: 70 MB of output from 1 MB of input.
  std::string dashes;
  for (int i = 0; i < 70; ++i) dashes += " -";
  const std::string in = std::string(1 << 20, 'x') + "\n";
  for (const std::string tool :
       {"head", "tail -c 9999999", "rev", "fold", "nl", "cut -c 1-", "paste", "strings"}) {
    EXPECT_EQ(s.feed(tool + dashes, in),
              fails(1, tool.substr(0, tool.find(' ')) + ": output too large\n"))
        << tool;
  }
  // Counting them is cheap.
  EXPECT_EQ(s.feed("wc -l" + dashes, in).out.substr(0, 5), "1 -\n1");
}

TEST(LineTools, ThousandsOfRepeatedOperandsAreOnePass) {
  LineShell s;
  // 3000 passes over 1 MB each would take seconds; a repeat is a copy.
  std::string dashes;
  for (int i = 0; i < 3000; ++i) dashes += " -";
  const std::string in = std::string(1 << 20, 'x') + "\n";
  const auto repeated = [](const std::string& piece) {
    std::string out;
    for (int i = 0; i < 3000; ++i) out += piece;
    return out;
  };
  EXPECT_EQ(s.feed("cut -c 1" + dashes, in), ok(repeated("x\n")));
  EXPECT_EQ(s.feed("tail -q -c 2" + dashes, in), ok(repeated("x\n")));
  EXPECT_EQ(s.feed("strings -n 2000000" + dashes, in), ok(""));
  EXPECT_EQ(s.feed("wc -w" + dashes, in).out.substr(0, 4), "1 -\n");
}

TEST(RevStrings, Rev) {
  LineShell s({{"f", "abc\n"}});
  expect_fed(s, {
                    {"rev", "abc\nh\xC3\xA9llo\n", ok("cba\noll\xC3\xA9h\n")},
                    {"rev", "a\n\nb", ok("a\n\nb\n")},
                    {"rev", "ab\r\n", ok("\rba\n")},
                    {"rev", "", ok("")},
                    {"rev f -", "xy", ok("cba\nyx\n")},
                    {"rev -n", "",
                     fails(2, "rev: invalid option -- 'n'\nUsage: rev [OPTION]... [FILE]...\n")},
                    {"rev missing", "", fails(1, "rev: missing: No such file or directory\n")},
                });
}

TEST(RevStrings, Strings) {
  LineShell s({{"bin", std::string("ab\0cdef\x01ghij", 12)},
               {"tab", "ab\tcd"},
               {"cafe", "caf\xC3\xA9 menu"}});
  expect_fed(
      s,
      {
          {"strings bin", "", ok("cdef\nghij\n")},
          {"strings -n 2 bin", "", ok("ab\ncdef\nghij\n")},
          {"strings -n 0 bin", "", ok("ab\ncdef\nghij\n")},
          {"strings --bytes=5 tab", "", ok("ab\tcd\n")},
          {"strings -a cafe", "", ok(" menu\n")},
          {"strings -n 3 cafe", "", ok("caf\n menu\n")},
          {"strings bin tab", "", ok("cdef\nghij\nab\tcd\n")},
          {"strings -n x bin", "",
           fails(2,
                 "strings: invalid number of bytes: 'x'\nUsage: strings [OPTION]... [FILE]...\n")},
          {"strings bin missing", "", fails(1, "strings: missing: No such file or directory\n")},
      });
}

}  // namespace
}  // namespace zl::textutils
