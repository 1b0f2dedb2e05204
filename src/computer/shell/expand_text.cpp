#include "computer/shell/expand_text.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <charconv>

#include "common/ascii.hpp"

namespace zl::shell::detail {

Utf8Char utf8_at(std::string_view text, size_t i) {
  const auto c = static_cast<unsigned char>(text[i]);
  if (c < 0x80) return {c, 1};
  int32_t at = static_cast<int32_t>(i);
  UChar32 code = 0;
  U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), at, static_cast<int32_t>(text.size()),
          code);
  if (code < 0) return {U'\uFFFD', static_cast<size_t>(at) - i};
  return {static_cast<char32_t>(code), static_cast<size_t>(at) - i};
}

bool is_alphanumeric(char32_t code) {
  if (code < 0x80) return is_ascii_alnum(static_cast<char>(code));
  const auto c = static_cast<UChar32>(code);
  if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC)) return true;
  const int8_t type = u_charType(c);
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

size_t word_run(std::string_view text, size_t i) {
  const size_t start = i;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      if (!is_ascii_alnum(static_cast<char>(c)) && c != '_') break;
      ++i;
      continue;
    }
    const Utf8Char ch = utf8_at(text, i);
    if (!is_alphanumeric(ch.code)) break;
    i += ch.length;
  }
  return i - start;
}

size_t count_chars(std::string_view text) {
  size_t n = 0;
  for (size_t i = 0; i < text.size(); i += utf8_at(text, i).length) ++n;
  return n;
}

bool parse_decimal_i64(std::string_view text, int64_t& value) {
  size_t digits = 0;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) digits = 1;
  if (digits == text.size()) return false;
  for (size_t i = digits; i < text.size(); ++i) {
    if (!is_ascii_digit(text[i])) return false;
  }
  // from_chars takes a "-" but not a "+".
  const std::string_view number = text[0] == '+' ? text.substr(1) : text;
  int64_t out = 0;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), out);
  if (ec != std::errc{} || end != number.data() + number.size()) return false;
  value = out;
  return true;
}

}  // namespace zl::shell::detail
