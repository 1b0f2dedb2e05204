#pragma once
// The name under which an operand of tar or zip is stored in an archive.

#include <string>
#include <string_view>

namespace zl::archive {

// The operand without leading and trailing "/", with empty and "." pieces
// dropped; ".." pieces stay (the extracting side refuses them). May be empty.
std::string member_name(std::string_view operand);

}  // namespace zl::archive
