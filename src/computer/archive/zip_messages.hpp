#pragma once
// The failure texts of zip, unzip and rsync that name a path or member.
// Each builder answers a failed command result with status 1 unless it
// only builds text.

#include <string>
#include <string_view>

#include "computer/fs_errors.hpp"
#include "computer/shell/context.hpp"

namespace zl::archive {

// "zip: <operand>: No such file or directory"; the underlying error is not shown.
shell::ToolOutput zip_missing_file_error(std::string_view operand);
// "zip: <name>: <error>"
shell::ToolOutput zip_vfs_error(std::string_view name, const computer::VfsError& error);
// "unzip: <path or member>: <error>"
shell::ToolOutput unzip_vfs_error(std::string_view name, const computer::VfsError& error);
// "rsync: <path>: <error>"
shell::ToolOutput rsync_vfs_error(std::string_view path, const computer::VfsError& error);
// "<name>: <text>" (text only)
std::string zip_member_error(std::string_view name, std::string_view text);
std::string_view zip_truncated_name_error();

}  // namespace zl::archive
