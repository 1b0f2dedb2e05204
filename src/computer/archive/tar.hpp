#pragma once
// The tar command: create, list and extract ustar archives (optionally
// gzip-compressed) on the machine's file system as its current user.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "computer/archive/ustar.hpp"
#include "computer/computer.hpp"
#include "computer/shell/context.hpp"

namespace zl::archive {

// `args` are the words after "tar"; `now` is world time in microseconds.
// Failures are one "tar: ..." message without a line feed.
shell::CommandOutcome run_tar(computer::Computer& machine, std::span<const std::string> args,
                              uint64_t now);

// Names one a line; verbose adds permissions, owner/group, size and date.
std::string list_tar(std::span<const TarEntry> entries, bool verbose);

// Writes the members below `directory` (an absolute normalised path) and
// answers the verbose output; the first failure stops and is returned.
std::expected<std::string, shell::ToolOutput> extract_tar(computer::Computer& machine,
                                                          std::span<const TarEntry> entries,
                                                          std::string_view directory,
                                                          uint64_t strip, bool verbose,
                                                          uint64_t now);

}  // namespace zl::archive
