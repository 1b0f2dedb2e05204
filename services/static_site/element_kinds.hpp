#pragma once
// The readers of the seventeen element kinds, and the field rules they share.
// Each reader gets what follows the element's kind.

#include <span>

#include "common/error.hpp"
#include "common/json.hpp"
#include "protocol/page.hpp"
#include "services/static_site/element_reading.hpp"
#include "services/static_site/style_reading.hpp"
#include "services/static_site/value_rules.hpp"

namespace zl::services::static_site {

// The element object itself (its "kind" member is a field of no kind, so the
// readers skip it like any unknown key), or the items after the kind.
struct ElementRest {
  const Json* object = nullptr;
  std::span<const Json> items;
};

template <class T>
Result<protocol::PageElement> read_kind(const ElementRest& rest, const RecordRules<T>& rules) {
  if (rest.object != nullptr)
    return protocol::PageElement(ZL_TRY(read_members(*rest.object, rules)));
  return protocol::PageElement(ZL_TRY(read_items(rest.items, rules)));
}

using KindReader = Result<protocol::PageElement> (*)(const ElementRest&);

// heading, text, link, button, input, styled, badge.
Result<protocol::PageElement> read_heading(const ElementRest& rest);
Result<protocol::PageElement> read_text_element(const ElementRest& rest);
Result<protocol::PageElement> read_link(const ElementRest& rest);
Result<protocol::PageElement> read_button(const ElementRest& rest);
Result<protocol::PageElement> read_input(const ElementRest& rest);
Result<protocol::PageElement> read_styled(const ElementRest& rest);
Result<protocol::PageElement> read_badge(const ElementRest& rest);

// A style that must be there as a record: null is refused.
template <auto M>
Result<void> style_rule(const Json& value, owner_of<M>& out) {
  out.*M = ZL_TRY(deserialize_style(value));
  return {};
}

// A style that may be left out: null means none.
template <auto M>
Result<void> optional_style_rule(const Json& value, owner_of<M>& out) {
  if (value.is_null()) {
    (out.*M).reset();
    return {};
  }
  out.*M = ZL_TRY(deserialize_style(value));
  return {};
}

template <auto M>
Result<void> action_rule(const Json& value, owner_of<M>& out) {
  out.*M = ZL_TRY(deserialize_action(value));
  return {};
}

template <auto M>
Result<void> optional_action_rule(const Json& value, owner_of<M>& out) {
  if (value.is_null()) {
    (out.*M).reset();
    return {};
  }
  out.*M = ZL_TRY(deserialize_action(value));
  return {};
}

template <auto M>
Result<void> children_rule(const Json& value, owner_of<M>& out) {
  if (!value.is_array()) return std::unexpected(invalid_type(value, "a sequence"));
  out.*M = ZL_TRY(deserialize_children(value.get_ref<const Json::array_t&>()));
  return {};
}

}  // namespace zl::services::static_site
