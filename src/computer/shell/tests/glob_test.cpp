#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "computer/shell/expand.hpp"

namespace zl::shell {
namespace {

TEST(GlobMatch, Cases) {
  const std::vector<std::tuple<std::string, std::string, bool>> cases = {
      {"", "", true},
      {"", "a", false},
      {"*", "", true},
      {"**", "", true},
      {"*", "anything", true},
      {"a*b", "ab", true},
      {"a*b", "axxb", true},
      {"a*b", "abx", false},
      {"a*b*c", "abcbc", true},
      {"*ab", "aab", true},
      {"a*", "b", false},
      {"?", "", false},
      {"?", "é", true},
      {"??", "é", false},
      {"é?", "éa", true},
      {"A*", "abc", false},
      {".*", ".hidden", true},
      {"a/*", "a/b/c", true},  // "/" is ordinary here
      // Bracket classes.
      {"[!a]", "b", true},
      {"[!a]", "a", false},
      {"[^a]", "b", true},
      {"[^a]", "a", false},
      {"[]]", "]", true},
      {"[]a]", "a", true},
      {"[!]]", "]", false},
      {"[!]]", "x", true},
      {"[a-]", "a", true},
      {"[a-]", "-", true},
      {"[-a]", "-", true},
      {"[a-c]x", "bx", true},
      {"[a-c]", "d", false},
      {"[z-a]", "m", false},
      {"[z-a]", "z", false},
      {"[à-ï]", "é", true},
      {"[é]", "\xC3", false},
      {"[a-c-e]", "-", true},
      {"[a-c-e]", "d", false},
      {"[ab][cd]", "bc", true},
      // Unterminated classes: "[" is ordinary and the members are read as
      // pattern characters.
      {"[abc", "[abc", true},
      {"[abc", "a", false},
      {"[", "[", true},
      {"[", "", false},
      {"[!", "[!", true},
      {"[!", "[x", false},
      {"[*", "[anything", true},
      {"[a-", "[ab", false},
      // No escape character.
      {"\\*", "\\", true},
      {"\\*", "\\abc", true},
      {"\\*", "*", false},
      {"\\?", "\\x", true},
      // Ill-formed bytes only match themselves.
      {"\xFF", "\xFF", true},
      {"\xFF", "\xFE", false},
      {"?", "\xFF", true},
      {"a*\xE9", "abc\xE9", true},
  };
  for (const auto& [pattern, text, expected] : cases) {
    EXPECT_EQ(glob_match(pattern, text), expected) << "'" << pattern << "' vs '" << text << "'";
  }
}

TEST(GlobMatch, ManyStarsStayLinear) {
  // A pattern that would take exponential time with naive backtracking.
  const std::string text(4000, 'a');
  std::string pattern;
  for (int i = 0; i < 40; ++i) pattern += "a*";
  EXPECT_FALSE(glob_match(pattern + "b", text));
  EXPECT_TRUE(glob_match(pattern, text));
}

}  // namespace
}  // namespace zl::shell
