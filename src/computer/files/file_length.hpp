#pragma once
// Setting the length of one file: kept bytes up to the new length, zero
// bytes beyond the old one.

#include <cstdint>
#include <string_view>

#include "computer/vfs.hpp"

namespace zl::files {

// `path` is absolute. A path that resolves (links followed) must be a file
// the user may read and write; one that does not is created, zero-filled,
// where the user may create it. On a failed read the file stays as it was.
computer::VfsResult<void> set_file_length(computer::Vfs& vfs, std::string_view path,
                                          uint64_t length, std::string_view user, uint64_t now);

}  // namespace zl::files
