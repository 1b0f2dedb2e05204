#include "computer/textutils/text_input.hpp"

#include <gtest/gtest.h>

#include "computer/shell/tests/shell_fixture.hpp"

namespace zl::textutils {
namespace {

using shell::testing::make_machine;

std::vector<std::pair<std::string, std::string>> pairs(const Inputs& inputs) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const NamedInput& input : inputs) out.emplace_back(input.name, input.text);
  return out;
}

TEST(TextInput, ReadInputsInOrderAndStdinEachTime) {
  computer::Computer m = make_machine({{"/home/alice/a", "A"},
                                       {"/home/alice/b", "B"},
                                       {"/home/alice/bad", std::string("a\xFF"
                                                                       "b")},
                                       {"/home/alice/cut", std::string("x\xC3")}});
  using P = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(pairs(*read_inputs(m, "wc", {}, "")), (P{{"-", ""}}));
  const std::vector<std::string> ops = {"a", "-", "b", "-"};
  EXPECT_EQ(pairs(*read_inputs(m, "wc", ops, "in")),
            (P{{"a", "A"}, {"-", "in"}, {"b", "B"}, {"-", "in"}}));
  // Ill-formed bytes read as U+FFFD, one per maximal ill-formed piece;
  // standard input without operands is taken as it is.
  const std::vector<std::string> bad = {"bad", "cut", "-", "bad"};
  EXPECT_EQ(pairs(*read_inputs(m, "wc", bad, "\xC3")), (P{{"bad",
                                                           "a\xEF\xBF\xBD"
                                                           "b"},
                                                          {"cut", "x\xEF\xBF\xBD"},
                                                          {"-", "\xEF\xBF\xBD"},
                                                          {"bad",
                                                           "a\xEF\xBF\xBD"
                                                           "b"}}));
  EXPECT_EQ(pairs(*read_inputs(m, "wc", {}, "\xC3")), (P{{"-", "\xC3"}}));
}

TEST(TextInput, ReadInputsStopsAtFirstFailure) {
  computer::Computer m = make_machine({{"/home/alice/a", "A"}, {"/home/alice/d/x", "X"}});
  const std::vector<std::string> missing = {"a", "missing", "d"};
  auto r = read_inputs(m, "wc", missing, "");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().stderr, "wc: missing: No such file or directory");
  EXPECT_EQ(r.error().exit_code, 1u);
  const std::vector<std::string> dir = {"d"};
  EXPECT_EQ(read_inputs(m, "wc", dir, "").error().stderr, "wc: d: Is a directory");
}

TEST(TextInput, ParseCount) {
  for (const auto& [text, value] : std::vector<std::pair<std::string, uint64_t>>{
           {"0", 0}, {"007", 7}, {"+5", 5}, {"18446744073709551615", UINT64_MAX}}) {
    const auto r = parse_count("head", "lines", text);
    ASSERT_TRUE(r) << text;
    EXPECT_EQ(*r, value) << text;
  }
  for (const std::string text :
       {"", "+", "-5", " 5", "5 ", "1e3", "++1", "18446744073709551616", "99999999999999999999"}) {
    const auto r = parse_count("head", "lines", text);
    ASSERT_FALSE(r) << text;
    EXPECT_EQ(r.error().stderr,
              "head: invalid number of lines: '" + text + "'\nUsage: head [OPTION]... [FILE]...");
    EXPECT_EQ(r.error().exit_code, 2u);
  }
}

TEST(TextInput, SplitLines) {
  using L = std::vector<std::string_view>;
  EXPECT_EQ(split_lines(""), L{});
  EXPECT_EQ(split_lines("\n"), L{""});
  EXPECT_EQ(split_lines("a\n"), L{"a"});
  EXPECT_EQ(split_lines("a\n\n"), (L{"a", ""}));
  EXPECT_EQ(split_lines("a\r\nb"), (L{"a\r", "b"}));
  EXPECT_EQ(split_lines("\n\nx"), (L{"", "", "x"}));
}

TEST(TextInput, Unescape) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a\\tb\\n", "a\tb\n"},
      {"\\0", std::string(1, '\0')},
      {"\\012", std::string(1, '\0') + "12"},  // no octal numbers
      {"\\a\\b\\f\\r\\v", "\a\b\f\r\v"},
      {"\\q", "\\q"},
      {"x\\", "x\\"},
      {"\\\\n", "\\n"},
      {"\\\xC3\xA9", "\\\xC3\xA9"},  // a character, not a byte, follows the backslash
      {"\\x41", "\\x41"},
  };
  for (const auto& [in, expected] : cases) EXPECT_EQ(unescape(in), expected) << in;
}

}  // namespace
}  // namespace zl::textutils
