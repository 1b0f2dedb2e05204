#pragma once
// What a service reads from a request: the path, query parameters, the body.

#include <optional>
#include <string>
#include <string_view>

#include "common/error.hpp"
#include "common/json_fwd.hpp"
#include "protocol/http.hpp"

namespace zl::services::common {

// The URL's serialised path ("/a/b"); for a URL that does not parse, the raw
// text before the first "?".
std::string request_path(const protocol::HttpRequest& request);

// The decoded value of the first query pair named `name`, or nothing.
std::optional<std::string> query_param(const protocol::HttpRequest& request, std::string_view name);

// An empty body is an empty object; a form post (content type beginning with
// "application/x-www-form-urlencoded") an object of texts where the last of
// repeated names wins; anything else must be one JSON text, whose faults come
// back with code "serialization".
Result<Json> parse_body(const protocol::HttpRequest& request);

}  // namespace zl::services::common
