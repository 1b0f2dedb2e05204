#pragma once
// Numbers as the text tools read and write them: awk's values and their
// conversions, the printf formatting engine that awk, printf and seq share,
// the decimal literals that sort and seq accept, and find's numeric tests.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "computer/shell/context.hpp"

namespace zl::awk {

// A variable or element never assigned: 0 as a number, "" as a text.
struct Uninit {
  bool operator==(const Uninit&) const = default;
};
struct Num {
  double value = 0;
  bool operator==(const Num&) const = default;
};
struct Str {
  std::string text;
  bool operator==(const Str&) const = default;
};
// A text that also reads as a number (an input field that looks numeric):
// as a text it stays as written, as a number it is the stored value.
struct StrNum {
  std::string text;
  double number = 0;
  bool operator==(const StrNum&) const = default;
};
using Value = std::variant<Uninit, Num, Str, StrNum>;

// The number a text begins with: blanks (space, tab, line feed) skipped, an
// optional sign, digits with an optional fraction, and an exponent only when
// complete; 0 when no digit starts it. Correctly rounded.
double leading_number(std::string_view text);
double to_number(const Value& value);
// A Num goes through `format_number` with the printf-style number format.
std::string to_string(const Value& value, std::string_view number_format);
// "nan", "inf", "-inf"; an integral value below 1e16 in magnitude as a plain
// integer; otherwise the format's text, or the shortest round-trip digits
// when the format fails.
std::string format_number(double number, std::string_view number_format);
// A StrNum when the text, blanks trimmed, is a decimal number (no letter
// but "e"/"E"); a Str otherwise.
Value value_from_text(std::string_view text);

// The printf engine: the format with its conversions filled from `args`
// (missing ones read as Uninit), or a usage failure (status 2) naming an
// incomplete or unsupported conversion.
std::expected<std::string, shell::ToolOutput> format_printf(std::string_view format,
                                                            std::span<const Value> args);

}  // namespace zl::awk

namespace zl::find {

// A numeric argument of find: N (kind 0), +N (kind 1) or -N (kind 2).
struct NumericTest {
  uint8_t kind = 0;
  uint64_t number = 0;
  bool operator==(const NumericTest&) const = default;
};
NumericTest numeric_plain(uint64_t number);
NumericTest numeric_plus(uint64_t number);
NumericTest numeric_minus(uint64_t number);

}  // namespace zl::find

namespace zl::textutils {

// A whole text read as a floating-point literal: an optional sign, then
// "inf", "infinity" or "nan" in any case, or digits with at most one point
// (at least one digit) and an optional exponent. nullopt for anything else.
std::optional<double> parse_float_literal(std::string_view text);

// The shortest digits that read back as the same double, in positional
// notation (never an exponent).
std::string shortest_fixed(double value);

// printf's backslash escapes: \" \' \\ \a \b \c (stop) \e \f \n \r \t \v,
// octal \0NNN and \NNN, hexadecimal \xHH; codes above 127 become the
// character of that code in UTF-8. Any other escape stays as written.
std::string expand_printf_escapes(std::string_view text);

}  // namespace zl::textutils
