#pragma once
// Reading a stored page document (the JSON form of a page) back into a page.

#include <optional>

#include "common/error.hpp"
#include "common/json_fwd.hpp"
#include "protocol/page.hpp"

namespace zl::services::static_site {

// An object (a title required; version 1, no elements, no theme and no
// language by default) or an array of version, title, elements, theme and
// language. Checks JSON forms and integer ranges only, not the page's limits
// or its version; refusals have code "serialization".
Result<protocol::Page> deserialize_page(const Json& value);

// Null is no theme; otherwise an object or an array of the six members, each
// of which may be null or left out.
Result<std::optional<protocol::PageTheme>> deserialize_theme(const Json& value);

}  // namespace zl::services::static_site
