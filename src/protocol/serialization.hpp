#pragma once
// JSON reading and writing failures as engine errors.

#include <string_view>

#include "common/error.hpp"
#include "common/json_reader.hpp"

namespace zl::protocol {

// Code "serialization"; the reader's message followed by its position.
SimError serialization_error(const json::ReadError& error);
// Code "serialization"; a failure without a position (writing).
SimError serialization_error(std::string_view message);

}  // namespace zl::protocol
