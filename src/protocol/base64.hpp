#pragma once
// Base64 content of a computer's binary files.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/error.hpp"
#include "protocol/definition.hpp"

namespace zl::protocol {

// Standard alphabet; space, tab, line feed and carriage return are skipped;
// the first "=" ends the text; a byte is emitted for every eight bits gathered
// and leftover bits are dropped. Refuses any other byte with
// "invalid base64 character '<c>'" (code "invalid").
Result<std::vector<uint8_t>> decode_base64(std::string_view text);

// The computer's `initial_binary_files` decoded, in ascending path order; the
// first entry that does not decode fails with code "invalid" and
// "<path>: <decoder text>".
Result<std::vector<std::pair<std::string, std::vector<uint8_t>>>> decode_binary_files(
    const ComputerDefinition& computer);

}  // namespace zl::protocol
