#pragma once
// The rsync command: copies a file or a directory tree within the machine's
// file system, skipping files whose content is already the same, as the
// machine's current user. Remote operands are refused.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "computer/computer.hpp"
#include "computer/shell/context.hpp"

namespace zl::archive {

// `args` are the words after "rsync"; `now` is world time in microseconds.
shell::CommandOutcome run_rsync(computer::Computer& machine, std::span<const std::string> args,
                                uint64_t now);

// Reads `source` again, creates the target's parent, writes the target and,
// when asked, copies mode and times (a failure of that last step is ignored).
std::expected<void, shell::ToolOutput> rsync_copy_file(computer::Computer& machine,
                                                       std::string_view source,
                                                       std::string_view target,
                                                       std::string_view user, bool copy_metadata,
                                                       uint64_t now);

// The final output: unchanged unless verbose; verbose adds the transfer
// list, an empty line and the "sent" and "total size" lines.
std::string rsync_summary(std::string output, std::span<const std::string> transfers,
                          uint64_t transferred, uint64_t total, bool verbose, bool dry_run);

}  // namespace zl::archive
