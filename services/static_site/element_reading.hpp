#pragma once
// Reading the elements of a stored page document.

#include <span>
#include <vector>

#include "common/error.hpp"
#include "common/json_fwd.hpp"
#include "protocol/page.hpp"

namespace zl::services::static_site {

// The page's element list: an array whose items are element objects (their
// kind under "kind") or arrays (the kind first, then the fields in order).
// Here a kind must be given by its name. The first bad item fails the list.
Result<std::vector<protocol::PageElement>> deserialize_elements(const Json& value);

// A container's children, read like the page's list except that a kind may
// also be given by its index in the kind table.
Result<std::vector<protocol::PageElement>> deserialize_children(std::span<const Json> items);

}  // namespace zl::services::static_site
