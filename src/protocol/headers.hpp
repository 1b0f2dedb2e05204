#pragma once
// Header lookups that ignore ASCII case in the name.

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/http.hpp"

namespace zl::protocol {

// The value of the first stored header, in ascending order of the stored
// names, whose name equals `name` ignoring ASCII case; other bytes must match
// exactly.
std::optional<std::string> header(const HttpRequest& request, std::string_view name);
std::optional<std::string> header(const HttpResponse& response, std::string_view name);
std::optional<std::string> find_header(const std::map<std::string, std::string>& headers,
                                       std::string_view name);

}  // namespace zl::protocol
