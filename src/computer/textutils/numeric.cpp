#include "computer/textutils/numeric.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include "common/ascii.hpp"

namespace zl::textutils {

namespace {

bool is_blank3(char c) { return c == ' ' || c == '\t' || c == '\n'; }

bool equal_folded(std::string_view a, std::string_view b) {
  return a.size() == b.size() && equal_ignoring_ascii_case(a, b);
}

// `text` has been checked to be [sign] digits [. digits] [e [sign] digits]
// with at least one digit in the mantissa.
double decimal_value(std::string_view text) {
  bool negative = false;
  std::string_view body = text;
  if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
    negative = body.front() == '-';
    body.remove_prefix(1);
  }
  double value = 0;
  const auto [end, ec] =
      std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    // Too large or too small for a double: the decimal magnitude of the
    // first significant digit plus the exponent tells which.
    const size_t exp_at = body.find_first_of("eE");
    const std::string_view mantissa = body.substr(0, exp_at);
    int64_t exponent = 0;
    if (exp_at != std::string_view::npos) {
      std::string_view e = body.substr(exp_at + 1);
      bool e_negative = false;
      if (!e.empty() && (e.front() == '+' || e.front() == '-')) {
        e_negative = e.front() == '-';
        e.remove_prefix(1);
      }
      for (const char c : e) {
        // Saturating: any exponent past a billion decides alone.
        if (exponent < 1'000'000'000) exponent = exponent * 10 + (c - '0');
      }
      if (e_negative) exponent = -exponent;
    }
    const size_t point = mantissa.find('.');
    const size_t int_len = point == std::string_view::npos ? mantissa.size() : point;
    int64_t magnitude = 0;
    bool found = false;
    for (size_t i = 0; i < mantissa.size(); ++i) {
      const char c = mantissa[i];
      if (c == '.' || c == '0') continue;
      magnitude =
          i < int_len ? static_cast<int64_t>(int_len - i - 1) : -static_cast<int64_t>(i - int_len);
      found = true;
      break;
    }
    value = found && magnitude + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return negative ? -value : value;
}

}  // namespace

std::optional<double> parse_float_literal(std::string_view text) {
  std::string_view body = text;
  bool negative = false;
  if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
    negative = body.front() == '-';
    body.remove_prefix(1);
  }
  if (equal_folded(body, "inf") || equal_folded(body, "infinity")) {
    return negative ? -std::numeric_limits<double>::infinity()
                    : std::numeric_limits<double>::infinity();
  }
  if (equal_folded(body, "nan")) {
    return negative ? -std::numeric_limits<double>::quiet_NaN()
                    : std::numeric_limits<double>::quiet_NaN();
  }
  size_t i = 0;
  size_t digits = 0;
  bool point = false;
  for (; i < body.size(); ++i) {
    const char c = body[i];
    if (is_ascii_digit(c)) {
      ++digits;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0) return std::nullopt;
  if (i < body.size()) {
    if (body[i] != 'e' && body[i] != 'E') return std::nullopt;
    size_t j = i + 1;
    if (j < body.size() && (body[j] == '+' || body[j] == '-')) ++j;
    const size_t exp_digits_at = j;
    while (j < body.size() && is_ascii_digit(body[j])) ++j;
    if (j == exp_digits_at || j != body.size()) return std::nullopt;
  }
  return decimal_value(text);
}

std::string shortest_fixed(double value) {
  std::array<char, 512> buffer{};
  const auto result =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
  return std::string(buffer.data(), result.ptr);
}

}  // namespace zl::textutils

namespace zl::awk {

double leading_number(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && textutils::is_blank3(text[i])) ++i;
  const size_t start = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  while (i < text.size() && is_ascii_digit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    size_t j = i + 1;
    while (j < text.size() && is_ascii_digit(text[j])) ++j, ++digits;
    // A point without a digit on either side is no number; "5." is 5.
    if (digits > 0) i = j;
  }
  if (digits == 0) return 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    const size_t exp_digits_at = j;
    while (j < text.size() && is_ascii_digit(text[j])) ++j;
    if (j > exp_digits_at) i = j;  // only a complete exponent counts
  }
  return textutils::decimal_value(text.substr(start, i - start));
}

double to_number(const Value& value) {
  if (const auto* n = std::get_if<Num>(&value)) return n->value;
  if (const auto* s = std::get_if<StrNum>(&value)) return s->number;
  if (const auto* s = std::get_if<Str>(&value)) return leading_number(s->text);
  return 0;
}

std::string format_number(double number, std::string_view number_format) {
  if (std::isnan(number)) return "nan";
  if (std::isinf(number)) return number < 0 ? "-inf" : "inf";
  if (number == std::trunc(number) && std::fabs(number) < 1e16) {
    return std::to_string(static_cast<int64_t>(number));
  }
  const Value arg = Num{number};
  auto text = format_printf(number_format, std::span<const Value>(&arg, 1));
  if (text) return std::move(*text);
  return textutils::shortest_fixed(number);
}

std::string to_string(const Value& value, std::string_view number_format) {
  if (const auto* n = std::get_if<Num>(&value)) return format_number(n->value, number_format);
  if (const auto* s = std::get_if<StrNum>(&value)) return s->text;
  if (const auto* s = std::get_if<Str>(&value)) return s->text;
  return {};
}

Value value_from_text(std::string_view text) {
  std::string_view trimmed = text;
  while (!trimmed.empty() && textutils::is_blank3(trimmed.front())) trimmed.remove_prefix(1);
  while (!trimmed.empty() && textutils::is_blank3(trimmed.back())) trimmed.remove_suffix(1);
  bool letters = false;
  for (const char c : trimmed) {
    if (is_ascii_alpha(c) && c != 'e' && c != 'E') letters = true;
  }
  if (!trimmed.empty() && !letters) {
    if (const auto number = textutils::parse_float_literal(trimmed)) {
      return StrNum{std::string(text), *number};
    }
  }
  return Str{std::string(text)};
}

}  // namespace zl::awk

namespace zl::find {

NumericTest numeric_plain(uint64_t number) { return NumericTest{0, number}; }
NumericTest numeric_plus(uint64_t number) { return NumericTest{1, number}; }
NumericTest numeric_minus(uint64_t number) { return NumericTest{2, number}; }

}  // namespace zl::find
