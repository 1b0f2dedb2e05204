#include "protocol/serialization.hpp"

#include <string>

namespace zl::protocol {

SimError serialization_error(const json::ReadError& error) {
  return SimError::make("serialization", error.display());
}

SimError serialization_error(std::string_view message) {
  return SimError::make("serialization", std::string(message));
}

}  // namespace zl::protocol
