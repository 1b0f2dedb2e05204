// Sort keys, the key and line comparisons, and the sort command as a user
// runs it.

#include <gtest/gtest.h>

#include <cmath>

#include "computer/textutils/sort_keys.hpp"
#include "computer/textutils/tests/line_tool_fixture.hpp"

namespace zl::textutils {
namespace {

using testing::Case;
using testing::expect_cases;
using testing::fails;
using testing::LineShell;
using testing::ok;

const std::string k_usage = "Usage: sort [OPTION]... [FILE]...";

SortKey key(std::string_view key_text, KeyOptions global = {}) {
  auto parsed = parse_key_text(key_text, global);
  EXPECT_TRUE(parsed.has_value()) << key_text;
  return parsed.value_or(SortKey{});
}

TEST(SortKeys, KeyTextErrorsInCheckOrder) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"0", "sort: invalid key specification '0'"},
      {"2x", "sort: unknown key modifier 'x' in '2x'"},
      {"2,3q", "sort: unknown key modifier 'q' in '2,3q'"},
      {"2n3", "sort: unknown key modifier '3' in '2n3'"},
      {"2.,3", "sort: invalid key specification '2.,3'"},
      {",3", "sort: invalid key specification ',3'"},
      {"1,2,3", "sort: invalid key specification '1,2,3'"},
      {"-1", "sort: invalid key specification '-1'"},
      {"18446744073709551616", "sort: invalid key specification '18446744073709551616'"},
      // The end's modifiers are checked before a start field 0 is refused.
      {"0,1z", "sort: unknown key modifier 'z' in '0,1z'"},
      {"0,x", "sort: unknown key modifier 'x' in '0,x'"},
  };
  for (const auto& [key_text, message] : cases) {
    const auto parsed = parse_key_text(key_text, {});
    ASSERT_FALSE(parsed.has_value()) << key_text;
    EXPECT_EQ(parsed.error().stderr, message) << key_text;
    EXPECT_EQ(parsed.error().exit_code, 2u);
  }
  EXPECT_EQ(key("+2"), key("2"));
  EXPECT_EQ(key("1,0").end_field, 0u);
  EXPECT_EQ(key("1.0").start_char, 0u);
}

TEST(SortKeys, Inheritance) {
  KeyOptions global;
  global.numeric = true;
  global.blanks = true;
  // Only r of its own: the global ordering and b come along.
  const SortKey reversed_key = key("2r", global);
  EXPECT_TRUE(reversed_key.options.numeric);
  EXPECT_TRUE(reversed_key.options.blanks);
  EXPECT_TRUE(reversed_key.options.reverse);
  // An ordering letter of its own: nothing global, not even b.
  const SortKey folded = key("2f", global);
  EXPECT_FALSE(folded.options.numeric);
  EXPECT_FALSE(folded.options.blanks);
  EXPECT_TRUE(folded.options.fold_case);
  // Start and end modifiers form one set.
  const SortKey both = key("1n,2r");
  EXPECT_TRUE(both.options.numeric);
  EXPECT_TRUE(both.options.reverse);
}

TEST(SortKeys, Extraction) {
  struct Row {
    std::string line;
    std::string key_text;
    std::optional<char32_t> separator;
    std::string want;
  };
  const std::vector<Row> rows = {
      {"a  b", "2", {}, "  b"},
      {"a  b", "2b", {}, "b"},
      {"a  b", "2.2", {}, " b"},
      {"a  b", "2.2b", {}, ""},
      {"abcd", "1.3,1.2", {}, ""},
      {"a b c", "3,2", {}, ""},
      {"one", "2", {}, ""},
      {"a b  ", "3", {}, "  "},  // trailing blanks are a field of their own
      {"x::y", "2,2", U':', ""},
      {"x::y", "3", U':', "y"},
      {"", "1", U':', ""},
      {"a b c d", "2,3", {}, " b c"},
      {"a b c d", "2.2,3.1", {}, "b "},
      {"a b c d", "2.2b,3.1b", {}, " c"},
      {"ab cd", "1.2,1.9", {}, "b"},
      // The start character may run past its field into the next ones.
      {"ab cd", "1.5", {}, "d"},
      {"a\xC3\xA9z q", "1.3", {}, "z q"},
      {"a\xC3\xA9z", "1.2,1.2", {}, "\xC3\xA9"},
      {"p\xE2\x80\xA2q\xE2\x80\xA2r", "2,2", U'\u2022', "q"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(extract_key(r.line, key(r.key_text), r.separator), r.want) << r.key_text << " on " << r.line;
  }
}

TEST(SortKeys, KeyComparisons) {
  struct Row {
    std::string a;
    std::string b;
    std::string letters;  // the key's modifier letters
    Order want;
  };
  const auto less = Order::Less;
  const auto equal = Order::Equal;
  const auto greater = Order::Greater;
  const std::vector<Row> rows = {
      {"abc", "", "n", equal},
      {"abc", "0", "n", equal},
      {"-0", "0", "n", equal},
      {"1,000", "999", "n", greater},
      {"1.0", "01", "n", equal},
      {"1,234.5x", "1234.5", "n", equal},
      {"1,2,3", "123", "n", equal},
      {"1e3", "1", "n", equal},
      {"-.5", "-0.5", "n", equal},
      {" \xE2\x80\x83"
       "7",
       "+7", "n", equal},  // Unicode white space leads
      {"1e3", "999", "g", greater},
      {"abc", "-inf", "g", equal},
      {"abc", "-1e308", "g", less},
      {"0x10", "-inf", "g", equal},
      {"12abc", "-inf", "g", equal},
      {" 12 ", "12", "g", equal},
      {"nan", "-inf", "g", less},  // NaN keys sort first, all together
      {"NaN", "-nan", "g", equal},
      {"1K", "1000", "h", greater},
      {"1k", "1K", "h", equal},
      {"1m", "1", "h", equal},
      {"1.5M", "1572864", "h", equal},
      {"2 K", "2", "h", equal},
      {"1.2.3", "0", "h", equal},
      {" feb", "Feb", "M", equal},
      {"Ju", "", "M", equal},
      {"June", "jun", "M", equal},
      {"Janx", "January", "M", equal},
      {"foo", "jan", "M", less},
      {"file9", "file10", "V", less},
      {"v1.02", "v1.2", "V", equal},
      {"1.9", "1.10", "V", less},
      {"a2", "a10", "V", less},
      {"1", "a", "V", less},
      {"a", "A", "f", equal},
      {"stra\xC3\x9F"
       "e",
       "STRASSE", "f", equal},
      {"a-b", "ab", "d", equal},
      {"x y", "xy", "d", less},
      {"a\tb", "ab", "i", equal},
      {"a\xC2\x85"
       "b",
       "ab", "i", equal},
      {"  b", "b", "b", equal},
      {"b", "a", "r", less},
      {"b", "a", "", greater},
      {"a", "ab", "", less},
  };
  for (const Row& r : rows) {
    KeyOptions options;
    ASSERT_TRUE(parse_key_modifiers(r.letters, options, "x").has_value());
    EXPECT_EQ(compare_keys(r.a, r.b, options), r.want) << r.a << " vs " << r.b << " " << r.letters;
    EXPECT_EQ(compare_keys(r.b, r.a, options), reversed(r.want)) << r.b << " vs " << r.a;
  }
  EXPECT_EQ(month_number(" feb"), 2);
  EXPECT_EQ(month_number("Ju"), 0);
  EXPECT_EQ(month_number("June"), 6);
  EXPECT_EQ(human_value("1.5M"), 1572864.0);
  EXPECT_EQ(numeric_value("1,234.5x"), 1234.5);
  EXPECT_TRUE(std::isinf(numeric_value(std::string(400, '9'))));
}

TEST(SortKeys, LineComparisonUsesGlobalOptionsLast) {
  SortOrder order;
  order.global.numeric = true;
  order.keys.push_back(key("2,2", order.global));
  // Equal second fields: the whole lines decide, numerically.
  EXPECT_EQ(compare_lines("10 x", "9 x", order), Order::Greater);
  order.stable = true;
  EXPECT_EQ(compare_lines("10 x", "9 x", order), Order::Equal);
  order = SortOrder{};
  order.reverse = true;
  order.keys.push_back(key("2r"));
  // The key's r and the global -r cancel on the key...
  EXPECT_EQ(compare_lines("x a", "y b", order), Order::Less);
  // ...and the last comparison is only reversed once.
  EXPECT_EQ(compare_lines("x a", "y a", order), Order::Greater);
}

TEST(SortCommand, OrdersAndOptions) {
  LineShell s(
      {{"b", "b"}, {"a", "a\n"}, {"tabs", "x\t2\ny\t1\n"}, {"empty", ""}, {"bytes", "z\n\xFF\n"}});
  expect_cases(s, {
                      {"sort", "", ok("")},
                      {"sort", "c\nb\na\n", ok("a\nb\nc\n")},
                      {"sort b a", "", ok("a\nb\n")},
                      {"sort empty a empty", "", ok("a\n")},
                      {"sort - -", "2\n1", ok("1\n1\n2\n2\n")},
                      {"sort", "\n\na\n", ok("\n\na\n")},
                      {"sort", "b\r\na\r\n", ok("a\r\nb\r\n")},
                      {"sort -r", "a\nc\nb\n", ok("c\nb\na\n")},
                      {"sort -u", "a\na\nb\n", ok("a\nb\n")},
                      {"sort -u -f", "b\nB\na\n", ok("a\nb\n")},
                      {"sort -f", "b\nB\na\n", ok("a\nb\nB\n")},
                      {"sort -u -k1,1", "x 2\nx 1\n", ok("x 1\nx 2\n")},
                      {"sort -u -s -k1,1", "x 2\nx 1\n", ok("x 2\n")},
                      {"sort -s -k1,1", "b 2\na 9\nb 1\n", ok("a 9\nb 2\nb 1\n")},
                      {"sort -k1,1", "b 2\na 9\nb 1\n", ok("a 9\nb 1\nb 2\n")},
                      {"sort -n", "10\n9\nabc\n", ok("abc\n9\n10\n")},
                      {"sort -n", "01\n1\n", ok("01\n1\n")},  // equal under -n: input order
                      {"sort -rn", "2\n10\n1\n", ok("10\n2\n1\n")},
                      {"sort -h", "1K\n2\n1M\n", ok("2\n1K\n1M\n")},
                      {"sort -M", "Mar\nfoo\nJan\n", ok("foo\nJan\nMar\n")},
                      {"sort -V", "file10\nfile9\n", ok("file9\nfile10\n")},
                      {"sort -g", "1e3\n999\nx\n", ok("x\n999\n1e3\n")},
                      {"sort -n -k2r", "a 1\nb 3\nc 2\n", ok("b 3\nc 2\na 1\n")},
                      {"sort -r -k2r", "a 1\nb 3\nc 1\n", ok("c 1\na 1\nb 3\n")},
                      {"sort -t , -k2n", "a,10\nb,9\n", ok("b,9\na,10\n")},
                      {"sort -t '\\t' -k2 tabs", "", ok("y\t1\nx\t2\n")},
                      {"sort --field-separator=, --key=2 -n", "a,2\nb,1\n", ok("b,1\na,2\n")},
                      {"sort -b", "  b\na\n", ok("a\n  b\n")},
                      {"sort -d", "b\n-a\n", ok("-a\nb\n")},
                      {"sort", "\xC3\xA9\nz\n", ok("z\n\xC3\xA9\n")},
                      {"sort bytes", "", ok("z\n\xEF\xBF\xBD\n")},
                  });
}

TEST(SortCommand, CheckMode) {
  LineShell s({{"ok", "a\nb\n"}, {"bad", "b\na\n"}});
  expect_cases(s, {
                      {"sort -c", "a\nc\nb\n", fails(1, "sort: -:3: disorder: b\n")},
                      {"sort -c", "a\na\n", ok("")},
                      {"sort -c -u", "a\na\n", ok("")},
                      {"sort -c -r", "c\nb\na\n", ok("")},
                      {"sort -c -n", "2\n10\n", ok("")},
                      // The name is the first operand even when the disorder lies later.
                      {"sort -c ok bad", "", fails(1, "sort: ok:4: disorder: a\n")},
                      {"sort -c -o out", "b\na\n", fails(1, "sort: -:2: disorder: a\n")},
                  });
  EXPECT_EQ(s.file("out"), "<missing>");
}

TEST(SortCommand, Failures) {
  LineShell s({{"f", "b\na\n"}});
  expect_cases(
      s,
      {
          {"sort -z", "",
           fails(2, "sort: -z (NUL-terminated lines) is not modelled by this world\n")},
          {"sort -k 0 -z missing", "",
           fails(2, "sort: -z (NUL-terminated lines) is not modelled by this world\n")},
          {"sort -t '' f", "", fails(2, "sort: the field separator must be a single character\n")},
          {"sort -t ab f", "", fails(2, "sort: the field separator must be a single character\n")},
          {"sort -k 0", "", fails(2, "sort: invalid key specification '0'\n")},
          {"sort -k 2x missing", "", fails(2, "sort: unknown key modifier 'x' in '2x'\n")},
          {"sort missing", "", fails(1, "sort: missing: No such file or directory\n")},
          {"sort /home", "", fails(1, "sort: /home: Is a directory\n")},
          {"sort -m", "", fails(2, "sort: invalid option -- 'm'\n" + k_usage + "\n")},
          {"sort --merge", "", fails(2, "sort: unrecognized option '--merge'\n" + k_usage + "\n")},
          {"sort -k", "", fails(2, "sort: option requires an argument -- 'k'\n" + k_usage + "\n")},
          {"sort -o /nodir/out f", "", fails(1, "sort: /nodir/out: No such file or directory\n")},
      });
}

TEST(SortCommand, OutputFile) {
  LineShell s({{"f", "b\na\n"}});
  EXPECT_EQ(s.run("sort -o f f"), ok(""));
  EXPECT_EQ(s.file("f"), "a\nb\n");
  EXPECT_EQ(s.run("sort -o empty", ""), ok(""));
  EXPECT_EQ(s.file("empty"), "");
  s.sh.machine.vfs.set_mode("/home/alice/f", 0444, "root").value();
  EXPECT_EQ(s.run("sort -o f f"), fails(1, "sort: f: Permission denied\n"));
  EXPECT_EQ(s.file("f"), "a\nb\n");
}

TEST(SortCommand, ManyLinesMatchTheLineComparison) {
  // The prepared-key path must order exactly as compare_lines does.
  std::string input;
  std::vector<std::string> lines;
  uint64_t x = 88172645463325252ULL;
  for (int i = 0; i < 400; ++i) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    std::string line = std::to_string(x % 50) + (x % 3 == 0 ? " B" : " a") + std::to_string(x % 7) +
                       " " + (x % 2 == 0 ? "Jan" : "feb");
    lines.push_back(line);
    input += line + "\n";
  }
  LineShell s;
  for (const std::string args : {"-k2f -k1n", "-k3M -r", "-f -k2,2", "-s -k1,1n", "-u -k3,3M"}) {
    SortOrder order;
    const std::string got = s.run("sort " + args, input).out;
    // Rebuild the expected order with compare_lines and a stable sort.
    std::vector<std::string> want = lines;
    order.global.fold_case = args.find("-f ") != std::string::npos;
    order.stable = args.find("-s") != std::string::npos;
    order.reverse = args.find("-r") != std::string::npos;
    for (size_t at = args.find("-k"); at != std::string::npos; at = args.find("-k", at + 2)) {
      const size_t end = args.find(' ', at);
      order.keys.push_back(
          key(args.substr(at + 2, end == std::string::npos ? end : end - at - 2), order.global));
    }
    std::stable_sort(want.begin(), want.end(), [&](const std::string& a, const std::string& b) {
      return compare_lines(a, b, order) == Order::Less;
    });
    std::string expected;
    const std::string* last = nullptr;
    for (const std::string& line : want) {
      if (args.find("-u") != std::string::npos && last != nullptr &&
          compare_lines(*last, line, order) == Order::Equal) {
        continue;
      }
      expected += line + "\n";
      last = &line;
    }
    EXPECT_EQ(got, expected) << args;
  }
}

}  // namespace
}  // namespace zl::textutils
