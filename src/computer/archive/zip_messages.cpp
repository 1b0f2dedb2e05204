#include "computer/archive/zip_messages.hpp"

#include "computer/shell/support.hpp"

namespace zl::archive {

namespace {

shell::ToolOutput prefixed(std::string_view command, std::string_view name, std::string_view text) {
  std::string message;
  message.reserve(command.size() + name.size() + text.size() + 4);
  message.append(command).append(": ").append(name).append(": ").append(text);
  return shell::failure_result(std::move(message));
}

}  // namespace

shell::ToolOutput zip_missing_file_error(std::string_view operand) {
  return prefixed("zip", operand, "No such file or directory");
}

shell::ToolOutput zip_vfs_error(std::string_view name, const computer::VfsError& error) {
  return prefixed("zip", name, error.display());
}

shell::ToolOutput unzip_vfs_error(std::string_view name, const computer::VfsError& error) {
  return prefixed("unzip", name, error.display());
}

shell::ToolOutput rsync_vfs_error(std::string_view path, const computer::VfsError& error) {
  return prefixed("rsync", path, error.display());
}

std::string zip_member_error(std::string_view name, std::string_view text) {
  std::string message;
  message.reserve(name.size() + text.size() + 2);
  message.append(name).append(": ").append(text);
  return message;
}

std::string_view zip_truncated_name_error() { return "truncated central directory name"; }

}  // namespace zl::archive
