#include "computer/awk/builtins.hpp"

#include <gtest/gtest.h>
#include <re2/re2.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace zl::awk {
namespace {

const double k_inf = std::numeric_limits<double>::infinity();
const double k_nan = std::numeric_limits<double>::quiet_NaN();

TEST(AwkBuiltins, ArityIsCheckedBeforeEvaluation) {
  struct Case {
    std::string name;
    size_t count;
    std::string message;  // empty: the call may proceed
  };
  const std::vector<Case> cases = {
      {"substr", 1, "awk: substr takes 2..=3 arguments, got 1"},
      {"substr", 3, ""},
      {"rand", 1, "awk: rand takes 0..=0 arguments, got 1"},
      {"rand", 2, "awk: rand takes 0..=0 arguments, got 2"},
      {"length", 0, ""},
      {"split", 4, "awk: split takes 2..=3 arguments, got 4"},
      {"sprintf", 0, "awk: sprintf needs a format string"},
      {"sprintf", 40, ""},
      {"frobnicate", 1, "awk: unknown function frobnicate"},
  };
  for (const auto& c : cases) {
    const auto error = check_builtin_call(c.name, c.count);
    if (c.message.empty()) {
      EXPECT_FALSE(error.has_value()) << c.name << "/" << c.count;
    } else {
      ASSERT_TRUE(error.has_value()) << c.name << "/" << c.count;
      EXPECT_EQ(error->stderr, c.message);
      EXPECT_EQ(error->exit_code, 2u);
    }
  }
}

TEST(AwkBuiltins, SubstrRoundsAndClampsInCharacters) {
  struct Case {
    std::string text;
    double start;
    std::optional<double> length;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"hello", 2, 3, "ell"},
      {"hello", 0, std::nullopt, "hello"},
      {"hello", -1, 3, "h"},
      {"hello", 1.5, std::nullopt, "ello"},
      {"hello", 2, 1.5, "el"},
      {"hello", 5, 10, "o"},
      {"hello", 6, std::nullopt, ""},
      {"hello", 3, -1, ""},
      {"héllo", 2, 1, "é"},
      {"héllo", 3, std::nullopt, "llo"},
      {"hello", k_nan, 2, "h"},
      {"hello", 2, k_nan, ""},
      {"hello", -k_inf, k_inf, "hello"},  // undefined end counts as the text's end
      {"hello", k_inf, std::nullopt, ""},
      {"hello", -k_inf, std::nullopt, "hello"},
      {"", 1, std::nullopt, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(substring(c.text, c.start, c.length), c.expected)
        << c.text << " from " << c.start << " length " << c.length.value_or(-99);
  }
}

TEST(AwkBuiltins, IndexAndLengthCountCharacters) {
  EXPECT_EQ(index_of("abc", ""), 1);
  EXPECT_EQ(index_of("héllo", "l"), 3);
  EXPECT_EQ(index_of("abc", "d"), 0);
  EXPECT_EQ(index_of("", "a"), 0);
  EXPECT_EQ(index_of("aéé", "é"), 2);
  EXPECT_EQ(char_count("héllo"), 5u);
  EXPECT_EQ(char_count(""), 0u);
  EXPECT_EQ(char_count("a\xff" "b"), 3u);  // a stray byte is one character
  EXPECT_EQ(char_count(to_text(Num{12.0}, k_default_number_format)), 2u);
  EXPECT_EQ(char_count(to_text(Uninit{}, k_default_number_format)), 0u);
}

class AwkMatchTest : public ::testing::Test {
 protected:
  AwkRegex compile(std::string_view awk_text) {
    auto regex = cached_regex(cache, translate_regex(awk_text));
    EXPECT_TRUE(regex.has_value());
    return regex.value_or(nullptr);
  }
  AwkInterpreter in;
  RegexCache cache;
};

TEST_F(AwkMatchTest, SetsStartAndLengthInCharacters) {
  struct Case {
    std::string text;
    std::string regex;
    double rstart;
    double rlength;
  };
  const std::vector<Case> cases = {
      {"foobar", "o+", 2, 2},
      {"abc", "x", 0, -1},
      {"é-x", "x", 3, 1},
      {"aéé!", "é+", 2, 2},
      {"abc", "", 1, 0},
  };
  for (const auto& c : cases) {
    const auto result = match_into(in, *compile(c.regex), c.text);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, c.rstart) << c.text << " ~ " << c.regex;
    EXPECT_EQ(get_variable(in, "RSTART"), AwkValue(Num{c.rstart})) << c.text;
    EXPECT_EQ(get_variable(in, "RLENGTH"), AwkValue(Num{c.rlength})) << c.text;
  }
}

TEST_F(AwkMatchTest, SetsAFunctionParameterInsteadOfTheGlobal) {
  in.frames.push_back({{"RSTART", AwkCell{AwkCell::Scalar{Num{7}}}}});
  ASSERT_TRUE(match_into(in, *compile("b"), "abc").has_value());
  EXPECT_EQ(get_variable(in, "RSTART"), AwkValue(Num{2}));
  in.frames.pop_back();
  EXPECT_EQ(get_variable(in, "RSTART"), AwkValue(Uninit{}));
  EXPECT_EQ(get_variable(in, "RLENGTH"), AwkValue(Num{1}));
}

TEST(AwkBuiltins, SplitTextFollowsTheSeparatorRules) {
  struct Case {
    std::string text;
    std::string separator;
    std::vector<std::string> pieces;
  };
  const std::vector<Case> cases = {
      {"a b  c", " ", {"a", "b", "c"}},
      {" \ta\n b\r ", " ", {"a", "b\r"}},
      {"   ", " ", {}},
      {"", ":", {}},
      {"1:2", ":", {"1", "2"}},
      {":a::", ":", {"", "a", "", ""}},
      {"a\tb", "\t", {"a", "b"}},
      {"aébéc", "é", {"a", "b", "c"}},
      {"héllo", "", {"h", "é", "l", "l", "o"}},
      {"a\\b", "\\", {"a", "b"}},
      {"a, b,c", ", *", {"a", "b", "c"}},
      {"a1b22c", "[0-9]+", {"a", "b", "c"}},
      {"a.b", ".", {"", "", "", ""}},  // operator characters are expressions
      {"a[b", "[", {"a[b"}},           // one that does not compile keeps the text whole
      {"a(b", "(x", {"a(b"}},
  };
  for (const auto& c : cases) {
    RegexCache cache;
    EXPECT_EQ(split_text(cache, c.text, c.separator), c.pieces)
        << "'" << c.text << "' by '" << c.separator << "'";
  }
}

TEST(AwkBuiltins, SplitReplacesTheArrayWithInputValues) {
  AwkInterpreter in;
  RegexCache cache;
  auto arr = array_ref(in, "arr");
  ASSERT_TRUE(arr.has_value());
  (**arr)["stale"] = Str{"x"};
  (**arr)["9"] = Str{"y"};

  auto count = split_into(in, cache, "1:two:3.5", "arr", ":");
  ASSERT_TRUE(count.has_value());
  EXPECT_EQ(*count, 3);
  const AwkArray expected = {{"1", StrNum{"1", 1}}, {"2", Str{"two"}}, {"3", StrNum{"3.5", 3.5}}};
  EXPECT_EQ(**arr, expected);
  EXPECT_EQ(to_number((**arr)["1"]), 1);

  count = split_into(in, cache, "", "arr", ":");
  ASSERT_TRUE(count.has_value());
  EXPECT_EQ(*count, 0);
  EXPECT_TRUE((**arr).empty());

  // An unset name becomes an array; a scalar refuses.
  ASSERT_TRUE(split_into(in, cache, "a b", "fresh", " ").has_value());
  EXPECT_EQ((**array_ref(in, "fresh")).size(), 2u);
  ASSERT_TRUE(set_variable(in, "n", Num{4}).has_value());
  const auto scalar = split_into(in, cache, "a b", "n", " ");
  ASSERT_FALSE(scalar.has_value());
  EXPECT_EQ(scalar.error().stderr, "awk: `n` is a scalar, not an array");
  EXPECT_EQ(get_variable(in, "n"), AwkValue(Num{4}));
}

TEST(AwkBuiltins, SprintfFormatsThroughTheEngine) {
  const std::vector<AwkValue> pi = {Num{3.14159}};
  EXPECT_EQ(awk_sprintf(pi, k_default_number_format), "3.14159");
  const std::vector<AwkValue> mixed = {Str{"%d-%s|%5.1f"}, StrNum{"3", 3}, Str{"x"}, Num{2.25}};
  EXPECT_EQ(awk_sprintf(mixed, k_default_number_format), "3-x|  2.2");
  const std::vector<AwkValue> number_format = {Num{0.5}};
  EXPECT_EQ(awk_sprintf(number_format, "%.2f"), "0.50");
  const std::vector<AwkValue> uninit = {Uninit{}, Num{1}};
  EXPECT_EQ(awk_sprintf(uninit, k_default_number_format), "");

  const auto none = awk_sprintf({}, k_default_number_format);
  ASSERT_FALSE(none.has_value());
  EXPECT_EQ(none.error().stderr, "awk: sprintf needs a format string");
  const std::vector<AwkValue> incomplete = {Str{"50%"}};
  const auto bad = awk_sprintf(incomplete, k_default_number_format);
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error().exit_code, 2u);
}

TEST(AwkBuiltins, CaseMappingIsPerCharacterAndFull) {
  struct Case {
    std::string text;
    std::string upper;
    std::string lower;
  };
  const std::vector<Case> cases = {
      {"straße", "STRASSE", "straße"},
      {"ÀB", "ÀB", "àb"},
      {"ΣΑΣ", "ΣΑΣ", "σασ"},  // no final-sigma context
      {"a1-\xff" "z", "A1-\xff" "Z", "a1-\xff" "z"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text_to_upper(c.text), c.upper) << c.text;
    EXPECT_EQ(text_to_lower(c.text), c.lower) << c.text;
  }
}

TEST(AwkBuiltins, ArithmeticFollowsIeee) {
  EXPECT_EQ(unary_math("int", -3.7), -3);
  EXPECT_EQ(unary_math("int", 3.7), 3);
  EXPECT_EQ(unary_math("log", 0), -k_inf);
  EXPECT_TRUE(std::isnan(*unary_math("log", -1)));
  EXPECT_TRUE(std::isnan(*unary_math("sqrt", -1)));
  EXPECT_EQ(unary_math("sqrt", 9), 3);
  EXPECT_EQ(unary_math("exp", 0), 1);
  EXPECT_EQ(unary_math("sin", 0), 0);
  EXPECT_EQ(unary_math("cos", 0), 1);
  EXPECT_FALSE(unary_math("atan2", 1).has_value());
  EXPECT_EQ(awk_atan2(0, -1), std::numbers::pi);
  EXPECT_EQ(awk_atan2(-1, 0), -std::numbers::pi / 2);
}

TEST(AwkBuiltins, RandIsRepeatableAndSeededBySrand) {
  constexpr int64_t k_now = 1700000000;
  AwkInterpreter first;
  AwkInterpreter second;
  first.rand_state = second.rand_state = initial_rand_state(k_now);
  std::vector<double> drawn;
  for (int i = 0; i < 1000; ++i) {
    const double x = next_rand(first);
    EXPECT_EQ(x, next_rand(second));
    EXPECT_GE(x, 0);
    EXPECT_LE(x, 1);
    drawn.push_back(x);
  }
  EXPECT_NE(drawn[0], drawn[1]);
  AwkInterpreter later;
  later.rand_state = initial_rand_state(k_now + 1);
  EXPECT_NE(next_rand(later), drawn[0]);

  AwkInterpreter in;
  EXPECT_EQ(reseed(in, 5.0, k_now), 0);  // no seed given yet
  const double after_five = next_rand(in);
  EXPECT_EQ(reseed(in, 5.9, k_now), 5);  // truncated toward zero
  EXPECT_EQ(next_rand(in), after_five);

  EXPECT_EQ(reseed(in, std::nullopt, k_now), 5);
  EXPECT_EQ(reseed(in, std::nullopt, k_now), static_cast<double>(k_now));

  reseed(in, -1.0, k_now);
  EXPECT_EQ(reseed(in, std::nullopt, k_now), 18446744073709551615.0);
  reseed(in, k_nan, k_now);
  EXPECT_EQ(in.rand_seed, 0u);
  reseed(in, 1e300, k_now);
  EXPECT_EQ(in.rand_seed, static_cast<uint64_t>(std::numeric_limits<int64_t>::max()));
  reseed(in, -k_inf, k_now);
  EXPECT_EQ(in.rand_seed, static_cast<uint64_t>(std::numeric_limits<int64_t>::min()));
}

}  // namespace
}  // namespace zl::awk
