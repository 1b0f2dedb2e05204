#pragma once
// MD5 and SHA-1, written here rather than taken from a library so that the
// machine's digest tools carry no outside dependency for them. SHA-256 comes
// from the common digest (src/common/digest.hpp).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zl::datautils {

using Md5Digest = std::array<uint8_t, 16>;
using Sha1Digest = std::array<uint8_t, 20>;

Md5Digest md5(std::string_view data);
Sha1Digest sha1(std::string_view data);

// Lower-case hexadecimal digest of the bytes: MD5 for "md5sum", SHA-1 for
// "sha1sum", SHA-256 for every other name.
std::string hex_digest(std::string_view tool, std::string_view bytes);

}  // namespace zl::datautils
