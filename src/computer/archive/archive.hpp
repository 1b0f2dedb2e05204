#pragma once
// The archive command family: tar, zip, unzip and rsync (gzip, gunzip and
// zcat run as shell built-ins). Each row adapts the dispatcher's call to its
// command.

#include <span>

#include "computer/shell/dispatch.hpp"

namespace zl::archive {

std::span<const shell::CommandEntry> archive_commands();

shell::CommandOutcome tar_command(const shell::CommandCall& call);
shell::CommandOutcome zip_command(const shell::CommandCall& call);  // zip and unzip
shell::CommandOutcome rsync_command(const shell::CommandCall& call);

}  // namespace zl::archive
