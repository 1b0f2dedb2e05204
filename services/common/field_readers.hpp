#pragma once
// Reading a service's state and configuration fields, with one set of rules
// for what falls back to a default and what is refused.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.hpp"
#include "common/json_fwd.hpp"
#include "protocol/page.hpp"

namespace zl::services::common {

// The member's text; the empty text when the value is not an object, the key
// is missing or the member is not a text.
std::string string_field(const Json& value, std::string_view key);

// A non-negative integer, or a text of decimal digits with at most one
// leading "+" that fits in 64 bits; otherwise "missing or invalid <key>".
Result<uint64_t> u64_field(const Json& value, std::string_view key);

// A text split at "," with the pieces trimmed and empty ones dropped, or the
// text elements of an array as they are; otherwise nothing.
std::vector<std::string> comma_list_field(const Json& value, std::string_view key);

// A non-empty text member must be one of `allowed` ("unknown <key> <value>;
// expected one of a, b"); otherwise the first allowed text is the default.
Result<std::string> choice_field(const Json& value, std::string_view key,
                                 const std::vector<std::string_view>& allowed);

// "unknown skin <name>; expected one of a, b" unless `name` is allowed.
Result<void> check_skin(std::string_view name, const std::vector<std::string_view>& allowed);

// The state as an object (null counts as an empty one); the listed keys, when
// present, must hold objects and arrays respectively.
Result<Json> require_state_object(const Json& state,
                                  const std::vector<std::string_view>& object_keys,
                                  const std::vector<std::string_view>& array_keys);

// The member "theme" as a page theme (an object or an array of its six
// fields); a theme with nothing set when there is none.
Result<protocol::PageTheme> read_theme(const Json& state);

}  // namespace zl::services::common
