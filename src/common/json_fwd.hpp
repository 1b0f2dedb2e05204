#pragma once
// The JSON value's name without its definition, for headers that only pass
// values by reference or declare functions on them. Sources that build,
// read or copy values include common/json.hpp.

#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace zl {
class SharedBytes;
// Binary values hold their bytes in a shared buffer, so copying a value that
// carries bytes (a journal record, a snapshot of one) never copies them.
using Json =
    nlohmann::basic_json<std::map, std::vector, std::string, bool, std::int64_t, std::uint64_t,
                         double, std::allocator, nlohmann::adl_serializer, SharedBytes>;
}  // namespace zl
