#pragma once
// The data utilities: od, xxd, hexdump, md5sum, sha1sum, sha256sum, file,
// cmp, base64 and diff. The dispatcher offers a command here after the text
// utilities and before its own table.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "computer/shell/context.hpp"
#include "computer/shell/dispatch.hpp"

namespace zl::datautils {

// Runs the named data utility, or nullopt when the name is not one. The name
// is matched exactly as typed (case matters).
std::optional<shell::ToolOutput> dispatch(const shell::CommandCall& call);

// Appends one byte for every `chunk` characters of `digits` read as a
// hexadecimal number (one leading "+" allowed); chunks that are not
// hexadecimal or exceed 255 add nothing. The last chunk may be shorter.
void hex_pairs(std::string_view digits, size_t chunk, std::string& out);

// "od: invalid skip '<value>'", status 2.
shell::ToolOutput invalid_skip_error(std::string_view value);

}  // namespace zl::datautils
