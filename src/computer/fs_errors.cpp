#include "computer/fs_errors.hpp"

namespace zl::computer {

std::string VfsError::display() const {
  switch (kind) {
    case Kind::NotFound:
      return "not found: " + path;
    case Kind::AlreadyExists:
      return "already exists: " + path;
    case Kind::NotADirectory:
      return "not a directory: " + path;
    case Kind::IsADirectory:
      return "is a directory: " + path;
    case Kind::DirectoryNotEmpty:
      return "directory not empty: " + path;
    case Kind::TooManySymlinks:
      return "too many symbolic links";
    case Kind::PermissionDenied:
      return "permission denied: " + path;
    case Kind::InvalidPath:
      return "invalid path: " + path;
  }
  return path;
}

VfsError::operator SimError() const { return to_sim_error(*this); }

SimError to_sim_error(const VfsError& error, ErrorCode code) {
  return SimError::make(code, error.display());
}

std::string_view VfsError::posix_message_of(Kind kind) {
  switch (kind) {
    case Kind::NotFound:
      return "No such file or directory";
    case Kind::AlreadyExists:
      return "File exists";
    case Kind::NotADirectory:
      return "Not a directory";
    case Kind::IsADirectory:
      return "Is a directory";
    case Kind::DirectoryNotEmpty:
      return "Directory not empty";
    case Kind::TooManySymlinks:
      return "Too many levels of symbolic links";
    case Kind::PermissionDenied:
      return "Permission denied";
    case Kind::InvalidPath:
      return "Invalid argument";
  }
  return "Invalid argument";
}

}  // namespace zl::computer
