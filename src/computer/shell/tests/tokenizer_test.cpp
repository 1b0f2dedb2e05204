#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "computer/shell/syntax.hpp"

namespace zl::shell {
namespace {

constexpr QuoteKind U = QuoteKind::Unquoted;
constexpr QuoteKind D = QuoteKind::Double;
constexpr QuoteKind L = QuoteKind::Literal;

ShellToken W(std::vector<WordPart> parts) { return ShellToken::word(std::move(parts)); }
ShellToken Wu(std::string text) { return W({{std::move(text), U}}); }
ShellToken Op(std::string text) { return ShellToken::op(std::move(text)); }

struct Case {
  std::string line;
  TokenList expected;
  bool winshell = false;
};

TEST(Tokenizer, CutsLinesIntoTokens) {
  const std::vector<Case> cases = {
      // Quoting decides the kind of each adjacent piece of one word.
      {"a\"b\"'c'", {W({{"a", U}, {"b", D}, {"c", L}})}},
      {"a\\ b", {W({{"a", U}, {" ", L}, {"b", U}})}},
      {"\"a\\\"b\" c", {W({{"a\\\"b", D}}), Wu("c")}},
      {"'' \"\"", {W({{"", L}}), W({{"", D}})}},
      {"'a\\'", {W({{"a\\", L}})}},
      {"\\é", {W({{"é", L}})}},
      {"a\\\nb", {W({{"a", U}, {"\n", L}, {"b", U}})}},
      {"a\\", {Wu("a")}},
      {"\\", {W({})}},
      // Only space and tab are blanks.
      {"a\rb\vc\xC2\xA0"
       "d",
       {Wu("a\rb\vc\xC2\xA0"
           "d")}},
      {" \t a \t b ", {Wu("a"), Wu("b")}},
      // Comments start only where no word is in progress.
      {"a#b #c d\ne", {Wu("a#b"), Op("\n"), Wu("e")}},
      {"'x'#y", {W({{"x", L}, {"#y", U}})}},
      {"#only", {}},
      // Operators.
      {"a&&b||c|d;e&f",
       {Wu("a"), Op("&&"), Wu("b"), Op("||"), Wu("c"), Op("|"), Wu("d"), Op(";"), Wu("e"), Op("&"),
        Wu("f")}},
      {";;()", {Op(";"), Op(";"), Op("("), Op(")")}},
      {"a &>f &>>g >h >>i <j",
       {Wu("a"), Op("&>"), Wu("f"), Op("&>>"), Wu("g"), Op(">"), Wu("h"), Op(">>"), Wu("i"),
        Op("<"), Wu("j")}},
      // The fd forms: a lone 1 or 2 directly before ">".
      {"x 2>&1", {Wu("x"), Op("2>&1")}},
      {"x 2 >&1", {Wu("x"), Wu("2"), Op(">&1")}},
      {"x 1>>f 2>f", {Wu("x"), Op("1>>"), Wu("f"), Op("2>"), Wu("f")}},
      {"x '2'>f", {Wu("x"), Op("2>"), Wu("f")}},
      {"x 3>f a2>f", {Wu("x"), Wu("3"), Op(">"), Wu("f"), Wu("a2"), Op(">"), Wu("f")}},
      {"x >>&2 >&9", {Wu("x"), Op(">>&2"), Op(">&9")}},
      {"x >&y", {Wu("x"), Op(">"), Op("&"), Wu("y")}},
      // Substitutions are copied whole, quotes and parentheses included.
      {"a$(echo ')' \"(\" (x))b c", {Wu("a$(echo ')' \"(\" (x))b"), Wu("c")}},
      {"\"$(echo \"a b\")\"", {W({{"$(echo \"a b\")", D}})}},
      {"$((1+2))", {Wu("$((1+2))")}},
      {"a`b\\`c`d", {W({{"a", U}, {"$(b\\`c)", U}, {"d", U}})}},
      {"\"`x`\"", {W({{"`x`", D}})}},
      // WinShell: the backtick escapes, the backslash is ordinary.
      {"a\\b c`;d `\"e",
       {Wu("a\\b"), W({{"c", U}, {";", L}, {"d", U}}), W({{"\"", L}, {"e", U}})},
       true},
      {"\"a`\"b\"", {W({{"a`\"b", D}})}, true},
  };
  for (const Case& c : cases) {
    auto got = tokenize(c.line, c.winshell);
    ASSERT_TRUE(got) << c.line << ": " << got.error();
    EXPECT_EQ(*got, c.expected) << c.line;
  }
}

TEST(Tokenizer, CollectsHeredocBodies) {
  const std::vector<Case> cases = {
      {"cat <<EOF\nhello $x\nEOF", {Wu("cat"), Op("<<"), W({{"hello $x\n", D}}), Op("\n")}},
      {"cat <<'EOF'\n$x\nEOF\necho", {Wu("cat"), Op("<<"), W({{"$x\n", L}}), Op("\n"), Wu("echo")}},
      {"cat << \"E\"\nE", {Wu("cat"), Op("<<"), W({{"", L}}), Op("\n")}},
      // Tabs go from the stored lines and from the delimiter line alike.
      {"cat <<-E\n\t\tx\n\ty\n\tE\nz",
       {Wu("cat"), Op("<<"), W({{"x\ny\n", D}}), Op("\n"), Wu("z")}},
      {"cat <<E\n\tE\nE", {Wu("cat"), Op("<<"), W({{"\tE\n", D}}), Op("\n")}},
      // Two documents on one line are served in order; the rest of the
      // first line is tokenized as usual.
      {"cat <<A <<B;x\n1\nA\n2\nB\ny",
       {Wu("cat"), Op("<<"), W({{"1\n", D}}), Op("<<"), W({{"2\n", D}}), Op(";"), Wu("x"), Op("\n"),
        Wu("y")}},
      // The delimiter stops at white space and the listed operators only.
      {"cat <<E(x)>f\nE(x)", {Wu("cat"), Op("<<"), W({{"", D}}), Op(">"), Wu("f"), Op("\n")}},
      {"cat <<E\xC2\xA0z\nE", {Wu("cat"), Op("<<"), W({{"", D}}), Wu("\xC2\xA0z"), Op("\n")}},
      // Body lines are never tokenized.
      {"cat <<E\n'unbalanced \"( $(\nE",
       {Wu("cat"), Op("<<"), W({{"'unbalanced \"( $(\n", D}}), Op("\n")}},
  };
  for (const Case& c : cases) {
    auto got = tokenize(c.line, c.winshell);
    ASSERT_TRUE(got) << c.line << ": " << got.error();
    EXPECT_EQ(*got, c.expected) << c.line;
  }
}

TEST(Tokenizer, Errors) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"echo 'a", "unterminated quote"},
      {"echo \"a", "unterminated quote"},
      {"echo \"a\\\"", "unterminated quote"},
      {"echo `a", "unterminated backquote"},
      {"echo `a\\`", "unterminated backquote"},
      {"echo $(a", "unterminated substitution"},
      {"echo \"$(a\"", "unterminated substitution"},
      {"echo $(a ')'", "unterminated substitution"},
      {"cat <<", "missing heredoc delimiter"},
      {"cat <<<x", "missing heredoc delimiter"},
      {"cat <<- ;", "missing heredoc delimiter"},
      {"cat <<'E", "unterminated heredoc delimiter"},
      {"cat <<E", "heredoc requires newline and body"},
      {"cat <<E\n", "unterminated heredoc"},
      {"cat <<E\nbody\n", "unterminated heredoc"},
      {"cat <<A <<B\nA\n", "unterminated heredoc"},
  };
  for (const auto& [line, message] : cases) {
    auto got = tokenize(line, false);
    ASSERT_FALSE(got) << line;
    EXPECT_EQ(got.error(), message) << line;
  }
}

TEST(Tokenizer, SubstitutionNestingLimit) {
  const auto nested = [](int levels) {
    std::string s = "x";
    for (int i = 0; i < levels; ++i) s = "$(" + s + ")";
    return s;
  };
  auto ok = tokenize(nested(32), false);
  ASSERT_TRUE(ok) << ok.error();
  EXPECT_EQ(*ok, TokenList{Wu(nested(32))});
  auto deep = tokenize(nested(33), false);
  ASSERT_FALSE(deep);
  EXPECT_EQ(deep.error(), "substitution nesting exceeds 32");
}

TEST(Tokenizer, ScanSubstitutionOverCharacters) {
  // Positions are characters: the multi-byte letters count once each.
  const std::u32string line = U"$(é \\) ')' \"(\" (ü))rest";
  auto end = scan_substitution(line, 2);
  ASSERT_TRUE(end) << end.error();
  EXPECT_EQ(line.substr(*end), U"rest");
  EXPECT_FALSE(scan_substitution(std::u32string_view(U"$(a"), 2));
  // Over bytes the cut lands on the same character.
  const std::string bytes = "$(é \\) ')' \"(\" (ü))rest";
  auto byte_end = scan_substitution(std::string_view(bytes), 2);
  ASSERT_TRUE(byte_end) << byte_end.error();
  EXPECT_EQ(bytes.substr(*byte_end), "rest");
}

TEST(Tokenizer, BareTextIsOneUnquotedPart) {
  auto tokens = tokenize("if 'if' i\"f\" \\if", false);
  ASSERT_TRUE(tokens);
  ASSERT_EQ(tokens->size(), 4u);
  EXPECT_TRUE((*tokens)[0].is_bare("if"));
  EXPECT_FALSE((*tokens)[1].is_bare("if"));
  EXPECT_FALSE((*tokens)[2].is_bare("if"));
  EXPECT_FALSE((*tokens)[3].is_bare("if"));
  EXPECT_EQ(ShellToken::op(";").bare_text(), nullptr);
}

}  // namespace
}  // namespace zl::shell
