#pragma once
// The file system's one error type and its two text forms: the short
// display text the kernel and the agent see, and the standard Unix text the
// machine's command-line tools print.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "common/error.hpp"

namespace zl::computer {

// The path is what the failing step saw: sometimes the whole path, sometimes
// the single name looked up inside a directory.
struct VfsError {
  enum class Kind : uint8_t {
    NotFound,
    AlreadyExists,
    NotADirectory,
    IsADirectory,
    DirectoryNotEmpty,
    TooManySymlinks,  // carries no path
    PermissionDenied,
    InvalidPath,
  };
  Kind kind = Kind::NotFound;
  std::string path;

  // "not found: <path>", "already exists: <path>", ..., "too many symbolic links".
  std::string display() const;
  // "No such file or directory", "File exists", ...: the variant alone decides.
  std::string_view posix_message() const { return posix_message_of(kind); }
  static std::string_view posix_message_of(Kind kind);
  bool operator==(const VfsError&) const = default;

  // Where a file-system failure ends an engine operation it is code
  // "computer" with the display text, so ZL_TRY passes it on as it is.
  operator SimError() const;  // NOLINT: implicit by design
};

// The engine error of a file-system failure: the display text under the
// given code ("computer" for file operations; machine construction and the
// checks of a restored machine report "invalid").
SimError to_sim_error(const VfsError& error, ErrorCode code = ErrorCode::computer);

template <class T>
using VfsResult = std::expected<T, VfsError>;

inline std::unexpected<VfsError> vfs_fail(VfsError::Kind kind, std::string_view path) {
  return std::unexpected(VfsError{kind, std::string(path)});
}

}  // namespace zl::computer
