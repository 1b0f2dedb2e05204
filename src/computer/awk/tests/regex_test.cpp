#include "computer/awk/regex.hpp"

#include <gtest/gtest.h>
#include <re2/re2.h>

#include <string>
#include <vector>

#include "computer/awk/substitution.hpp"

namespace zl::awk {
namespace {

AwkRegex compile(RegexCache& cache, std::string_view awk_text) {
  auto regex = cached_regex(cache, translate_regex(awk_text));
  EXPECT_TRUE(regex.has_value()) << awk_text << ": " << regex.error();
  return regex.value_or(nullptr);
}

TEST(AwkRegexTranslate, WritesEnginePatterns) {
  struct Case {
    std::string awk;
    std::string engine;
  };
  const std::vector<Case> cases = {
      {"a\\.b", "a\\.b"},
      {"\\/", "/"},
      {"[]a]", "[\\]a]"},
      {"[^]a]", "[^\\]a]"},
      {"[a\\]b]", "[a\\]b]"},
      {"[[:alpha:]]+", "[[:alpha:]]+"},
      {"\\yword\\y", "\\bword\\b"},
      {"\\<word\\>", "<word>"},
      {"\\a\\v\\t", "\\x07\\x0B\\t"},
      {"a\\", "a\\\\"},
      {"\\\"\\e\\é", "\"eé"},
      {"\\$\\{\\-\\~\\#", "\\$\\{\\-\\~\\#"},
      {"\\1", "\\1"},
      {"(a|b)*c?$", "(a|b)*c?$"},
      {"[x", "[x"},
  };
  for (const auto& c : cases) EXPECT_EQ(translate_regex(c.awk), c.engine) << c.awk;
}

TEST(AwkRegexTranslate, MatchesWhatAwkMeans) {
  struct Case {
    std::string awk;
    std::string haystack;
    bool matches;
  };
  const std::vector<Case> cases = {
      {"a\\.b", "a.b", true},
      {"a\\.b", "axb", false},
      {"a.b", "axb", true},
      {"a.b", "a\nb", false},
      {"\\/", "x/y", true},
      {"\\\\/", "x\\/y", true},
      {"[]a]", "]", true},
      {"[]a]", "a", true},
      {"[]a]", "b", false},
      {"[^]a]", "b", true},
      {"[^]a]", "]", false},
      {"[^]a]", "a", false},
      {"\\yword\\y", "a word b", true},
      {"\\yword\\y", "swordfish", false},
      {"\\<word\\>", "<word>", true},
      {"\\<word\\>", "a word b", false},
      {"\\a", "\x07", true},
      {"\\v", "\x0B", true},
      {"\\t", "a\tb", true},
      {"\\t", "atb", false},
      {"a\\", "a\\", true},
      {"a\\", "a", false},
      {"1.5", "1x5", true},
      {"1.5", "1.5", true},
      {"[[:alpha:]]", "1x", true},
      {"[[:alpha:]]", "12", false},
      {"^é.$", "éx", true},
      {"^b", "ab", false},
  };
  RegexCache cache;
  for (const auto& c : cases) {
    const AwkRegex regex = compile(cache, c.awk);
    ASSERT_TRUE(regex) << c.awk;
    EXPECT_EQ(contains_match(*regex, c.haystack), c.matches) << c.awk << " on " << c.haystack;
  }
}

TEST(AwkRegexCache, RefusedPatternsAreReportedAndNotCached) {
  RegexCache cache;
  for (const std::string awk : {"\\1", "(ab", "[x"}) {
    const std::string pattern = translate_regex(awk);
    const auto first = cached_regex(cache, pattern);
    ASSERT_FALSE(first.has_value()) << awk;
    const std::string prefix = "awk: bad regular expression /" + pattern + "/: ";
    EXPECT_EQ(first.error().substr(0, prefix.size()), prefix);
    EXPECT_GT(first.error().size(), prefix.size()) << "the engine's reason is missing";
    EXPECT_EQ(cached_regex(cache, pattern).error(), first.error());
  }
  EXPECT_TRUE(cache.empty());
}

TEST(AwkRegexCache, OneEntryPerPatternText) {
  RegexCache cache;
  const AwkRegex a = compile(cache, "a+");
  const AwkRegex b = compile(cache, "a+");
  // Two awk texts with one translation share the entry.
  const AwkRegex slash1 = compile(cache, "\\/");
  const AwkRegex slash2 = compile(cache, "/");
  EXPECT_EQ(a.get(), b.get());
  EXPECT_EQ(slash1.get(), slash2.get());
  EXPECT_EQ(cache.size(), 2u);
}

TEST(AwkRegexMatch, SearchesFromAnOffsetWithTheWholeText) {
  struct Case {
    std::string awk;
    std::string haystack;
    size_t from;
    std::optional<RegexMatch> expected;
  };
  const std::vector<Case> cases = {
      {"b", "abcb", 1, RegexMatch{1, 2}},
      {"b", "abcb", 2, RegexMatch{3, 4}},
      {"^a", "aa", 1, std::nullopt},    // "^" is the start of the haystack only
      {"\\yb", "ab", 1, std::nullopt},  // the boundary sees the "a" before
      {"\\yb", " b", 1, RegexMatch{1, 2}},
      {"a|ab", "ab", 0, RegexMatch{0, 1}},  // leftmost-first, not longest
      {"x*", "ab", 2, RegexMatch{2, 2}},
      {"x*", "ab", 3, std::nullopt},
      {"é+", "aéé", 0, RegexMatch{1, 5}},
  };
  RegexCache cache;
  for (const auto& c : cases) {
    const AwkRegex regex = compile(cache, c.awk);
    ASSERT_TRUE(regex);
    EXPECT_EQ(find_match(*regex, c.haystack, c.from), c.expected)
        << c.awk << " on " << c.haystack << " from " << c.from;
  }
}

TEST(AwkRegexMatch, SplitsAtSuccessiveMatches) {
  struct Case {
    std::string awk;
    std::string haystack;
    std::vector<std::string> pieces;
  };
  const std::vector<Case> cases = {
      {":+", "a::b", {"a", "b"}},
      {"ab", "1ab2ab", {"1", "2", ""}},
      {",", ",a,", {"", "a", ""}},
      {"x", "abc", {"abc"}},
      {"x*", "abc", {"", "a", "b", "c", ""}},
      {"b*", "abc", {"", "a", "c", ""}},
      {"x*", "hé", {"", "h", "é", ""}},
  };
  RegexCache cache;
  for (const auto& c : cases) {
    const AwkRegex regex = compile(cache, c.awk);
    ASSERT_TRUE(regex);
    EXPECT_EQ(split_at_matches(*regex, c.haystack), c.pieces) << c.awk << " on " << c.haystack;
  }
}

TEST(AwkSubstitute, ReplacesMatchesAndCountsThem) {
  struct Case {
    std::string awk;
    std::string replacement;  // as the lexer delivers it
    std::string target;
    bool global;
    std::string text;
    size_t count;
  };
  const std::vector<Case> cases = {
      {"a", "&&", "banana", true, "baanaanaa", 3},
      {"a", "\\&", "banana", true, "b&n&n&", 3},
      {"a", "\\\\&", "banana", true, "b\\an\\an\\a", 3},
      {"a", "\\n", "a", false, "\\n", 1},
      {"a", "x\\", "a", false, "x\\", 1},
      {"a", "\\\\\\", "a", false, "\\\\", 1},
      {"x*", "-", "abc", true, "-a-b-c-", 4},
      {"x*", "-", "abc", false, "-abc", 1},
      {"x*", "-", "hé", true, "-h-é-", 3},
      {"x*", "-", "", true, "-", 1},
      {"b*", "-", "abc", true, "-a-c-", 3},
      {"$", "!", "abc", true, "abc!", 1},
      {"^", ">", "abc", true, ">abc", 1},
      {"^", "y", "", false, "y", 1},
      {"o", "0", "foo", false, "f0o", 1},
      {"o", "0", "foo", true, "f00", 2},
      {"a|ab", "X", "ab", false, "Xb", 1},
      {"x", "y", "abc", true, "abc", 0},
      {"^a", "-", "aaa", true, "-aa", 1},
      {"\\ya", "-", "a aa", true, "- -a", 2},
  };
  RegexCache cache;
  for (const auto& c : cases) {
    const AwkRegex regex = compile(cache, c.awk);
    ASSERT_TRUE(regex);
    const Substitution got = substitute(*regex, c.replacement, c.target, c.global);
    EXPECT_EQ(got, (Substitution{c.text, c.count}))
        << (c.global ? "gsub(/" : "sub(/") << c.awk << "/, \"" << c.replacement << "\") on "
        << c.target << " gave " << got.text << " " << got.count;
  }
}

}  // namespace
}  // namespace zl::awk
