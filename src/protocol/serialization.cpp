#include "protocol/serialization.hpp"

#include <string>

namespace zl::protocol {

SimError serialization_error(const json::ReadError& error) {
  return SimError::make(ErrorCode::serialization, error.display());
}

SimError serialization_error(std::string_view message) {
  return SimError::make(ErrorCode::serialization, std::string(message));
}

}  // namespace zl::protocol
