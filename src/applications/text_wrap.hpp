#pragma once
// Word wrapping of editor and terminal text by grapheme clusters.

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace zl::applications {

// Byte ranges (start, end) of the wrapped rows; "\n" belongs to no range;
// width 0 disables wrapping; an empty text gives one empty range.
std::vector<std::pair<size_t, size_t>> wrap_lines(std::string_view text, uint32_t width);

// The wrapped row holding a byte offset and the display column of the offset
// within it.
std::pair<uint32_t, uint32_t> cursor_in_wrapped_text(std::string_view text, size_t offset,
                                                     uint32_t width);

}  // namespace zl::applications
