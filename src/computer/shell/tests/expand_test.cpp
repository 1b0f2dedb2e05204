#include "computer/shell/expand.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "computer/shell/tests/shell_fixture.hpp"

namespace zl::shell {
namespace {

using Fields = std::vector<std::string>;
using testing::make_machine;
using testing::RecordingHost;

WordPart U(std::string text) { return {std::move(text), QuoteKind::Unquoted}; }
WordPart D(std::string text) { return {std::move(text), QuoteKind::Double}; }
WordPart L(std::string text) { return {std::move(text), QuoteKind::Literal}; }
ShellToken word(std::initializer_list<WordPart> parts) { return ShellToken::word(parts); }

// The parts as U"..", D".." and L"..", for failure messages.
std::string describe(const ShellToken& token) {
  std::string out;
  for (const WordPart& part : token.as_word()->parts) {
    out += part.quote == QuoteKind::Unquoted ? "U" : part.quote == QuoteKind::Double ? "D" : "L";
    out += "\"" + part.text + "\" ";
  }
  return out;
}

class Expand : public ::testing::Test {
 protected:
  computer::Computer machine = make_machine({{"a.txt", ""},
                                             {"b.txt", ""},
                                             {"B.txt", ""},
                                             {".hidden", ""},
                                             {"dir/notes", ""},
                                             {"other/x", ""},
                                             {"locked/in.txt", ""}});
  RecordingHost host;
  uint32_t status = 0;

  ExpandEnv env() { return ExpandEnv{machine, status, 1000, host, 0}; }
  void set(std::initializer_list<std::pair<std::string, std::string>> vars) {
    for (const auto& [k, v] : vars) machine.env[k] = v;
  }
  std::string params(std::string_view text) { return expand_parameters(text, machine, status); }
  std::string dollars(std::string_view text) {
    auto r = expand_dollars(text, env());
    return r ? *r : "error: " + r.error();
  }
  std::string arith(std::string_view text) {
    auto r = eval_arithmetic(text, machine);
    return r ? std::to_string(*r) : "error: " + r.error();
  }
  Fields fields(const ShellToken& token) {
    auto r = expand_word(token, env());
    return r ? *r : Fields{"error: " + r.error()};
  }
  Fields argument(const ShellToken& token) {
    auto r = expand_argument(token, env());
    return r ? *r : Fields{"error: " + r.error()};
  }
};

TEST_F(Expand, ParameterForms) {
  status = 3;
  set({{"X", "a b"},
       {"E", ""},
       {"U8", "é€"},
       {"1", "one"},
       {"2", "two"},
       {"10", "ten"},
       {"#", "2"},
       {"HOMEx", "hx"},
       {":a", "colon"},
       {"é", "accent"}});
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"$?", "3"},
      {"${?}", "3"},
      {"$?x", "3x"},
      {"$#", "2"},
      {"${#}", "2"},
      {"$#a", "2a"},
      {"$*", "one two"},
      {"${@}", "one two"},
      {"${#X}", "3"},
      {"${#U8}", "2"},  // characters, not bytes
      {"${#UNSET}", "0"},
      {"$X", "a b"},
      {"${X}y", "a by"},
      {"$UNSET.", "."},
      {"${HOMEx}", "hx"},
      {"${HOME", "/home/alice"},  // no closing brace: nothing to consume
      {"$HOME:/x", "/x"},         // the name is "HOME:", unset
      {"$HOME:", ""},
      {"$HOME:-x", "/home/alice:-x"},
      {"${HOME:-d}", "/home/alice"},
      {"${E:-d}", "d"},
      {"${UNSET:-$HOME}", "$HOME"},  // the default is raw text
      {"${UNSET:-open", "open"},
      {"${HOME:+x}", "/home/alice:+x}"},
      {"${HOME:=x}", "/home/alice:=x}"},
      {"${X!}", "a b!}"},
      {"$env:HOME", "/home/alice"},
      {"${env:HOME}", "/home/alice"},
      {"$1", "one"},
      {"$10", "ten"},
      {"$1a", ""},
      {"$:a", "colon"},
      {"$é!", "accent!"},
      {"$", "$"},
      {"a$", "a$"},
      {"$-", "$-"},
      {"$$", "$$"},
      {"${", "$"},
      {"${}", "$"},
      {"${}x", "$x"},
      {"${-x}", "$-x}"},
      {"5$ and $X", "5$ and a b"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(params(text), expected) << text;
}

TEST_F(Expand, Arithmetic) {
  set({{"x", "abc"},
       {"n", "-5"},
       {"e", ""},
       {"sp", " 1"},
       {"min", "-9223372036854775808"},
       {"plus", "+4"},
       {"lone", "-"},
       {"big", "9223372036854775808"},
       {"\u00e9t\u00e9", "2"}});
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"1+2*3", "7"},
      {"2 + 3 * 4", "14"},
      {"7 - 2 - 1", "4"},
      {"7/2", "3"},
      {"-7/2", "-3"},
      {"-7%3", "-1"},
      {"7%-3", "1"},
      {"- 2 * 3", "-6"},
      {"-(2+3)*2", "-10"},
      {"- - 4", "4"},
      {"+-+4", "-4"},
      {"(1 + (2 * 3)) % 4", "3"},
      {"\t1 +\u00a02 ", "3"},
      {"y + 1", "1"},
      {"n * 2", "-10"},
      {"plus", "4"},
      {"99999999999999999999", "0"},  // too large for a number: a name
      {"12abc", "0"},
      {"\u0661\u0662", "0"},  // digits, but not ASCII ones: a name
      {"\u00e9t\u00e9 * 3", "6"},
      {"\u30001\u3000*\u30002\u3000", "2"},
      {"((1) + (2)) * -(3)", "-9"},
      {"lone", "error: invalid arithmetic integer"},
      {"big", "error: invalid arithmetic integer"},
      {"-big", "error: invalid arithmetic integer"},
      {"((1)", "error: unclosed arithmetic group"},
      {"(", "error: expected arithmetic operand"},
      {"2 * ()", "error: expected arithmetic operand"},
      {"-9223372036854775807 - 1", "-9223372036854775808"},
      {"x + 1", "error: invalid arithmetic integer"},
      {"e", "error: invalid arithmetic integer"},
      {"sp", "error: invalid arithmetic integer"},
      {"-min", "error: arithmetic overflow"},
      {"9223372036854775807+1", "error: arithmetic overflow or division by zero"},
      {"min * -1", "error: arithmetic overflow or division by zero"},
      {"min / -1", "error: arithmetic overflow or division by zero"},
      {"min % -1", "error: arithmetic overflow or division by zero"},
      {"1/0", "error: arithmetic overflow or division by zero"},
      {"1%0", "error: arithmetic overflow or division by zero"},
      {"", "error: expected arithmetic operand"},
      {" ", "error: expected arithmetic operand"},
      {"1 +", "error: expected arithmetic operand"},
      {"-", "error: expected arithmetic operand"},
      {"$x", "error: expected arithmetic operand"},
      {"(1 + 2", "error: unclosed arithmetic group"},
      {"1 2", "error: unexpected arithmetic token"},
      {"1)", "error: unexpected arithmetic token"},
      {"2 ** 3", "error: expected arithmetic operand"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(arith(text), expected) << text;
}

TEST_F(Expand, ArithmeticParserStopsOnFirstUnusedCharacter) {
  const std::pair<std::string_view, size_t> cases[] = {{"1 2", 2},   {"1 + 2)", 5}, {"3 ?", 2},
                                                       {"4 + 5", 5}, {"-1 2", 3},   {"(1) 2", 4}};
  for (const auto& [text, position] : cases) {
    ArithParser parser{text, 0, machine};
    ASSERT_TRUE(eval_arithmetic(parser, 0).has_value()) << text;
    EXPECT_EQ(parser.position, position) << text;
  }
  // With precedence 2 the parser stops before a "+".
  ArithParser parser{"2 * 3 + 4", 0, machine};
  EXPECT_EQ(eval_arithmetic(parser, 2), 6);
  EXPECT_EQ(parser.text.substr(parser.position), "+ 4");
  // With precedence 3 it reads one operand, signs and groups included.
  ArithParser operand{"-(1 + 2) * 4", 0, machine};
  EXPECT_EQ(eval_arithmetic(operand, 3), -3);
  EXPECT_EQ(operand.text.substr(operand.position), "* 4");
}

TEST_F(Expand, ArithmeticSignRunDoesNotRecurse) {
  // A line's worth of unary signs is evaluated without deep recursion.
  std::string text(60000, '-');
  text += "1";
  EXPECT_EQ(arith(text), "1");
  text.insert(0, "-");
  EXPECT_EQ(arith(text), "-1");
}

TEST_F(Expand, ArithmeticDeepGroupsDoNotRecurse) {
  // Nesting far beyond what the native stack could hold in recursive calls.
  const size_t depth = 200000;
  std::string groups = std::string(depth, '(') + "7" + std::string(depth, ')');
  EXPECT_EQ(arith(groups), "7");
  EXPECT_EQ(arith(groups.substr(0, groups.size() - 1)), "error: unclosed arithmetic group");
  std::string mixed;
  for (size_t i = 0; i < depth; ++i) mixed += "-(1+";
  mixed += "1" + std::string(depth, ')');
  // Each level is -(1 + inner): from the innermost 1 the values alternate
  // -2, 1, -2, 1, ... so an even depth ends on 1.
  EXPECT_EQ(arith(mixed), "1");
  std::string sum = "1";
  for (size_t i = 0; i < depth; ++i) sum += "+1*1";
  EXPECT_EQ(arith(sum), std::to_string(depth + 1));
}

TEST_F(Expand, DollarsEscapesAndArithmetic) {
  set({{"x", "abc"}, {"n", "4"}});
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"\\$HOME", "$HOME"},
      {"a\\\"b", "a\"b"},
      {"\\\\$n", "\\4"},
      {"\\n", "\\n"},
      {"end\\", "end\\"},
      {"`$n", "`4"},
      {"$((1+2*3))", "7"},
      {"[$((n + 1))]", "[5]"},
      {"$((-7%3))", "-1"},
      {"$((x+1))", "error: invalid arithmetic integer"},
      {"$((1/0))", "error: arithmetic overflow or division by zero"},
      {"$((1 2))", "error: unexpected arithmetic token"},
      {"$(( ))", "error: expected arithmetic operand"},
      {"$(())", "error: expected arithmetic operand"},
      {"$((echo a))", "error: unexpected arithmetic token"},
      {"$(($n))", "error: expected arithmetic operand"},
      {"$(", "error: unterminated substitution"},
      {"$((1)", "error: unterminated substitution"},
      {"\\$(x)", "$(x)"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(dollars(text), expected) << text;
}

TEST_F(Expand, WordsIntoFields) {
  set({{"X", " b c "},
       {"A", "x"},
       {"B", " y"},
       {"A2", "x "},
       {"B2", "y"},
       {"E", ""},
       {"S", " \t "},
       {"T", "a ~"},
       {"W", "p\u00a0q\rr\u3000s"}});
  const std::pair<ShellToken, Fields> cases[] = {
      {word({L("$HOME")}), {"$HOME"}},
      {word({D("$X")}), {" b c "}},
      {word({U("a$X")}), {"a", "b", "c"}},
      {word({U("$X")}), {"b", "c"}},
      {word({U("$UNSET")}), {}},
      {word({U("a$UNSET")}), {"a"}},
      {word({D("$A"), U("$B")}), {"x", "y"}},
      {word({U("$A2"), D("$B2")}), {"x", "y"}},
      {word({D("$A2"), D("$B2")}), {"x y"}},
      {word({U("$A"), U("$B2")}), {"xy"}},
      {word({U("a"), D("b c"), U("d")}), {"ab cd"}},
      {word({D("")}), {""}},
      {word({D("a"), U("$E"), D("b")}), {"ab"}},
      {word({D("a"), U("$S"), D("b")}), {"a", "b"}},
      {word({U("$S")}), {}},
      {word({D("$S")}), {" \t "}},
      {word({U("$W")}), {"p", "q", "r", "s"}},
      {word({U("~")}), {"/home/alice"}},
      {word({U("~/a")}), {"/home/alice/a"}},
      {word({D("~")}), {"/home/alice"}},
      {word({L("~/a")}), {"/home/alice/a"}},
      {word({U("$T")}), {"a", "~"}},
      {word({U("a~")}), {"a~"}},
      {word({U("~alice")}), {"~alice"}},
      {word({U("x=~")}), {"x=~"}},
  };
  for (const auto& [token, expected] : cases) EXPECT_EQ(fields(token), expected) << describe(token);
  machine.env.erase("HOME");
  EXPECT_EQ(fields(word({U("~")})), Fields{""});
  EXPECT_EQ(fields(word({U("~/x")})), Fields{"/x"});
}

TEST_F(Expand, WordErrors) {
  EXPECT_EQ(fields(ShellToken::op(";")), Fields{"error: expected word"});
  EXPECT_EQ(fields(word({U("a b"), D("$((1/0))")})),
            Fields{"error: arithmetic overflow or division by zero"});
  auto single = expand_single_word(ShellToken::op("|"), env());
  ASSERT_FALSE(single);
  EXPECT_EQ(single.error(), "expected word");
  // An appended argument list is left as it was when a word fails.
  std::vector<std::string> args{"echo"};
  EXPECT_FALSE(append_argument(word({U("$X"), U("$((1 2))")}), env(), args));
  EXPECT_EQ(args, Fields{"echo"});
}

TEST_F(Expand, SingleWordIsNeitherSplitNorGlobbed) {
  set({{"X", " b  c "}, {"P", "*.txt"}});
  const std::pair<ShellToken, std::string> cases[] = {
      {word({U("$X")}), " b  c "},         {word({U("*.txt")}), "*.txt"},
      {word({U("$P"), L("'")}), "*.txt'"}, {word({U("~/d")}), "/home/alice/d"},
      {word({U("{a,b}")}), "{a,b}"},       {word({U("$((2*21))")}), "42"},
  };
  for (const auto& [token, expected] : cases) {
    EXPECT_EQ(expand_single_word(token, env()), expected) << describe(token);
  }
}

TEST(Braces, Expansion) {
  const std::pair<std::string_view, Fields> cases[] = {
      {"x{a,b}y", {"xay", "xby"}},
      {"{a,b}{1,2}", {"a1", "a2", "b1", "b2"}},
      {"{a,{b,c}}", {"a", "b", "c"}},
      {"{a,}", {"a", ""}},
      {"{,}", {"", ""}},
      {"{a}", {"{a}"}},
      {"{}", {"{}"}},
      {"{", {"{"}},
      {"a}b", {"a}b"}},
      {"{a}{b,c}", {"{a}b", "{a}c"}},
      {"{a{b,c}", {"{a{b,c}"}},
      {"{1..3}", {"1", "2", "3"}},
      {"{3..1}", {"3", "2", "1"}},
      {"{1..10..3}", {"1", "4", "7", "10"}},
      {"{1..10..-3}", {"1", "4", "7", "10"}},
      {"{10..1..4}", {"10", "6", "2"}},
      {"{-2..2}", {"-2", "-1", "0", "1", "2"}},
      {"{+1..2}", {"1", "2"}},
      {"{01..03}", {"1", "2", "3"}},
      {"{1..1}", {"1"}},
      {"{1..5..0}", {"{1..5..0}"}},
      {"{1..5..x}", {"{1..5..x}"}},
      {"{1..5..1..2}", {"{1..5..1..2}"}},
      {"{a..e}", {"a", "b", "c", "d", "e"}},
      {"{e..a}", {"e", "d", "c", "b", "a"}},
      {"{a..c..-1}", {"a", "b", "c"}},
      {"{a..e..2}", {"{a..e..2}"}},
      {"{é..ë}", {"é", "ê", "ë"}},
      {"{ab..c}", {"{ab..c}"}},
      {"{..}", {"{..}"}},
      {"{a,{1..3}}", {"{a,{1..3}}"}},
      {"{x,y}{1..2}", {"x1", "x2", "y1", "y2"}},
      {"{a..b}{a}{,c}", {"a{a}", "a{a}c", "b{a}", "b{a}c"}},
      // A member joined with what follows is searched again: "{" + "a,b}".
      {"{{..}}a,b}", {"a", "b", "|a,b}", "}a,b}"}},
      {"{9223372036854775806..9223372036854775807}",
       {"9223372036854775806", "9223372036854775807"}},
      {"{-9223372036854775808..-9223372036854775807}",
       {"-9223372036854775808", "-9223372036854775807"}},
      {"{0..9223372036854775807..-9223372036854775808}", {"0"}},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(expand_braces(text), expected) << text;

  const Fields digits = expand_braces("{1..a}");
  ASSERT_EQ(digits.size(), 49u);
  EXPECT_EQ(digits.front(), "1");
  EXPECT_EQ(digits.back(), "a");
  EXPECT_EQ(expand_braces("{1..10000}").size(), 10000u);
  EXPECT_EQ(expand_braces("{1..10001}"), Fields{"{1..10001}"});
  EXPECT_EQ(expand_braces("{10000..1}").size(), 10000u);
  EXPECT_EQ(expand_braces("{0..-9223372036854775808}"), Fields{"{0..-9223372036854775808}"});
  // Surrogates are skipped: U+D7FF to U+E000 gives the two ends only.
  EXPECT_EQ(expand_braces("{\uD7FF..\uE000}"), (Fields{"\uD7FF", "\uE000"}));
}

TEST_F(Expand, PathnamesFromTheWorkingDirectory) {
  const std::pair<std::string_view, Fields> cases[] = {
      {"*.txt", {"B.txt", "a.txt", "b.txt"}},
      {"/home/alice/?.txt", {"/home/alice/B.txt", "/home/alice/a.txt", "/home/alice/b.txt"}},
      {"../alice/[ab].txt", {"a.txt", "b.txt"}},  // normalised first: back under cwd
      {"../*", {"/home/alice"}},
      {".*", {".hidden"}},
      {"*", {"B.txt", "a.txt", "b.txt", "dir", "locked", "other"}},
      {"*/notes", {"dir/notes"}},
      {"*/*", {"dir/notes", "locked/in.txt", "other/x"}},
      {"./dir/../*.txt", {"B.txt", "a.txt", "b.txt"}},
      {"nothing*", {}},
      {"/home/*", {"/home/alice"}},
  };
  for (const auto& [pattern, expected] : cases) {
    EXPECT_EQ(expand_pathname(machine, pattern), expected) << pattern;
  }
  machine.cwd = "/";
  EXPECT_EQ(expand_pathname(machine, "t*"), Fields{"tmp"});
  EXPECT_EQ(expand_pathname(machine, "home/alice/d*"), Fields{"home/alice/dir"});
}

TEST_F(Expand, PathnamesSkipUnreadableDirectoriesAndKeepDanglingLinks) {
  ASSERT_TRUE(machine.vfs.set_mode("/home/alice/locked", 0, "root"));
  EXPECT_EQ(expand_pathname(machine, "locked/*"), Fields{});
  EXPECT_EQ(expand_pathname(machine, "*/*"), (Fields{"dir/notes", "other/x"}));
  // A name after the last wildcard is kept only when it exists; a dangling
  // link counts as existing.
  EXPECT_EQ(expand_pathname(machine, "*/nope"), Fields{});
  ASSERT_TRUE(
      computer::create_symlink(machine.vfs, "/missing", "/home/alice/dir/link", "alice", 1));
  EXPECT_EQ(expand_pathname(machine, "d*/link"), Fields{"dir/link"});
  EXPECT_EQ(expand_pathname(machine, "dir/l*"), Fields{"dir/link"});
}

TEST_F(Expand, ArgumentsApplyBracesThenPathnamesByHowTheWordWasWritten) {
  set({{"X", "a,b"}, {"Y", "{a,b}"}, {"P", "*.txt"}, {"S", "x y"}});
  const std::pair<ShellToken, Fields> cases[] = {
      {word({U("{$X,c}")}), {"a", "b", "c"}},
      {word({U("$Y")}), {"{a,b}"}},
      {word({D("{a,b}")}), {"{a,b}"}},
      {word({U("{a,b}"), D(" c")}), {"a c", "b c"}},
      {word({U("*.txt")}), {"B.txt", "a.txt", "b.txt"}},
      {word({D("*.txt")}), {"*.txt"}},
      {word({U("$P")}), {"*.txt"}},
      {word({U("b"), D("*")}), {"b*"}},
      {word({U("?"), D(".txt")}), {"B.txt", "a.txt", "b.txt"}},
      {word({U("*.none")}), {"*.none"}},
      {word({U("{a,b}.txt")}), {"a.txt", "b.txt"}},
      {word({U("{a,z}*")}), {"a.txt", "z*"}},
      {word({U("$S*")}), {"x", "y*"}},
      {word({U("d{i,o}r")}), {"dir", "dor"}},
      {word({U("plain")}), {"plain"}},
  };
  for (const auto& [token, expected] : cases)
    EXPECT_EQ(argument(token), expected) << describe(token);
  EXPECT_TRUE(has_unquoted(word({D("*"), U("{")}), "{"));
  EXPECT_FALSE(has_unquoted(word({D("*"), L("{")}), "*{"));
  EXPECT_FALSE(has_unquoted(ShellToken::op("*"), "*"));
}

// Command substitution runs whole lines through the shell.
TEST(CommandSubstitution, OutputVariablesAndDirectory) {
  testing::Shell sh;
  const auto put = [&](std::string_view path, std::string_view text) {
    ASSERT_TRUE(
        sh.machine.vfs.put_file(path, computer::Bytes(text.begin(), text.end()), "alice", 1));
  };
  put("/home/alice/lf", "a\n\n\n");
  put("/home/alice/crlf", "a\r\n");
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"echo \"[$(cat lf)]\"", "[a]\n"},
      {"echo \"[$(cat crlf)]\"", "[a\r]\n"},
      {"echo $(cd /; pwd) $(pwd)", "/ /home/alice\n"},
      {"echo \"$(X=1)[$X]\"", "[]\n"},
      {"echo $( (echo a) )", "a\n"},
      {"echo \"[$((1+2)*3)]\"", "[]\n"},
      {"echo `echo b`c", "bc\n"},
      {"echo \"$(echo \"in (quotes)\")\"", "in (quotes)\n"},
      {"echo $(nosuch) ok", "ok\n"},
      {"false; echo $(true)$?", "1\n"},
      {"echo a$(echo ' x  y ')b", "a x y b\n"},
      {"echo \"a$(echo ' x  y ')b\"", "a x  y b\n"},
  };
  for (const auto& [line, expected] : cases) {
    const ExecResult r = sh.run(line);
    EXPECT_EQ(r.stdout, expected) << line;
    EXPECT_EQ(r.stderr, "") << line;
  }
  const ExecResult r = sh.run("echo $((1/0)) after");
  EXPECT_EQ(r.stdout, "");
  EXPECT_NE(r.stderr.find("arithmetic overflow or division by zero"), std::string::npos);
  EXPECT_EQ(sh.run("echo $(echo hi > made.txt)").stdout, "\n");
  EXPECT_EQ(sh.file("/home/alice/made.txt"), "hi\n");
}

TEST(CommandSubstitution, RunsOneLevelDeeper) {
  testing::Shell sh;
  EXPECT_EQ(sh.run("echo a$(echo b)c", std::nullopt, 31).stdout, "abc\n");
  // At the deepest level the substituted line is refused; its error output
  // is dropped and its empty output used.
  const ExecResult r = sh.run("echo a$(echo b)c", std::nullopt, 32);
  EXPECT_EQ(r.stdout, "ac\n");
  EXPECT_EQ(r.stderr, "");
}

TEST(WordExpansion, EndToEnd) {
  testing::Shell sh;
  sh.machine.env["X"] = " b c ";
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"echo {1..3} x{a,b}", "1 2 3 xa xb\n"},
      {"echo > a.txt; echo > b.txt; echo *.txt \"*.txt\" x*", "a.txt b.txt *.txt x*\n"},
      {"for w in a$X; do echo \"<$w>\"; done", "<a>\n<b>\n<c>\n"},
      {"echo '$HOME' \"$HOME\" ~", "$HOME /home/alice /home/alice\n"},
  };
  for (const auto& [line, expected] : cases) EXPECT_EQ(sh.out(line), expected) << line;
}

}  // namespace
}  // namespace zl::shell
