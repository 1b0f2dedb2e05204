#pragma once
// The JSON value's name without its definition, for headers that only pass
// values by reference or declare functions on them. Sources that build,
// read or copy values include common/json.hpp.

#include <nlohmann/json_fwd.hpp>

namespace zl {
using Json = nlohmann::json;
}
