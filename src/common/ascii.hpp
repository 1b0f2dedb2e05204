#pragma once
// ASCII-only character and text helpers. These never consult the locale:
// case rules that must not depend on the host go through here.

#include <string>
#include <string_view>

namespace zl {

constexpr bool is_ascii_upper(char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool is_ascii_lower(char c) { return c >= 'a' && c <= 'z'; }
constexpr bool is_ascii_alpha(char c) { return is_ascii_upper(c) || is_ascii_lower(c); }
constexpr bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_ascii_alnum(char c) { return is_ascii_alpha(c) || is_ascii_digit(c); }

constexpr char ascii_lower(char c) { return is_ascii_upper(c) ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char ascii_upper(char c) { return is_ascii_lower(c) ? static_cast<char>(c - 'a' + 'A') : c; }

// The text with A-Z lower-cased; every other byte kept.
std::string ascii_lower(std::string_view text);
std::string ascii_upper(std::string_view text);

// Equal after ASCII lower-casing of both sides.
bool equal_ignoring_ascii_case(std::string_view a, std::string_view b);

}  // namespace zl
