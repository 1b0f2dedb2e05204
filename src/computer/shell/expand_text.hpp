#pragma once
// Helpers shared by the expansion sources: stepping through UTF-8 text one
// character at a time, the character classes that names and numbers are
// made of, and the appending form of the dollar expansion. Internal to the
// shell's expansion code.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "common/utf8.hpp"
#include "computer/shell/expand.hpp"

namespace zl::shell::detail {

// The character starting at byte `i` and its length in bytes. An ill-formed
// byte counts as one character of its own (code point U+FFFD).
struct Utf8Char {
  char32_t code = 0;
  size_t length = 0;
};
Utf8Char utf8_at(std::string_view text, size_t i);

using ::zl::append_utf8;

// Unicode letters and numbers (the alphabetic property, or a decimal,
// letter or other number), ASCII included.
bool is_alphanumeric(char32_t code);

// Length of the run of letters, numbers and "_" starting at byte `i`.
size_t word_run(std::string_view text, size_t i);

// Number of characters of a UTF-8 text.
size_t count_chars(std::string_view text);

// expand_dollars appending to `out`, so a field being built takes the
// expansion without a text of its own in between. On failure `out` holds
// whatever was appended before the error.
std::expected<void, std::string> append_dollars(std::string& out, std::string_view text,
                                                const ExpandEnv& env);

// A signed 64-bit decimal: optional "+" or "-", then ASCII digits only.
bool parse_decimal_i64(std::string_view text, int64_t& value);

}  // namespace zl::shell::detail
