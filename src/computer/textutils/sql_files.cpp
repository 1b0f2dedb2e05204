#include "computer/textutils/sql_files.hpp"

#include <utility>

#include "computer/path.hpp"

namespace zl::textutils {

std::expected<std::optional<computer::Bytes>, std::string> SqlFileAccess::read_file(
    std::string_view path) const {
  const std::string absolute = computer::normalize_path(machine_.cwd, path);
  const computer::Vfs& vfs = machine_.vfs;
  if (!vfs.resolve(absolute, true)) return std::optional<computer::Bytes>{};
  if (auto access = vfs.check_access(absolute, machine_.user, true, false, false); !access) {
    return std::unexpected(access.error().display());
  }
  auto bytes = vfs.read_file(absolute);
  if (!bytes) return std::unexpected(bytes.error().display());
  return std::optional<computer::Bytes>(std::move(*bytes));
}

std::expected<void, std::string> SqlFileAccess::write_file(std::string_view path,
                                                           computer::Bytes bytes) {
  const std::string absolute = computer::normalize_path(machine_.cwd, path);
  auto written = machine_.vfs.write_file(absolute, std::move(bytes), machine_.user, now_);
  if (!written) return std::unexpected(written.error().display());
  return {};
}

}  // namespace zl::textutils
