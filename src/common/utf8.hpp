#pragma once
// UTF-8 checking and repair for bytes that are shown or stored as text.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zl {

// The bytes as text: well-formed UTF-8 stays, each maximal ill-formed
// subpart becomes U+FFFD.
std::string utf8_lossy(std::string_view bytes);
std::string utf8_lossy(std::span<const uint8_t> bytes);

// One character and its length in bytes.
struct Utf8Char {
  char32_t code = 0;
  size_t length = 0;
};
// The character at byte `i`; an ill-formed byte reads as U+FFFD and counts
// one byte, so a walk over any bytes always moves on.
Utf8Char utf8_char_at(std::string_view text, size_t i);

// Appends the UTF-8 encoding of one code point.
void append_utf8(std::string& out, char32_t code);

// Whether the bytes are well-formed UTF-8 throughout.
bool is_utf8(std::string_view bytes);
bool is_utf8(std::span<const uint8_t> bytes);

}  // namespace zl
