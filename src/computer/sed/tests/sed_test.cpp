// sed as a user runs it: script syntax and its errors, the expression
// translation, selectors and ranges, the commands, and the command's
// options, files and in-place editing.

#include "computer/sed/sed.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "computer/shell/tests/shell_fixture.hpp"

namespace zl::sed {
namespace {

using shell::testing::failed;
using shell::testing::Outcome;
using shell::testing::plain;
using shell::testing::Shell;

Outcome sed(Shell& sh, std::vector<std::string> args, std::string_view stdin = {}) {
  args.insert(args.begin(), "sed");
  return sh.dispatch(std::move(args), stdin);
}

// A script over an input on a fresh machine.
struct ScriptCase {
  const char* script;
  const char* input;
  Outcome expected;
};

void expect_scripts(const std::vector<ScriptCase>& cases, std::vector<std::string> options = {}) {
  for (const ScriptCase& c : cases) {
    Shell sh;
    std::vector<std::string> args = options;
    args.emplace_back(c.script);
    EXPECT_EQ(sed(sh, args, c.input), c.expected) << c.script << " on " << c.input;
  }
}

const char* k_unknown_x =
    "sed: unknown command `X`\n"
    "sed commands: { } s y p P d D a i c r R w W n N h H g G x b t T : q Q = l z F #";

TEST(SedParser, RefusesWithItsMessages) {
  const std::string zero = "sed: invalid usage of line address 0; only `0,/regexp/` is allowed";
  expect_scripts({
      {"}", "", failed(2, "sed: unexpected `}`")},
      {"{p", "", failed(2, "sed: unmatched `{`")},
      {"1,p", "", failed(2, "sed: a range needs a second address")},
      {"1,~p", "", failed(2, "sed: a range needs a second address")},
      {"0p", "", failed(2, zero)},
      {"0,5p", "", failed(2, zero)},
      {"1,0p", "", failed(2, zero)},
      {"0,+2p", "", failed(2, zero)},
      {"0,$p", "", failed(2, zero)},
      {"1!", "", failed(2, "sed: missing command after address")},
      {"X", "", failed(2, k_unknown_x)},
      {"1}", "",
       failed(2,
              "sed: unknown command `}`\nsed commands: { } s y p P d D a i c r R w "
              "W n N h H g G x b t T : q Q = l z F #")},
      {"pp", "", failed(2, "sed: unexpected `p` after command `p`")},
      {":", "", failed(2, "sed: `:` needs a label")},
      {"1:a", "", failed(2, "sed: a label cannot take an address")},
      {"s", "", failed(2, "sed: `s` needs a delimiter")},
      {"s\\a\\b\\", "", failed(2, "sed: `s` needs a delimiter")},
      {"y", "", failed(2, "sed: `y` needs a delimiter")},
      {"s/a/b", "", failed(2, "sed: unterminated `/`-delimited expression")},
      {"s|a\nb|c|", "", failed(2, "sed: unterminated `|`-delimited expression")},
      {"s/a/b\\", "", failed(2, "sed: trailing backslash")},
      {"\\", "", failed(2, "sed: `\\` must be followed by a delimiter")},
      {"/abc", "", failed(2, "sed: unterminated address regex")},
      {"s/x/y/0", "", failed(2, "sed: number option to `s` command may not be zero")},
      {"s/x/y/99999999999999999999999", "",
       failed(2, "sed: number option to `s` command may not be zero")},
      {"s/x/y/e", "",
       failed(2,
              "sed: the `e` substitution flag (run the pattern space as a command) is not "
              "modelled; use a shell pipeline instead")},
      {"y/abc/xy/", "", failed(2, "sed: strings for `y` command are of unequal length")},
      {"y///", "", failed(2, "sed: strings for `y` command are of unequal length")},
      {"r", "", failed(2, "sed: missing filename")},
      {"w  ", "", failed(2, "sed: missing filename")},
      {"q 99999999999", "", failed(2, "sed: `q` expects a numeric exit code")},
      {"s/\\(a\\)\\1/x/", "",
       failed(2,
              "sed: backreference `\\1` inside a pattern is not supported by this world's regex "
              "engine; rewrite the expression without it")},
      {"s/\\(ab/x/", "", failed(2, "sed: bad regular expression /\\(ab/: missing ): (ab")},
  });
}

TEST(SedParser, AcceptsItsForms) {
  expect_scripts({
      // Only separators and comments: nothing but the automatic print.
      {" ;\n\t# note\n;;", "a\n", plain("a\n")},
      {"1{p};p", "a\n", plain("a\na\na\n")},
      {"1{p}p", "a\n", plain("a\na\na\n")},
      {"1!!p", "a\nb\n", plain("a\na\nb\n")},
      {"1!p", "a\nb\n", plain("a\nb\nb\n")},
      {"1 ! p", "a\nb\n", plain("a\nb\nb\n")},
      {"a hello\np", "x\n", plain("x\nx\nhello\n")},
      {"a\\\n  kept", "x\n", plain("x\n  kept\n")},
      {"a   dropped", "x\n", plain("x\ndropped\n")},
      {"a one\\ntwo\\tt", "x\n", plain("x\none\ntwo\tt\n")},
      {"1{/x/b end}\ns/^/-/\n:end", "x\ny\n", plain("x\n-y\n")},
      {"2{/y/b end\n}\ns/^/-/\n:end", "x\ny\n", plain("-x\ny\n")},
      {"b a;:a;s/^/1/;:a;s/^/2/", "x\n", plain("2x\n")},
      {"s/x/y/3g", "xxxxx\n", plain("xxyyy\n")},
      {"0,/x/s/^/>/", "x\nx\n", plain(">x\nx\n")},
      {"0~3p", "1\n2\n3\n", plain("1\n2\n3\n3\n")},
      {"/a/i\\\nins", "a\n", plain("ins\na\n")},
      {"/a/Ip", "A\n", plain("A\nA\n")},
      {"q", "a\nb\n", plain("a\n")},
      {"\\,a,d", "a\nb\n", plain("b\n")},
      {"\\na\\nbnd", "anb\nx\n", plain("x\n")},
      {"1 , 2 p", "a\nb\nc\n", plain("a\na\nb\nb\nc\n")},
      {"s/a/\\n/", "xa\n", plain("x\n\n")},
      {"s/\\(b\\)\\(c\\)/[\\2\\1&\\&]/", "abcd\n", plain("a[cbbc&]d\n")},
      {"y/a\\nb/x\\ty/", "ab\n", plain("xy\n")},
      {"y/\xC3\xA9\\\\/e\xE2\x82\xAC/", "\xC3\xA9\\\n", plain("e\xE2\x82\xAC\n")},
      {"l 5", "abcdefgh\n", plain("abcd\\\nefgh$\nabcdefgh\n")},
  });
}

TEST(SedParser, FileNamesRunToTheEndOfTheLine) {
  Shell sh;
  ASSERT_TRUE(
      sh.machine.vfs.write_file("/home/alice/name; p", computer::Bytes{'R', '\n'}, "alice", 1)
          .has_value());
  EXPECT_EQ(sed(sh, {"r name; p"}, "x\n"), plain("x\nR\n"));
  EXPECT_EQ(sed(sh, {"s/x/y/w out\np"}, "x\n"), plain("y\ny\n"));
  EXPECT_EQ(sh.file("/home/alice/out"), "y\n");
}

TEST(SedRegex, TranslatesPosixSyntax) {
  struct Case {
    const char* pattern;
    bool extended;
    const char* engine;
  };
  const std::vector<Case> cases = {
      {"a\\{2,3\\}", false, "a{2,3}"},
      {"a{2,3}", true, "a{2,3}"},
      {"a{2}", false, "a\\{2\\}"},
      {"\\(ab\\)*c", false, "(ab)*c"},
      {"\\(ab\\)", true, "\\(ab\\)"},
      {"^*", false, "^\\*"},
      {"a*^b", false, "a*\\^b"},
      {"a$b", false, "a\\$b"},
      {"(a$|b$)", true, "(a$|b$)"},
      {"\\(a$\\)", false, "(a$)"},
      {"[]abc]", false, "[\\]abc]"},
      {"[^]x]", false, "[^\\]x]"},
      {"[a[b]", false, "[a\\[b]"},
      {"[[:digit:]x]", false, "[[:digit:]x]"},
      {"\\<word\\>", false, "\\bword\\b"},
      {"\\`a\\'", false, "\\Aa\\z"},
      {"\\.\\*", false, "\\.\\*"},
      {"\\/", false, "/"},
      {"a|b", false, "a\\|b"},
      {"a\\|b", false, "a|b"},
  };
  for (const Case& c : cases) {
    auto out = translate_regex(c.pattern, c.extended);
    ASSERT_TRUE(out.has_value()) << c.pattern;
    EXPECT_EQ(*out, c.engine) << c.pattern;
  }
  EXPECT_EQ(translate_regex("a\\", false).error().stderr,
            "sed: trailing backslash in regular expression");
  EXPECT_EQ(translate_regex("[ab", false).error().stderr, "sed: unterminated address regex");
  EXPECT_EQ(translate_regex("[[:alpha]", false).error().stderr,
            "sed: unterminated character class");
}

TEST(SedRegex, FlagsAndNewlines) {
  expect_scripts({
      {"s/[a-z]/x/Ig", "aB1\n", plain("xx1\n")},
      {"N;s/^b/x/g", "a\nb\n", plain("a\nb\n")},
      {"N;s/^b/x/Mg", "a\nb\n", plain("a\nx\n")},
      {"N;s/a$/x/M", "a\nb\n", plain("x\nb\n")},
      {"N;s/a.b/x/", "a\nb\n", plain("a\nb\n")},
      {"N;s/a\\nb/x/", "a\nb\n", plain("x\n")},
  });
}

TEST(SedExecutor, SelectorsAndRanges) {
  expect_scripts(
      {
          {"p", "", plain("")},
          {"2,1p", "1\n2\n3\n", plain("2\n")},
          {"0,/x/p", "x\ny\nx\n", plain("x\n")},
          {"1,/x/p", "x\ny\nx\nz\n", plain("x\ny\nx\n")},
          {"3,~4p", "1\n2\n3\n4\n5\n", plain("3\n4\n")},
          {"4,~4p", "1\n2\n3\n4\n5\n", plain("4\n")},
          {"5,+0p", "1\n2\n3\n4\n5\n6\n", plain("5\n")},
          {"2,+1p", "1\n2\n3\n4\n", plain("2\n3\n")},
          {"$p", "1\n2\n", plain("2\n")},
          {"1~2p", "1\n2\n3\n4\n", plain("1\n3\n")},
          {"2~0p", "1\n2\n3\n", plain("2\n")},
          {"/b/,/b/p", "a\nb\nc\nb\nd\n", plain("b\nc\nb\n")},
          {"2,4!p", "1\n2\n3\n4\n5\n", plain("1\n5\n")},
          {"//p", "a\n", failed(2, "sed: no previous regular expression")},
          {"/a/p;//=", "a\nb\n", plain("a\n1\n")},
          {"$!N;P;D", "1\n2\n3\n", plain("1\n2\n3\n")},
      },
      {"-n"});
}

TEST(SedExecutor, Commands) {
  expect_scripts({
      {"p", "a", plain("a\na")},
      {"", "a", plain("a")},
      {"n;d", "1\n2\n3\n", plain("1\n3\n")},
      {"$!d;n;s/^/x/", "1\n2\n", plain("2\n")},
      {"a A\nN", "1\n", plain("A\n1\n")},
      {"2,4c\\\nC", "1\n2\n3\n4\n5\n", plain("1\nC\n5\n")},
      {"c\\\nC", "1\n2\n", plain("C\nC\n")},
      {"s/x/y/;T;s/$/!/", "x\nz\n", plain("y!\nz\n")},
      {"s/x/y/;Tz;tz;s/$/-/;:z", "x\n", plain("y\n")},
      {"bundefined", "a\n", failed(2, "sed: can't find label for jump to `undefined`")},
      {"/zzz/bundefined", "a\n", plain("a\n")},
      {"h;s/a/b/;G;x;g", "a\n", plain("b\na\n")},
      {"1h;1d;H;$!d;x", "1\n2\n3\n", plain("1\n2\n3\n")},
      {"=", "a\nb\n", plain("1\na\n2\nb\n")},
      {"z;s/^$/empty/", "abc\n", plain("empty\n")},
      {"y/abc/xyz/", "aabbcc\n", plain("xxyyzz\n")},
      {"2q5", "1\n2\n3\n", Outcome{5, "1\n2\n", "", false, false, {}}},
      {"2Q", "1\n2\n3\n", plain("1\n")},
      {"1q0", "1\n2\n", plain("1\n")},
      {"l", "a\tb\\\x01\x7f\xC3\xA9\n",
       plain("a\\tb\\\\\\001\\177\\303\\251$\na\tb\\\x01\x7f\xC3\xA9\n")},
      {"l 1", "abc\n", plain("abc$\nabc\n")},
      {"F", "a\n", plain("-\na\n")},
      {"P;D", "a\n", plain("a\n")},
      {"N;N;D", "1\n2\n3\n4\n", plain("2\n3\n4\n")},
      {"w /dev/stdout", "a\nb\n", plain("a\na\nb\nb\n")},
      {"s/a/b/w /dev/stdout", "a\n", plain("b\nb\n")},
      {"w /dev/stderr", "a\n", plain("a\n")},
  });
}

TEST(SedExecutor, Substitution) {
  expect_scripts({
      {"s/x*/-/g", "abc\n", plain("-a-b-c-\n")},
      {"s/b*/x/2", "abc\n", plain("axc\n")},
      {"s/b*/x/g", "abc\n", plain("xaxcx\n")},
      {"s/a/b/2", "aaa\n", plain("aba\n")},
      {"s/a/b/2g", "aaaa\n", plain("abbb\n")},
      {"s/^a/x/g", "aaa\n", plain("xaa\n")},
      {"s/\\<a/X/g", "ab a ba\n", plain("Xb X ba\n")},
      {"s//x/", "abc\n", plain("xabc\n")},
      {"s/\\(.\\)\\(.*\\)/\\u\\1\\U\\2\\E!/", "hello\n", plain("HELLO!\n")},
      {"s/.*/\\L\\u&/", "hELLO\n", plain("Hello\n")},
      {"s/\\(x\\)\\|y/[\\1]/g", "xy\n", plain("[x][]\n")},
      {"s/.*/\\U&/",
       "stra\xC3\x9F"
       "e \xC3\xA9\n",
       plain("STRA\xC3\x9F"
             "E \xC3\x89\n")},
      {"s/./x/g", "\xC3\xA9\xC3\xA9\n", plain("xx\n")},
      {"s/b*/-/g", "\xC3\xA9\n", plain("-\xC3\xA9-\n")},
      {"s/a/b/p", "a\n", plain("b\nb\n")},
      {"s/\\n/,/g", "a\n", plain("a\n")},
  });
  expect_scripts({{"s/(a|b)+/<&>/", "xaby\n", plain("x<ab>y\n")}}, {"-E"});
}

// Plain words skip the regex engine; they must still match leftmost and
// without overlap, honour the flags, and leave no text of one line or
// command behind in the next.
TEST(SedExecutor, WordSubstitutionAndLineSplitting) {
  expect_scripts({
      {"s/aa/b/g", "aaaaa\n", plain("bba\n")},
      {"s/ab/X/2", "abab ab\n", plain("abX ab\n")},
      {"s/stone/\\U&/g", "stone stones\n", plain("STONE STONEs\n")},
      {"s/a/\\u&x/", "a\n", plain("Ax\n")},
      {"s/ab/x/Ig", "aB Ab\n", plain("x x\n")},
      {"N;s/b/x/Mg", "ab\nb\n", plain("ax\nx\n")},
      {"s/a/bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb/;s/b/c/", "a\nxyz\nb\n",
       plain("cbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb\nxyz\nc\n")},
      {"s/a/b/g", "a\n\na", plain("b\n\nb")},
      {"s/a/b/", "\n", plain("\n")},
      {"s/a/b/", "", plain("")},
      {"$s/a/b/", "a\na\n\n", plain("a\na\n\n")},
      {"$!N;s/\\n/+/", "1\n2\n3", plain("1+2\n3")},
  });
}

TEST(SedExecutor, LoopsEndAtTheStepLimit) {
  Shell sh;
  EXPECT_EQ(sed(sh, {":a;ba"}, "x\n"), failed(2, "sed: script exceeded 5000000 steps"));
  // The printing so far is discarded with the failure.
  EXPECT_EQ(sed(sh, {":a;p;ba"}, "x\n"), failed(2, "sed: script exceeded 5000000 steps"));
  // Doubling the hold space stops at the output limit, not at the host's memory.
  EXPECT_EQ(sed(sh, {":a;H;x;G;h;ba"}, "0123456789\n"), failed(1, "sed: output too large"));
  // So does a queue of appended text that no cycle end flushes.
  EXPECT_EQ(sed(sh, {":a\na 0123456789\nba"}, "x\n"), failed(1, "sed: output too large"));
}

TEST(SedExecutor, ReadFiles) {
  Shell sh;
  ASSERT_TRUE(
      sh.machine.vfs.write_file("/home/alice/two", computer::Bytes{'1', '\n', '2'}, "alice", 1)
          .has_value());
  EXPECT_EQ(sed(sh, {"R two"}, "a\nb\nc\n"), plain("a\n1\nb\n2\nc\n"));
  EXPECT_EQ(sed(sh, {"R missing"}, "a\nb\n"), plain("a\nb\n"));
  EXPECT_EQ(sed(sh, {"r two"}, "a\n"), plain("a\n1\n2"));
  EXPECT_EQ(sed(sh, {"r /home"}, "a\n"), plain("a\n"));
  EXPECT_EQ(sed(sh, {"1r two\nN"}, "a\nb\n"), plain("1\n2a\nb\n"));
}

TEST(SedCommand, OptionsAndScripts) {
  Shell sh;
  const std::string usage =
      "sed: no script specified\nUsage: sed [-n] [-E] [-i[SUFFIX]] [-e script] [-f script-file] "
      "[file ...]";
  EXPECT_EQ(sed(sh, {"-n"}), failed(2, usage));
  EXPECT_EQ(sed(sh, {"-ne", "1p"}, "a\nb\n"), plain("a\n"));
  EXPECT_EQ(sed(sh, {"-e", "a hello", "-e", "p"}, "x\n"), plain("x\nx\nhello\n"));
  EXPECT_EQ(sed(sh, {"--expression=1d", "--quiet", "-e", "p"}, "a\nb\n"), plain("b\n"));
  EXPECT_EQ(sed(sh, {"--version", "--bogus"}), plain("sed (zephyrlattice) POSIX profile\n"));
  EXPECT_EQ(sed(sh, {"-z", "p"}),
            failed(2, "sed: -z (NUL-separated lines) is not modelled by this world"));
  EXPECT_EQ(sed(sh, {"-q", "p"}).code, 2u);
  EXPECT_EQ(sed(sh, {"--bogus", "p"}).code, 2u);
  EXPECT_EQ(sed(sh, {"-e"}).code, 2u);
  EXPECT_EQ(sed(sh, {"--file"}).code, 2u);
  EXPECT_EQ(sed(sh, {"-i", "p"}), failed(2, "sed: no input files while in place editing"));
  EXPECT_EQ(sed(sh, {"-i", "}"}), failed(2, "sed: unexpected `}`"));
  EXPECT_EQ(sed(sh, {"-E", "s/(a)+/x/"}, "aa\n"), plain("x\n"));
  EXPECT_EQ(sed(sh, {"-r", "s/a{2}/x/"}, "aa\n"), plain("x\n"));
  EXPECT_EQ(sed(sh, {"--", "p"}, "a\n"), plain("a\na\n"));

  sh.machine.vfs.write_file("/home/alice/script", computer::Bytes{'1', 'd', '\n'}, "alice", 1);
  EXPECT_EQ(sed(sh, {"-f", "script", "-e", "s/^/>/"}, "a\nb\n"), plain(">b\n"));
  EXPECT_EQ(sed(sh, {"-f", "absent"}).code, 1u);
}

struct Files : ::testing::Test {
  Shell sh;
  void put(const std::string& path, std::string_view text) {
    ASSERT_TRUE(sh.machine.vfs
                    .write_file("/home/alice/" + path, computer::Bytes(text.begin(), text.end()),
                                "alice", 1)
                    .has_value());
  }
};

TEST_F(Files, ConcatenatedAndSeparate) {
  put("a", "1\n2");
  put("b", "3\n4\n");
  EXPECT_EQ(sed(sh, {"-n", "$p;1p", "a", "b"}), plain("1\n4\n"));
  EXPECT_EQ(sed(sh, {"=", "a", "b"}), plain("1\n1\n2\n23\n3\n4\n"));
  EXPECT_EQ(sed(sh, {"-s", "-n", "$=", "a", "b"}), plain("2\n2\n"));
  EXPECT_EQ(sed(sh, {"-s", "-n", "1,/4/p", "b", "b"}), plain("3\n4\n3\n4\n"));
  EXPECT_EQ(sed(sh, {"-s", "-n", "/2/,/never/p", "a", "b"}), plain("2\n"));
  EXPECT_EQ(sed(sh, {"-s", "-n", "0,/3/p", "b", "b"}), plain("3\n"));
  EXPECT_EQ(sed(sh, {"-s", "2q", "b", "missing"}), plain("3\n4\n"));
  EXPECT_EQ(sed(sh, {"-n", "F", "a", "b"}), plain("a\na\na\n"));
  EXPECT_EQ(sed(sh, {"-s", "-n", "F", "a", "b"}), plain("a\na\nb\nb\n"));
  EXPECT_EQ(sed(sh, {"p", "a", "missing"}), failed(1, "sed: missing: No such file or directory"));
  EXPECT_EQ(sed(sh, {"1q5", "b"}), (Outcome{5, "3\n", "", false, false, {}}));
}

TEST_F(Files, InPlaceEditing) {
  put("f", "a\nb\n");
  EXPECT_EQ(sed(sh, {"-i.bak", "s/a/x/", "f"}), plain(""));
  EXPECT_EQ(sh.file("/home/alice/f"), "x\nb\n");
  EXPECT_EQ(sh.file("/home/alice/f.bak"), "a\nb\n");

  ASSERT_TRUE(sh.machine.vfs.create_dir_all("/home/alice/dir/bak", "alice", 1).has_value());
  put("dir/f", "1\n");
  EXPECT_EQ(sed(sh, {"-ibak/*.orig", "s/1/2/", "dir/f"}), plain(""));
  EXPECT_EQ(sh.file("/home/alice/dir/f"), "2\n");
  EXPECT_EQ(sh.file("/home/alice/dir/bak/f.orig"), "1\n");

  // -in: "n" is the suffix, the call is not quiet.
  EXPECT_EQ(sed(sh, {"-in", "p", "f"}), plain(""));
  EXPECT_EQ(sh.file("/home/alice/f"), "x\nx\nb\nb\n");
  EXPECT_EQ(sh.file("/home/alice/fn"), "x\nb\n");

  put("g", "g\n");
  EXPECT_EQ(sed(sh, {"--in-place=.old", "s/g/h/", "g"}), plain(""));
  EXPECT_EQ(sh.file("/home/alice/g.old"), "g\n");
  EXPECT_EQ(sed(sh, {"--in-place", "w /dev/stdout", "g"}), plain(""));
  EXPECT_EQ(sh.file("/home/alice/g"), "h\nh\n");

  EXPECT_EQ(sed(sh, {"-i", "s/h/z/", "missing", "g"}),
            failed(1, "sed: missing: No such file or directory"));
  EXPECT_EQ(sh.file("/home/alice/g"), "h\nh\n");
}

TEST_F(Files, WriteFiles) {
  EXPECT_EQ(sed(sh, {"-n", "/a/w out\n/b/w never\nw /dev/stderr", "-"}, "a\nc\n"), plain(""));
  EXPECT_EQ(sh.file("/home/alice/out"), "a\n");
  EXPECT_EQ(sh.file("/home/alice/never"), "<missing>");
  EXPECT_EQ(sh.file("/dev/stderr"), "<missing>");
  // A failed run writes nothing.
  EXPECT_EQ(sed(sh, {"w out2\nbnowhere"}, "a\n").code, 2u);
  EXPECT_EQ(sh.file("/home/alice/out2"), "<missing>");
  EXPECT_EQ(sed(sh, {"w /nope/x"}, "a\n"), failed(1, "sed: /nope/x: No such file or directory"));
}

TEST(SedCommand, RunsInShellLines) {
  Shell sh;
  const auto r = sh.run("printf 'a\\nb\\n' | sed -n '2p'");
  EXPECT_EQ(r.stdout, "b\n");
  EXPECT_EQ(r.exit_code, 0);
  const auto bad = sh.run("echo | sed '1,p'");
  EXPECT_EQ(bad.stderr, "sed: a range needs a second address\n");
  EXPECT_EQ(bad.exit_code, 2);
}

}  // namespace
}  // namespace zl::sed
