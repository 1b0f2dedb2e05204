// The reader of file operands ("-" is standard input) and the errno-style
// texts its failures use.

#include "common/utf8.hpp"
#include "computer/path.hpp"
#include "computer/shell/support.hpp"

namespace zl::shell {

std::string_view errno_text(const computer::VfsError& error) {
  return computer::VfsError::posix_message_of(error.kind);
}

std::expected<computer::Bytes, ToolOutput> read_operand(const computer::Computer& machine,
                                                        std::string_view command,
                                                        std::string_view operand,
                                                        std::string_view stdin) {
  if (operand == k_stdin_operand) return computer::Bytes(stdin.begin(), stdin.end());
  const std::string path = computer::normalize_path(machine.cwd, operand);
  const computer::Vfs& vfs = machine.vfs;
  // A failed look here is reported by the access check or the read below.
  if (const auto meta = vfs.metadata(path, true); meta && meta->is_dir) {
    return std::unexpected(operand_error(command, operand, "Is a directory"));
  }
  if (auto access = vfs.check_access(path, machine.user, true, false, false); !access) {
    return std::unexpected(operand_vfs_error(command, operand, access.error()));
  }
  auto bytes = vfs.read_file(path);
  if (!bytes) return std::unexpected(operand_vfs_error(command, operand, bytes.error()));
  return std::move(*bytes);
}

std::expected<std::string, ToolOutput> read_input_text(const computer::Computer& machine,
                                                       std::string_view command,
                                                       std::string_view operand,
                                                       std::string_view stdin) {
  if (operand == k_stdin_operand) return utf8_lossy(stdin);
  auto bytes = read_operand(machine, command, operand, stdin);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  return utf8_lossy(std::span<const uint8_t>(*bytes));
}

}  // namespace zl::shell
