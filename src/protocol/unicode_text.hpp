#pragma once
// Code-point walking of UTF-8 text for the page toolkit: white space,
// word splitting and upper-case mapping.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zl::protocol {

// The code point starting at `pos` and its length in bytes. A byte that does
// not start a well-formed sequence counts as one character of its own
// (U+FFFD), so a walk always advances.
struct CodePoint {
  uint32_t value = 0;
  size_t length = 1;
};
CodePoint code_point_at(std::string_view text, size_t pos);

// Unicode White_Space.
bool is_unicode_space(uint32_t cp);
// Empty, or nothing but white space.
bool is_unicode_blank(std::string_view text);
// The text without white space at either end.
std::string_view trim_unicode_space(std::string_view text);
// The runs of characters that are neither white space nor one of the ASCII
// `separators`, in order.
std::vector<std::string_view> split_words(std::string_view text, std::string_view separators = {});
// The full upper-case mapping of the text (locale independent).
std::string to_upper_full(std::string_view text);
// The full lower-case mapping (final sigma included, locale independent);
// ASCII text maps A-Z to a-z without leaving the fast path.
std::string to_lower_full(std::string_view text);

}  // namespace zl::protocol
