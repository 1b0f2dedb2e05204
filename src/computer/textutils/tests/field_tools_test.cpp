// uniq, comm, join, cut, paste and wc as a user runs them.

#include <gtest/gtest.h>

#include "computer/textutils/tests/line_tool_fixture.hpp"

namespace zl::textutils {
namespace {

using testing::Case;
using testing::expect_fed;
using testing::fails;
using testing::LineShell;
using testing::ok;

TEST(Uniq, GroupsAndSelection) {
  LineShell s({{"in", "a\na\nb\n"}, {"out", "untouched"}});
  expect_fed(s, {
                    {"uniq", "", ok("")},
                    {"uniq", "a", ok("a\n")},
                    {"uniq", "a\na\nb\na\n", ok("a\nb\na\n")},
                    {"uniq -c", "a\na\nb\n", ok("      2 a\n      1 b\n")},
                    {"uniq -d", "a\na\nb\n", ok("a\n")},
                    {"uniq -u", "a\na\nb\n", ok("b\n")},
                    {"uniq -d -u", "a\na\nb\n", ok("a\n")},
                    {"uniq -D -i", "a\nA\nb\n", ok("a\na\n")},
                    {"uniq -D -c", "a\nA\nb\n", ok("")},
                    {"uniq -D -c", "x\nx\ny\n", ok("x\nx\n")},
                    {"uniq --ignore-case --count",
                     "stra\xC3\x9F"
                     "e\nSTRASSE\n",
                     ok("      2 stra\xC3\x9F"
                        "e\n")},
                    {"uniq -f 1", "x  a\ny a\n", ok("x  a\n")},
                    {"uniq -f 5", "p q\nr s t\n\n", ok("p q\n")},
                    {"uniq -f 1", "a b\na  b\n", ok("a b\n")},
                    {"uniq", " a\na\n", ok(" a\na\n")},
                    {"uniq -s 1", "xa\nya\n", ok("xa\n")},
                    {"uniq -s 1",
                     "\xC3\xA9"
                     "a\nxa\n",
                     ok("\xC3\xA9"
                        "a\n")},
                    {"uniq -w 1", "ab\nac\n", ok("ab\n")},
                    {"uniq -w 0", "p\nq\nr\n", ok("p\n")},
                    {"uniq -f 1 -s 1 -w 1", "k xab\nj ya\n", ok("k xab\n")},
                    {"uniq in out", "", ok("a\nb\n")},
                });
  EXPECT_EQ(s.file("out"), "untouched");
  const std::string usage = "\nUsage: uniq [OPTION]... [INPUT [OUTPUT]]\n";
  expect_fed(
      s, {
             {"uniq -f x", "", fails(2, "uniq: invalid number of fields to skip: 'x'" + usage)},
             {"uniq -s -1", "", fails(2, "uniq: invalid number of bytes to skip: '-1'" + usage)},
             {"uniq -w ''", "", fails(2, "uniq: invalid number of bytes to compare: ''" + usage)},
             {"uniq -f x missing", "",
              fails(2, "uniq: invalid number of fields to skip: 'x'" + usage)},
             {"uniq missing", "", fails(1, "uniq: missing: No such file or directory\n")},
         });
}

TEST(Uniq, RepeatingALongFirstLineIsBounded) {
  LineShell s;
  // Every line compares empty, so the 1 MB first line stands for 100000.
  std::string in(1 << 20, 'x');
  in.append(100001, '\n');
  EXPECT_EQ(s.feed("uniq -D -w 0", in), fails(1, "uniq: output too large\n"));
}

TEST(Uniq, CountsCannotOutgrowTheLimit) {
  LineShell s;
  // 8 M lines "a", "b", ... alternate, so each is a group: 8 bytes of count
  // in front of each of 16 MB of input.
  std::string in;
  for (int i = 0; i < (8 << 20); ++i) in += (i % 2 == 0) ? "a\n" : "b\n";
  EXPECT_EQ(s.feed("uniq -c", in), fails(1, "uniq: output too large\n"));
}

TEST(Comm, Columns) {
  LineShell s({{"f1", "1\n3\n"},
               {"f2", "2\n3\n"},
               {"aa", "a\na\n"},
               {"a", "a\n"},
               {"ba", "b\na\n"},
               {"e", ""},
               {"cased", "A\na\nab\n"}});
  expect_fed(s, {
                    {"comm f1 f2", "", ok("1\n\t2\n\t\t3\n")},
                    {"comm -12 f1 f2", "", ok("3\n")},
                    {"comm -3 f1 f2", "", ok("1\n\t2\n")},
                    {"comm -1 f1 f2", "", ok("2\n\t3\n")},
                    {"comm -2 f1 f2", "", ok("1\n\t3\n")},
                    {"comm '--output-delimiter=|' f1 f2", "", ok("1\n|2\n||3\n")},
                    {"comm --output-delimiter= f1 f2", "", ok("1\n2\n3\n")},
                    {"comm -D ab f1 f2", "", ok("1\nab2\nabab3\n")},
                    {"comm aa a", "", ok("\t\ta\na\n")},
                    {"comm ba a", "", ok("\ta\nb\na\n")},
                    {"comm e e", "", ok("")},
                    {"comm cased -", "a\n", ok("A\n\t\ta\nab\n")},
                    {"comm - -", "x\n", ok("\t\tx\n")},
                });
  const std::string usage =
      "comm: two file operands are required\nUsage: comm [OPTION]... FILE1 FILE2\n";
  expect_fed(s, {
                    {"comm f1", "", fails(2, usage)},
                    {"comm f1 f2 f1", "", fails(2, usage)},
                    {"comm f1 missing", "", fails(1, "comm: missing: No such file or directory\n")},
                });
}

TEST(Join, PairsAndUnpairedLines) {
  LineShell s({{"f1", "a 1\nb 2\n"},
               {"f2", "a x\nc y\n"},
               {"k1", "k 1\nk 2\n"},
               {"k2", "k x\nk y\n"},
               {"c1", "a::1\n"},
               {"c2", "a:2\n"},
               {"o1", "a 1\n"},
               {"o2", "a x\n"},
               {"s1", "1 a\n"},
               {"s2", "a 2\n"},
               {"up", "A 1\n"},
               {"lo", "a 2\n"},
               {"sp", "x   y\n"},
               {"none", ""},
               {"unsorted", "b\na\n"}});
  expect_fed(
      s, {
             {"join f1 f2", "", ok("a 1 x\n")},
             {"join -a 1 f1 f2", "", ok("a 1 x\nb 2\n")},
             {"join -a 2 f1 f2", "", ok("a 1 x\nc y\n")},
             {"join -v 1 f1 f2", "", ok("b 2\n")},
             {"join -v 2 f1 f2", "", ok("c y\n")},
             {"join -a 1 -a 2 f1 f2", "", ok("a 1 x\nb 2\nc y\n")},
             {"join k1 k2", "", ok("k 1 x\nk 1 y\nk 2 x\nk 2 y\n")},
             {"join -t : c1 c2", "", ok("a::1:2\n")},
             {"join -o 1.2,2.2,0 o1 o2", "", ok("1 x a\n")},
             {"join -o 1.3 -e NONE o1 o2", "", ok("NONE\n")},
             {"join -o 1.3 o1 o2", "", ok("\n")},
             {"join -o '1.1  2.1' o1 o2", "", ok("a a\n")},
             {"join -o 0.9,2.0 o1 o2", "", ok("a \n")},
             {"join -o , o1 o2", "", ok("\n")},
             {"join -1 2 -2 1 s1 s2", "", ok("a 1 2\n")},
             {"join -i up lo", "", ok("A 1 2\n")},
             {"join up lo", "", ok("")},
             {"join -a 1 sp none", "", ok("x y\n")},
             {"join -a 3 f1 f2", "", ok("a 1 x\n")},
             {"join -a x f1 f2", "", ok("a 1 x\n")},
             {"join -v x f1 f2", "", ok("")},
             {"join -j 0 f1 f2", "", ok(" a 1 a x\n a 1 c y\n b 2 a x\n b 2 c y\n")},
             {"join unsorted -", "a\n", ok("")},
             {"join --check-order unsorted -", "a\n", fails(1, "join: unsorted is not sorted\n")},
             {"join --check-order - unsorted", "a\n", fails(1, "join: unsorted is not sorted\n")},
             {"join --nocheck-order --check-order unsorted -", "a\n", ok("")},
         });
}

TEST(Join, Failures) {
  LineShell s({{"f", "a\n"}});
  const std::string usage = "\nUsage: join [OPTION]... FILE1 FILE2\n";
  expect_fed(
      s,
      {
          {"join f", "", fails(2, "join: two file operands are required" + usage)},
          {"join f f f", "", fails(2, "join: two file operands are required" + usage)},
          {"join -1 x f f", "", fails(2, "join: invalid number of field number: 'x'" + usage)},
          {"join -j x -2 y f f", "", fails(2, "join: invalid number of field number: 'x'" + usage)},
          {"join -t ab f f", "",
           fails(2, "join: the field separator must be a single character\n")},
          {"join -t '' f f", "",
           fails(2, "join: the field separator must be a single character\n")},
          {"join -o 1 f f", "", fails(2, "join: invalid field specifier '1'\n")},
          {"join -o x.1 f f", "", fails(2, "join: invalid file number in 'x.1'\n")},
          {"join -o 1.x f f", "", fails(2, "join: invalid field number in '1.x'\n")},
          {"join -o 1.1,2 f f", "", fails(2, "join: invalid field specifier '2'\n")},
          {"join f missing", "", fails(1, "join: missing: No such file or directory\n")},
          {"join --check f f", "", fails(2, "join: unrecognized option '--check'" + usage)},
      });
}

TEST(Join, EqualKeysMultiplyButTheOutputIsBounded) {
  LineShell s;
  // Every key is empty: 3000 x 3000 pairs of 10 KB lines.
  std::string in;
  for (int i = 0; i < 3000; ++i) in += std::string(5000, 'x') + "\n";
  EXPECT_EQ(s.feed("join -j 0 - -", in), fails(1, "join: output too large\n"));
}

TEST(Cut, Selections) {
  LineShell s;
  expect_fed(s, {
                    {"cut -f2", "a\n", ok("a\n")},
                    {"cut -s -f2", "a\nb\tc\n", ok("c\n")},
                    {"cut -d: -f2", "a:b:\n", ok("b\n")},
                    {"cut -d: -f3", "a:b:\n", ok("\n")},
                    {"cut -d: -f4", "a:b:\n", ok("\n")},
                    {"cut -d: -f1,3 -O +", "a:b:c\n", ok("a+c\n")},
                    {"cut -d: --complement -f2", "a:b:c\n", ok("a:c\n")},
                    {"cut -d: -f3,1", "a:b:c\n", ok("a:c\n")},
                    {"cut -d: -f1,1", "a:b:c\n", ok("a\n")},
                    {"cut -d: -f2-", "a:b:c\n", ok("b:c\n")},
                    {"cut -d: -f-2", "a:b:c\n", ok("a:b\n")},
                    {"cut -c2-", "abc\n", ok("bc\n")},
                    {"cut -c5", "abc\n", ok("\n")},
                    {"cut -c-2", "abc\n", ok("ab\n")},
                    {"cut -c+2", "abc\n", ok("b\n")},
                    {"cut -c1,3 -O :", "abcd\n", ok("a:c\n")},
                    {"cut -c1-2,3 -O :", "abcd\n", ok("abc\n")},
                    {"cut -c 2 --complement", "h\xC3\xA9llo\n", ok("hllo\n")},
                    {"cut -c2", "h\xC3\xA9llo\n", ok("\xC3\xA9\n")},
                    {"cut -b1", "\xC3\xA9\n", ok("\xEF\xBF\xBD\n")},
                    {"cut -b1-2", "\xC3\xA9\n", ok("\xC3\xA9\n")},
                    {"cut -c1", "x\n\ny", ok("x\n\ny\n")},
                    {"cut -c1", "", ok("")},
                    {"cut -f 1,,3", "a\tb\tc\n", ok("a\tc\n")},
                    {"cut -d '\\t' -f 2", "a\tb\n", ok("b\n")},
                    {"cut -d \xC3\xA9 -f 2",
                     "a\xC3\xA9"
                     "b\n",
                     ok("b\n")},
                    {"cut -b1 -b2", "ab\n", ok("b\n")},
                    {"cut -n -b1", "ab\n", ok("a\n")},
                    {"cut -f 1 -O '\\n'", "a\tb\n", ok("a\n")},
                    {"cut -f 1-2 -O '\\n'", "a\tb\n", ok("a\nb\n")},
                });
}

TEST(Cut, Failures) {
  LineShell s({{"a", "x\n"}});
  const std::string mode =
      "cut: you must specify exactly one of -b, -c or -f\nUsage: cut OPTION... [FILE]...\n";
  expect_fed(
      s, {
             {"cut", "", fails(2, mode)},
             {"cut -f1 -b1", "", fails(2, mode)},
             {"cut -f ''", "", fails(2, "cut: invalid empty range list\n")},
             {"cut -f ,", "", fails(2, "cut: invalid empty range list\n")},
             {"cut -f ,,", "", fails(2, "cut: invalid empty range list\n")},
             {"cut -f 0", "", fails(2, "cut: fields and positions are numbered from 1\n")},
             {"cut -f 0-3", "", fails(2, "cut: fields and positions are numbered from 1\n")},
             {"cut -f 0-", "", fails(2, "cut: fields and positions are numbered from 1\n")},
             {"cut -f -0", "", fails(2, "cut: invalid decreasing range '-0'\n")},
             {"cut -f 3-1", "", fails(2, "cut: invalid decreasing range '3-1'\n")},
             {"cut -f 1-2-3", "", fails(2, "cut: invalid field value '2-3'\n")},
             {"cut -f a-3", "", fails(2, "cut: invalid field value 'a'\n")},
             {"cut -f x", "", fails(2, "cut: invalid field value 'x'\n")},
             {"cut -f 0-x", "", fails(2, "cut: invalid field value 'x'\n")},
             {"cut -f -", "", fails(2, "cut: invalid field value ''\n")},
             {"cut -f 99999999999999999999", "",
              fails(2, "cut: invalid field value '99999999999999999999'\n")},
             {"cut -f 1 -d ''", "", fails(2, "cut: the delimiter must be a single character\n")},
             {"cut -f 1 -d ab", "", fails(2, "cut: the delimiter must be a single character\n")},
             {"cut -f x -d ab", "", fails(2, "cut: invalid field value 'x'\n")},
             {"cut -b1 -d ab", "", fails(2, "cut: the delimiter must be a single character\n")},
             {"cut -b1 -d :", "",
              fails(2, "cut: an input delimiter may be specified only when operating on fields\n")},
             {"cut -c1 -s", "",
              fails(2, "cut: an input delimiter may be specified only when operating on fields\n")},
             {"cut -b1 a missing", "", fails(1, "cut: missing: No such file or directory\n")},
         });
}

TEST(Cut, LongOutputDelimiterIsBounded) {
  LineShell s;
  // One line of 100000 fields joined by a 1 KB delimiter: about 100 MB.
  std::string in(100000, '\t');
  in += "\n";
  const std::string line = "cut -f 1- -O " + std::string(1024, 'd');
  EXPECT_EQ(s.feed(line, in), fails(1, "cut: output too large\n"));
}

TEST(Paste, ParallelAndSerial) {
  LineShell s({{"ab", "a\nb\n"},
               {"one", "1\n"},
               {"a", "a"},
               {"n12", "1\n2"},
               {"x", "x\n"},
               {"y", "y\n"},
               {"z", "z\n"},
               {"w", "w\n"},
               {"abc", "a\nb\nc\n"},
               {"e", ""}});
  expect_fed(s, {
                    {"paste ab one", "", ok("a\t1\nb\t\n")},
                    {"paste a n12", "", ok("a\t1\n\t2\n")},
                    {"paste -d ',;' x y z", "", ok("x,y;z\n")},
                    {"paste -d ',;' w x y z", "", ok("w,x;y,z\n")},
                    {"paste -s -d , abc", "", ok("a,b,c\n")},
                    {"paste -s ab one", "", ok("a\tb\n1\n")},
                    {"paste -s e", "", ok("\n")},
                    {"paste e e", "", ok("")},
                    {"paste -d '\\n' x y", "", ok("x\ny\n")},
                    {"paste -d '' x y", "", ok(std::string("x\0y\n", 4))},
                    {"paste -d '\\0' x y", "", ok(std::string("x\0y\n", 4))},
                    {"paste - -", "a\nb\n", ok("a\ta\nb\tb\n")},
                    {"paste", "a\r\nb\r\n", ok("a\r\nb\r\n")},
                    {"paste x -", "a\r\n", ok("x\ta\r\n")},
                    {"paste -d '\xC3\xA9' x y", "", ok("x\xC3\xA9y\n")},
                    {"paste -s -d ab abc", "", ok("aabbc\n")},
                });
  expect_fed(s,
             {
                 {"paste -z missing", "",
                  fails(2, "paste: -z (NUL-terminated lines) is not modelled by this world\n")},
                 {"paste x missing", "", fails(1, "paste: missing: No such file or directory\n")},
                 {"paste -q", "",
                  fails(2, "paste: invalid option -- 'q'\nUsage: paste [OPTION]... [FILE]...\n")},
             });
}

TEST(Wc, Counts) {
  LineShell s({{"f", "a\nb\n"}, {"g", "1\n2\n3\n"}, {"bad", "\xFF"}});
  expect_fed(s, {
                    {"wc", "hello world\n", ok("1 2 12\n")},
                    {"wc -l f g", "", ok("2 f\n3 g\n5 total\n")},
                    {"wc f", "", ok("2 2 4 f\n")},
                    {"wc -", "a\n", ok("1 1 2 -\n")},
                    {"wc", "a b", ok("0 2 3\n")},
                    {"wc", "", ok("0 0 0\n")},
                    {"wc -m", "\xC3\xA9\n", ok("2\n")},
                    {"wc -c", "\xC3\xA9\n", ok("3\n")},
                    {"wc -cm", "\xC3\xA9\n", ok("3 2\n")},
                    {"wc -m -c", "\xC3\xA9\n", ok("3 2\n")},
                    {"wc -w -l", "a b\n", ok("1 2\n")},
                    {"wc -L", "ab\nabcd\n", ok("4\n")},
                    {"wc -L", "abc\r\n", ok("3\n")},
                    {"wc -L", "ab\r", ok("3\n")},
                    {"wc -L", "a\tb\n", ok("3\n")},
                    {"wc -L", "", ok("0\n")},
                    {"wc --max-line-length --lines f g", "", ok("2 1 f\n3 1 g\n5 1 total\n")},
                    {"wc -L -l - f", "abcdef\n", ok("1 6 -\n2 1 f\n3 6 total\n")},
                    {"wc -w",
                     "a\xC2\xA0"
                     "b\xE3\x80\x80"
                     "c\n",
                     ok("3\n")},
                    {"wc -w",
                     "a\xE2\x80\x8B"
                     "b\n",
                     ok("1\n")},
                    {"wc -c bad", "", ok("3 bad\n")},
                    {"wc --words --chars --bytes", "x y\n", ok("2 4 4\n")},
                });
  expect_fed(s,
             {
                 {"wc f missing", "", fails(1, "wc: missing: No such file or directory\n")},
                 {"wc --bogus", "",
                  fails(2, "wc: unrecognized option '--bogus'\nUsage: wc [OPTION]... [FILE]...\n")},
             });
}

}  // namespace
}  // namespace zl::textutils
