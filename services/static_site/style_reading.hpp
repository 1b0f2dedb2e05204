#pragma once
// Reading an element's style and click target from a stored page document.

#include "common/error.hpp"
#include "common/json_fwd.hpp"
#include "protocol/page.hpp"

namespace zl::services::static_site {

// An object (unknown keys skipped, null members left unset) or an array of
// up to eighteen items in field order; anything else is refused.
Result<protocol::Style> deserialize_style(const Json& value);

// An object or an array of method, url and optionally fields; method and url
// are required texts, fields an object of texts. Null is refused everywhere.
Result<protocol::PageAction> deserialize_action(const Json& value);

}  // namespace zl::services::static_site
