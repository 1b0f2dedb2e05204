#pragma once
// The built-in 5x7 bitmap font of map labels: ASCII letters and digits, the
// blank and . , - ' & / : ( ).

#include <array>
#include <cstdint>

namespace zl::map {

// Seven rows, top first; in each row 0x10 is the leftmost of five columns
// and 0x01 the rightmost.
using Glyph = std::array<uint8_t, 7>;

// The glyph of a character, or null when the font has none.
const Glyph* label_glyph(char32_t c);

}  // namespace zl::map
