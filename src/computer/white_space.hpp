#pragma once
// Unicode white space in UTF-8 text: the ASCII controls and space and the
// other white-space characters, for splitting and trimming commands and
// version constraints.

#include <cstddef>
#include <string_view>
#include <vector>

namespace zl::computer {

// Length of the white-space character at the start of the text, or 0.
size_t white_space_at(std::string_view text);

// The text without white space at either end.
std::string_view trim_white_space(std::string_view text);

// The runs between white space, empty ones left out.
std::vector<std::string_view> split_white_space(std::string_view text);

}  // namespace zl::computer
