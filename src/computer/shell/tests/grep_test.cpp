#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "computer/shell/regex_translate.hpp"
#include "computer/shell/tests/shell_fixture.hpp"

namespace zl::shell {
namespace {

using testing::make_machine;
using testing::Shell;

struct LineCase {
  std::string line;
  std::string out;
  std::string err;
  int32_t code = 0;
};

Shell grep_shell() {
  Shell sh;
  sh.machine = make_machine({
      {"/home/alice/a.txt", "alpha\nbeta\ngamma\n"},
      {"/home/alice/b.txt", "beta\ndelta"},
      {"/home/alice/crlf.txt", "one\r\ntwo\r"},
      {"/home/alice/empty.txt", ""},
      {"/home/alice/bad.bin",
       "a\xFF"
       "b\n"},
      {"/home/alice/ctx.txt", "1\nm2\n3\n4\n5\nm6\n7\n"},
      {"/home/alice/dir/a.txt", "hit\n"},
      {"/home/alice/dir/a/x.txt", "hit\nmiss\n"},
      {"/home/alice/secret.txt", "beta\n"},
  });
  EXPECT_TRUE(sh.machine.vfs.set_mode("/home/alice/secret.txt", 0200, "alice"));
  EXPECT_TRUE(computer::create_symlink(sh.machine.vfs, "dir", "/home/alice/dlink", "alice", 0));
  return sh;
}

void expect_lines(Shell& sh, const std::vector<LineCase>& cases) {
  for (const LineCase& c : cases) {
    const ExecResult r = sh.run(c.line);
    EXPECT_EQ(r.stdout, c.out) << c.line;
    EXPECT_EQ(r.stderr, c.err) << c.line;
    EXPECT_EQ(r.exit_code, c.code) << c.line;
  }
}

TEST(Grep, InputsNamesAndRecursion) {
  Shell sh = grep_shell();
  expect_lines(
      sh,
      {
          {"grep beta a.txt", "beta\n", "", 0},
          {"grep beta a.txt b.txt", "a.txt:beta\nb.txt:beta\n", "", 0},
          {"grep -h beta a.txt b.txt", "beta\nbeta\n", "", 0},
          {"grep -H beta a.txt", "a.txt:beta\n", "", 0},
          {"echo beta | grep -r beta", "(standard input):beta\n", "", 0},
          {"echo beta | grep beta -", "", "grep: -: No such file or directory\n", 1},
          // "." sorts before "/": a.txt comes before the contents of a.
          {"grep -r hit dir", "/home/alice/dir/a.txt:hit\n/home/alice/dir/a/x.txt:hit\n", "", 0},
          {"grep -rc hit /home/alice/dir/", "/home/alice/dir/a.txt:1\n/home/alice/dir/a/x.txt:1\n",
           "", 0},
          {"grep hit dir", "", "grep: dir: Is a directory\n", 1},
          {"grep -s hit dir a.txt", "", "", 1},
          {"grep -r hit dlink", "", "grep: dlink: Is a directory\n", 1},
          {"grep -rs hit dlink", "", "", 1},
          {"grep x nope.txt", "", "grep: nope.txt: No such file or directory\n", 1},
          {"grep -s beta nope.txt b.txt", "beta\n", "", 0},
          // An unreadable later file discards what earlier files selected.
          {"grep beta a.txt secret.txt", "", "grep: secret.txt: Permission denied\n", 1},
          {"grep -s beta a.txt secret.txt", "beta\n", "", 0},
      });
}

TEST(Grep, OutputModes) {
  Shell sh = grep_shell();
  expect_lines(sh, {
                       {"grep -c zzz a.txt", "0\n", "", 1},
                       {"grep -c a a.txt empty.txt", "a.txt:3\nempty.txt:0\n", "", 0},
                       {"grep -v -c beta a.txt", "2\n", "", 0},
                       {"grep -co a a.txt", "3\n", "", 0},
                       {"grep -l -L beta a.txt b.txt empty.txt", "a.txt\nb.txt\n", "", 0},
                       {"grep -hL beta a.txt empty.txt", "empty.txt\n", "", 0},
                       {"grep -L alpha a.txt", "", "", 1},
                       {"grep -q beta a.txt", "", "", 0},
                       {"grep -q zzz a.txt", "", "", 1},
                       {"grep -n a b.txt", "1:beta\n2:delta\n", "", 0},
                       {"grep -n delta b.txt", "2:delta\n", "", 0},
                       {"grep -n 6 ctx.txt", "6:m6\n", "", 0},
                       {"grep -nF m ctx.txt", "2:m2\n6:m6\n", "", 0},
                       {"grep -on 'a.' a.txt b.txt", "a.txt:1:al\na.txt:3:am\n", "", 0},
                       {"grep -o 'l.' a.txt", "lp\n", "", 0},
                       {"grep -vo beta a.txt", "", "", 0},
                       {"echo ab | grep -o 'x*'", "\n\n\n", "", 0},
                       {"echo aab | grep -o 'a*'", "aa\n\n", "", 0},
                       {"grep -i ALPHA a.txt", "alpha\n", "", 0},
                       {"grep --regexp=beta --count a.txt", "1\n", "", 0},
                       {"grep -c '' empty.txt", "0\n", "", 1},
                       {"grep -L x empty.txt", "empty.txt\n", "", 0},
                   });
}

TEST(Grep, PatternsAndWrapping) {
  Shell sh = grep_shell();
  expect_lines(sh, {
                       {"grep -e alpha -e gamma a.txt", "alpha\ngamma\n", "", 0},
                       {"grep 'alpha\ngamma' a.txt", "alpha\ngamma\n", "", 0},
                       {"grep -e '' -c a.txt", "3\n", "", 0},
                       {"grep 'zzz\n' -c a.txt", "3\n", "", 0},
                       {"grep -w alph a.txt", "", "", 1},
                       {"grep -x alph a.txt", "", "", 1},
                       {"grep -w -x alpha a.txt", "alpha\n", "", 0},
                       {"grep -wx 'alpha|beta' a.txt", "", "", 1},
                       {"grep -E -wx 'alpha|beta' a.txt", "alpha\nbeta\n", "", 0},
                       {"grep -E -G 'alpha|beta' a.txt", "", "", 1},
                       {"grep 'alpha\\|beta' a.txt", "alpha\nbeta\n", "", 0},
                       {"grep -F 'a.' a.txt", "", "", 1},
                       {"grep -F -x 'a.b' a.txt", "", "", 1},
                       {"grep '^b' a.txt", "beta\n", "", 0},
                       {"grep 'p\\{1\\}h' a.txt", "alpha\n", "", 0},
                       {"grep -c 'one$' crlf.txt", "1\n", "", 0},
                       {"grep two crlf.txt", "two\r\n", "", 0},
                       {"grep -c 'a.b' bad.bin", "1\n", "", 0},
                       {"grep b bad.bin",
                        "a\xEF\xBF\xBD"
                        "b\n",
                        "", 0},
                   });
}

TEST(Grep, Context) {
  Shell sh = grep_shell();
  expect_lines(sh, {
                       {"grep -A 0 m ctx.txt", "m2\n--\nm6\n", "", 0},
                       {"grep -A 1 7 ctx.txt", "7\n", "", 0},
                       {"grep -C1 m ctx.txt", "1\nm2\n3\n--\n5\nm6\n7\n", "", 0},
                       {"grep -C2 m ctx.txt", "1\nm2\n3\n4\n5\nm6\n7\n", "", 0},
                       {"grep -n -C 1 m6 ctx.txt", "5-5\n6:m6\n7-7\n", "", 0},
                       {"grep -H -B1 m2 ctx.txt", "ctx.txt-1\nctx.txt:m2\n", "", 0},
                       {"grep -B 1 -A 0 m ctx.txt", "1\nm2\n--\n5\nm6\n", "", 0},
                       {"grep -A +1 m6 ctx.txt b.txt", "ctx.txt:m6\nctx.txt-7\n", "", 0},
                       {"grep -A 18446744073709551615 m6 ctx.txt", "m6\n7\n", "", 0},
                       {"grep -C 18446744073709551615 -n 4 ctx.txt",
                        "1-1\n2-m2\n3-3\n4:4\n5-5\n6-m6\n7-7\n", "", 0},
                       {"grep -o -C 5 m ctx.txt", "m\nm\n", "", 0},
                   });
}

TEST(Grep, Refusals) {
  Shell sh = grep_shell();
  const std::string usage = "Usage: grep [OPTION]... PATTERNS [FILE]...\n";
  expect_lines(
      sh,
      {
          {"grep", "", "grep: missing pattern\n", 2},
          {"grep -A x a a.txt", "", "grep: option `-A` expects a number\n", 2},
          {"grep -A 99999999999999999999 a a.txt", "", "grep: option `-A` expects a number\n", 2},
          {"grep -A -1 a a.txt", "", "grep: option `-A` expects a number\n", 2},
          {"grep -B + a a.txt", "", "grep: option `-B` expects a number\n", 2},
          // -C is read first, and only the last occurrence of each letter.
          {"grep -A x -C y a a.txt", "", "grep: option `-C` expects a number\n", 2},
          {"grep -C y -C 1 -A 2 a a.txt", "alpha\nbeta\ngamma\n", "", 0},
          {"grep -Z a a.txt", "", "grep: invalid option -- 'Z'\n" + usage, 2},
          {"grep --colour a a.txt", "", "grep: unrecognized option '--colour'\n" + usage, 2},
          {"grep -e", "", "grep: option requires an argument -- 'e'\n" + usage, 2},
          {"grep 'a\\' a.txt", "", "grep: sed: trailing backslash in regular expression\n", 2},
          {"grep '[a' a.txt", "", "grep: sed: unterminated address regex\n", 2},
          {"grep '\\(a\\)\\1' a.txt", "",
           "grep: sed: backreference `\\1` inside a pattern is not supported by this world's regex "
           "engine; rewrite the expression without it\n",
           2},
      });
  const ExecResult bad = sh.run("grep -E 'a(' a.txt");
  EXPECT_EQ(bad.exit_code, 2);
  EXPECT_TRUE(bad.stderr.starts_with("grep: ")) << bad.stderr;
  EXPECT_EQ(bad.stdout, "");
}

TEST(Grep, EngineLimits) {
  Shell sh = grep_shell();
  // Nesting is refused before the engine sees it; 249 groups inside the
  // wrapper's own group still pass.
  const std::string deep = std::string(260, '(') + "a" + std::string(260, ')');
  const ExecResult nested = sh.run("grep -E '" + deep + "' a.txt");
  EXPECT_EQ(nested.exit_code, 2);
  EXPECT_EQ(nested.stderr, "grep: regex nesting exceeds the limit of 250 levels\n");
  const std::string fits = std::string(249, '(') + "a" + std::string(249, ')');
  EXPECT_EQ(sh.run("grep -cE '" + fits + "' a.txt").stdout, "3\n");

  // A bracket passes its escapes through, so a Unicode class can be repeated.
  const ExecResult large = sh.run("grep -E '[\\pL]{1000}' a.txt");
  EXPECT_EQ(large.exit_code, 2);
  EXPECT_EQ(large.stderr, "grep: Compiled regex exceeds size limit of 10485760 bytes.\n");
}

TEST(Grep, OutputPastTheBoundIsRefused) {
  Shell sh;
  // Two million empty lines, each an empty match printed with a long name.
  const std::string name = "/home/alice/" + std::string(120, 'n');
  sh.machine = make_machine({{name, std::string(2000000, '\n')}});
  const ExecResult r = sh.run("grep -Hno 'x*' " + name);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.stdout, "");
  EXPECT_EQ(r.stderr, "grep: output too large\n");
}

TEST(Grep, SelectStringOnWinShellMachines) {
  Shell sh;
  sh.machine = make_machine({{"/data/a.txt", "alpha\nbeta\n"}}, "winshell");
  EXPECT_EQ(sh.dispatch({"Select-String", "beta", "/data/a.txt"}), testing::plain("beta\n"));
  Shell posix;
  EXPECT_EQ(posix.dispatch({"select-string", "x"}).code, 127u);
}

TEST(RegexTranslate, BasicAndExtended) {
  struct Case {
    std::string pattern;
    bool extended;
    std::string engine;
  };
  const std::vector<Case> cases = {
      {"a\\{2,3\\}", false, "a{2,3}"},
      {"a{2,3}", true, "a{2,3}"},
      {"a{2}", false, "a\\{2\\}"},
      {"\\(ab\\)*c", false, "(ab)*c"},
      {"\\(ab\\)", true, "\\(ab\\)"},
      {"a+?|b", false, "a\\+\\?\\|b"},
      {"a\\+\\?", false, "a+?"},
      {"^*", false, "^\\*"},
      {"a*^b", false, "a*\\^b"},
      {"\\(*a\\)", false, "(\\*a)"},
      {"(^a|^*b)", true, "(^a|^\\*b)"},
      {"a$b", false, "a\\$b"},
      {"(a$|b$)", true, "(a$|b$)"},
      {"\\(a$\\)", false, "(a$)"},
      {"a$\\|b", false, "a$|b"},
      {"[]abc]", false, "[\\]abc]"},
      {"[^]x]", false, "[^\\]x]"},
      {"[a[b]", false, "[a\\[b]"},
      {"[[:digit:]x]", false, "[[:digit:]x]"},
      {"[\\n]", false, "[\\n]"},
      {"\\<word\\>", false, "\\bword\\b"},
      {"\\`a\\'", false, "\\Aa\\z"},
      {"\\.\\*\\/\\w\\t", false, "\\.\\*/\\w\\t"},
      {"#&-~", false, "#&-~"},
      {"\\#\\&\\-\\~", false, "\\#\\&\\-\\~"},
      {"\xC3\xA9\\\xC3\xA9", true, "\xC3\xA9\xC3\xA9"},
  };
  for (const Case& c : cases) {
    const auto out = sed::translate_regex(c.pattern, c.extended);
    ASSERT_TRUE(out.has_value()) << c.pattern;
    EXPECT_EQ(*out, c.engine) << c.pattern;
  }
  const std::vector<std::pair<std::string, std::string>> failures = {
      {"a\\", "sed: trailing backslash in regular expression"},
      {"[abc", "sed: unterminated address regex"},
      {"[abc\\", "sed: unterminated address regex"},
      {"[[:alpha]", "sed: unterminated character class"},
      {"x\\9",
       "sed: backreference `\\9` inside a pattern is not supported by this world's regex "
       "engine; rewrite the expression without it"},
  };
  for (const auto& [pattern, message] : failures) {
    const auto out = sed::translate_regex(pattern, false);
    ASSERT_FALSE(out.has_value()) << pattern;
    EXPECT_EQ(out.error().stderr, message);
    EXPECT_EQ(out.error().exit_code, 2u);
  }
}

}  // namespace
}  // namespace zl::shell
