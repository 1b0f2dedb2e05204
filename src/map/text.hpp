#pragma once
// The few text operations the map needs: walking Unicode scalar values of
// UTF-8 text and trimming white space. Text that is not well-formed UTF-8 is
// read the lossy way: each maximal ill-formed subpart is one U+FFFD.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zl::map {

inline constexpr char32_t k_replacement = 0xFFFD;

// The scalar value at pos; pos moves past it. pos must be below text.size().
char32_t next_scalar(std::string_view text, size_t& pos);

// Number of Unicode scalar values.
size_t scalar_count(std::string_view text);

// Unicode White_Space.
bool is_white_space(char32_t c);

// The text without white space at either end.
std::string_view trim_white_space(std::string_view text);

}  // namespace zl::map
