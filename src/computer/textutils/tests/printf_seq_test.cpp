// awk values, the printf engine and its escapes, and the printf and seq
// commands as a user runs them.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "computer/textutils/numeric.hpp"
#include "computer/textutils/tests/line_tool_fixture.hpp"

namespace zl::textutils {
namespace {

using testing::Case;
using testing::expect_cases;
using testing::fails;
using testing::LineShell;
using testing::ok;

constexpr double k_inf = std::numeric_limits<double>::infinity();
constexpr double k_nan = std::numeric_limits<double>::quiet_NaN();

TEST(AwkValues, LeadingNumber) {
  const std::vector<std::pair<std::string, double>> rows = {
      {"  42abc", 42}, {"\t-3.5e2x", -350}, {"+.5", 0.5},  {"5.", 5},        {"1.2.3", 1.2},
      {"1e", 1},       {"1e+", 1},          {"1E3", 1000}, {"", 0},          {"   ", 0},
      {".", 0},        {"-.", 0},           {"abc", 0},    {"0x1A", 0},      {"inf", 0},
      {"nan", 0},      {"\r5", 0},          {"\n7", 7},    {"1e999", k_inf}, {"-1e999", -k_inf},
      {"1e-999", 0},   {"0.1", 0.1},
  };
  for (const auto& [text, want] : rows) {
    EXPECT_EQ(awk::to_number(awk::Str{text}), want) << text;
  }
  EXPECT_EQ(awk::to_number(awk::Uninit{}), 0);
  EXPECT_EQ(awk::to_number(awk::StrNum{"007", 8}), 8);  // the stored number
}

TEST(AwkValues, ToStringAndFromText) {
  EXPECT_EQ(awk::to_string(awk::Num{3}, "%.6g"), "3");
  EXPECT_EQ(awk::to_string(awk::Num{-0.0}, "%.6g"), "0");
  EXPECT_EQ(awk::to_string(awk::Num{0.1}, "%.6g"), "0.1");
  EXPECT_EQ(awk::to_string(awk::Num{1e16}, "%.6g"), "1e+16");
  EXPECT_EQ(awk::to_string(awk::Num{123456789012.0}, "%.6g"), "123456789012");
  EXPECT_EQ(awk::to_string(awk::Num{k_nan}, "%.6g"), "nan");
  EXPECT_EQ(awk::to_string(awk::Num{-k_inf}, "%.6g"), "-inf");
  // A format that fails falls back to the shortest digits.
  EXPECT_EQ(awk::to_string(awk::Num{2.5}, "%"), "2.5");
  EXPECT_EQ(awk::to_string(awk::StrNum{"007", 7}, "%.6g"), "007");
  EXPECT_EQ(awk::to_string(awk::Uninit{}, "%.6g"), "");

  EXPECT_EQ(awk::value_from_text("12"), awk::Value(awk::StrNum{"12", 12}));
  EXPECT_EQ(awk::value_from_text(" 3.5 "), awk::Value(awk::StrNum{" 3.5 ", 3.5}));
  EXPECT_EQ(awk::value_from_text("1e3"), awk::Value(awk::StrNum{"1e3", 1000}));
  for (const std::string text : {"0x10", "inf", "abc", "", "12abc", " ", "1 2"}) {
    EXPECT_EQ(awk::value_from_text(text), awk::Value(awk::Str{text})) << text;
  }
}

TEST(FindNumbers, Kinds) {
  EXPECT_EQ(find::numeric_plain(5), (find::NumericTest{0, 5}));
  EXPECT_EQ(find::numeric_plus(5), (find::NumericTest{1, 5}));
  EXPECT_EQ(find::numeric_minus(5), (find::NumericTest{2, 5}));
}

std::string fmt(std::string_view format, std::vector<awk::Value> args = {}) {
  auto text = awk::format_printf(format, args);
  return text ? *text : "ERROR " + text.error().stderr;
}
awk::Value num(double v) { return awk::Num{v}; }
awk::Value str(std::string s) { return awk::Str{std::move(s)}; }

TEST(PrintfEngine, Conversions) {
  const std::vector<std::tuple<std::string, std::vector<awk::Value>, std::string>> rows = {
      {"%5.2f|%-6d|%+d|% d", {num(3.14159), num(42), num(7), num(7)}, " 3.14|42    |+7| 7"},
      {"%%", {}, "%"},
      {"%d", {}, "0"},
      {"%s", {}, ""},
      {"%d %d", {num(1), num(2), num(3)}, "1 2"},
      {"%d", {num(3.99)}, "3"},
      {"%d", {num(-3.99)}, "-3"},
      {"%d", {num(-0.5)}, "0"},
      {"%d", {num(1e300)}, "9223372036854775807"},
      {"%d", {num(k_inf)}, "9223372036854775807"},
      {"%d", {num(-k_inf)}, "-9223372036854775808"},
      {"%d", {num(k_nan)}, "0"},
      {"%d", {str(" 12abc")}, "12"},
      {"%u", {num(1e20)}, "9223372036854775807"},
      {"%u", {num(-1)}, "18446744073709551615"},
      {"%x", {num(-255)}, "-ff"},
      {"%#x", {num(0)}, "0x0"},
      {"%#o", {num(8)}, "010"},
      {"%#o", {num(0)}, "0"},
      {"%#X", {num(255)}, "0XFF"},
      {"%.3d", {num(7)}, "007"},
      {"%.0d", {num(0)}, "0"},
      {"%05d", {num(-42)}, "-0042"},
      {"%05.1d", {num(42)}, "   42"},
      {"%#08x", {num(255)}, "00000xff"},
      {"%e", {num(1234.5)}, "1.234500e+03"},
      {"%E", {num(0.000123)}, "1.230000E-04"},
      {"%.0e", {num(5)}, "5e+00"},
      {"%e", {num(1e100)}, "1.000000e+100"},
      {"%e", {num(0)}, "0.000000e+00"},
      {"%.2e", {num(9.9999999)}, "1.00e+01"},
      {"%f", {num(-0.0)}, "-0.000000"},
      {"%.20g", {num(0.1)}, "0.10000000000000000555"},
      {"%g", {num(100000)}, "100000"},
      {"%g", {num(1000000)}, "1e+06"},
      {"%g", {num(0.0001)}, "0.0001"},
      {"%g", {num(0.00001)}, "1e-05"},
      {"%g", {num(0)}, "0"},
      {"%g", {num(-0.0)}, "-0"},
      {"%#g", {num(1)}, "1.00000"},
      {"%#g", {num(0)}, "0.00000"},
      {"%.0g", {num(123)}, "1e+02"},
      {"%g", {num(999999.5)}, "1000000"},
      {"%g", {num(0.000099999999)}, "1e-04"},
      {"%G", {num(1e-10)}, "1E-10"},
      {"%f", {num(k_inf)}, "inf"},
      {"%f", {num(-k_inf)}, "-inf"},
      {"%e", {num(k_inf)}, "inf"},
      {"%g", {num(k_inf)}, "inf"},
      {"%f", {num(k_nan)}, "NaN"},
      {"%05f", {num(k_inf)}, "00inf"},
      {"%a", {num(1.5)}, "1.500000"},
      {"%.0f", {num(2.5)}, "2"},
      {"%.0f", {num(3.5)}, "4"},
      {"%.2f", {num(1.005)}, "1.00"},
      {"%c", {num(65)}, "A"},
      {"%c", {num(65.9)}, "A"},
      {"%c", {num(256)}, "\xC4\x80"},
      {"%c", {num(-5)}, std::string(1, '\0')},
      {"%c", {num(1114112)}, ""},
      {"%c", {num(0xD800)}, ""},
      {"%c", {str("hello")}, "h"},
      {"%c", {str("")}, ""},
      {"%c", {awk::StrNum{"65", 65}}, "6"},
      {"%3c", {num(65)}, "  A"},
      {"%5s", {str("\xC3\xA9")}, "    \xC3\xA9"},
      {"%.2s", {str("h\xC3\xA9llo")}, "h\xC3\xA9"},
      {"%-4s|", {str("ab")}, "ab  |"},
      {"%05s", {str("ab")}, "   ab"},
      {"%*d", {num(-5), num(42)}, "42   "},
      {"%.*f", {num(-1), num(2.5)}, "2"},
      {"%s", {num(3.14159265)}, "3.14159"},
      {"%s", {num(1e16)}, "1e+16"},
      {"%s", {num(123456789012.0)}, "123456789012"},
      {"%b", {str("a\\tb\\cz")}, "a\tb"},
      {"%.1b", {str("\\x41B")}, "A"},
      {"%99999999999999999999d", {num(1)}, "1"},  // an overflowing width is no width
      {"%-+ #0d", {num(5)}, "+5"},
  };
  for (const auto& [format, args, want] : rows) EXPECT_EQ(fmt(format, args), want) << format;
}

TEST(PrintfEngine, Failures) {
  EXPECT_EQ(fmt("100%"), "ERROR printf: `100%` ends with an incomplete conversion");
  EXPECT_EQ(fmt("%5.2"), "ERROR printf: `%5.2` ends with an incomplete conversion");
  EXPECT_EQ(fmt("%5%"), "ERROR printf: unsupported conversion `%%`");
  EXPECT_EQ(fmt("%z"), "ERROR printf: unsupported conversion `%z`");
  EXPECT_EQ(fmt("%ld"), "ERROR printf: unsupported conversion `%l`");
  EXPECT_EQ(fmt("%*5d"), "ERROR printf: unsupported conversion `%5`");
  EXPECT_EQ(fmt("%\xC3\xA9"), "ERROR printf: unsupported conversion `%\xC3\xA9`");
  // Precision at the supported limit works; above it is refused, and so is
  // padding past what one command may print.
  EXPECT_EQ(fmt("%.65535f", {num(1)}).size(), 65537u);
  EXPECT_EQ(fmt("%.65536f", {num(1)}),
            "ERROR printf: a floating-point precision above 65535 is not supported");
  EXPECT_EQ(fmt("%999999999999d", {num(1)}), "ERROR output too large");
  EXPECT_EQ(fmt("%.999999999999d", {num(1)}), "ERROR output too large");
}

TEST(PrintfEscapes, Table) {
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"a\\tb\\n", "a\tb\n"},
      {"\\\"\\'\\\\", "\"'\\"},
      {"\\a\\b\\e\\f\\r\\v", "\a\b\x1b\f\r\v"},
      {"x\\cy", "x"},
      {"\\101", "A"},
      {"\\1234", "S4"},
      {"\\0123", "S"},
      {"\\08", std::string(1, '\0') + "8"},
      {"\\0", std::string(1, '\0')},
      {"\\x41", "A"},
      {"\\x4g", "\x04g"},
      {"\\xq", std::string(1, '\0') + "q"},
      {"\\377", "\xC3\xBF"},
      {"\\xff", "\xC3\xBF"},
      {"\\777", "\xC7\xBF"},
      {"\\q", "\\q"},
      {"end\\", "end\\"},
      {"\\\xC3\xA9", "\\\xC3\xA9"},
  };
  for (const auto& [in, want] : rows) EXPECT_EQ(expand_printf_escapes(in), want) << in;
}

TEST(PrintfCommand, Lines) {
  LineShell s;
  expect_cases(s,
               {
                   {"printf 'a\\tb\\n'", "", ok("a\tb\n")},
                   {"printf '%s\\n' x y z", "", ok("x\ny\nz\n")},
                   {"printf '%s-%s\\n' x y z", "", ok("x-y\nz-\n")},
                   {"printf '%d\\n' abc", "", ok("0\n")},
                   {"printf '%d\\n' 12abc", "", ok("12\n")},
                   {"printf hello a b", "", ok("hello")},
                   {"printf '%%d %s\\n' v", "", ok("%d v\n")},
                   {"printf 'x\\cy%s' v w", "", ok("x")},
                   {"printf '\\101'", "", ok("A")},
                   {"printf '\\x41'", "", ok("A")},
                   {"printf '\\045d\\n' 5 6", "", ok("5\n6\n")},
                   {"printf '%c' 65", "", ok("6")},
                   {"printf '%5.1f|' ' 3.25 ' 1e3", "", ok("  3.2|1000.0|")},
                   {"printf -- '%s' -n", "", ok("--")},  // no options: "--" is the format
                   {"printf %s", "", ok("")},
                   {"printf", "",
                    fails(2, "printf: missing operand\nUsage: printf [OPTION]... [FILE]...\n")},
                   {"printf %", "", fails(2, "printf: `%` ends with an incomplete conversion\n")},
                   {"printf '%ld' 1", "", fails(2, "printf: unsupported conversion `%l`\n")},
                   {"printf '%s %q' a b c", "", fails(2, "printf: unsupported conversion `%q`\n")},
               });
}

TEST(PrintfCommand, OutputIsBounded) {
  LineShell s;
  EXPECT_EQ(s.run("printf '%10000000s' a b c d e f g"), fails(1, "printf: output too large\n"));
}

TEST(SeqCommand, Lines) {
  LineShell s;
  const std::string usage = "Usage: seq [OPTION]... LAST";
  expect_cases(s,
               {
                   {"seq 3", "", ok("1\n2\n3\n")},
                   {"seq 2 1", "", ok("")},
                   {"seq 1 0.5 3", "", ok("1.0\n1.5\n2.0\n2.5\n3.0\n")},
                   {"seq 0.1 0.1 0.3", "", ok("0.1\n0.2\n0.3\n")},
                   {"seq 1.50 2", "", ok("1.5\n")},
                   {"seq -s , 3", "", ok("1,2,3\n")},
                   {"seq -s '\\t' 2", "", ok("1\t2\n")},
                   {"seq --separator=: 2", "", ok("1:2\n")},
                   {"seq -w 8 10", "", ok("08\n09\n10\n")},
                   {"seq -w -- -1 1", "", ok("-1\n00\n01\n")},
                   {"seq -f %.2f 2", "", ok("1.00\n2.00\n")},
                   {"seq -f 'n%g' 0.5 0.25 1", "", ok("n0.5\nn0.75\nn1\n")},
                   {"seq -f % 2", "", ok("1\n2\n")},
                   {"seq -f %.2f -w 2", "", ok("1.00\n2.00\n")},
                   {"seq -- 5 -1 1", "", ok("5\n4\n3\n2\n1\n")},
                   {"seq 1 nan 5", "", ok("")},
                   {"seq nan", "", ok("")},
                   {"seq 1e-7 1e-7 2e-7", "", ok("0.0000001\n0.0000002\n")},
                   {"seq 1 0 5", "", fails(2, "seq: invalid Zero increment value: '0'\n")},
                   {"seq 1 0.0 5", "", fails(2, "seq: invalid Zero increment value: '0'\n")},
                   {"seq -- 1 -0 5", "", fails(2, "seq: invalid Zero increment value: '0'\n")},
                   {"seq 1000001", "", fails(2, "seq: refusing to generate over 1000000 values\n")},
                   {"seq inf", "", fails(2, "seq: refusing to generate over 1000000 values\n")},
                   {"seq x", "", fails(2, "seq: invalid floating point argument: 'x'\n")},
                   {"seq 1 2 3 x", "", fails(2, "seq: invalid floating point argument: 'x'\n")},
                   {"seq ' 1'", "", fails(2, "seq: invalid floating point argument: ' 1'\n")},
                   {"seq 0x10", "", fails(2, "seq: invalid floating point argument: '0x10'\n")},
                   {"seq 1 2 3 4", "", fails(2, "seq: missing operand\n" + usage + "\n")},
                   {"seq", "", fails(2, "seq: missing operand\n" + usage + "\n")},
                   {"seq 5 -1 1", "", fails(2, "seq: invalid option -- '1'\n" + usage + "\n")},
               });
  // Wide formats are refused before they outgrow what a command may print.
  EXPECT_EQ(s.run("seq -f %60000g 2000"), fails(1, "seq: output too large\n"));
  const auto million = s.run("seq 1000000");
  EXPECT_EQ(million.code, 0);
  EXPECT_TRUE(million.out.ends_with("\n999999\n1000000\n"));
}

}  // namespace
}  // namespace zl::textutils
