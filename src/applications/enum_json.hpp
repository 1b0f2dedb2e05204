#pragma once
// Reading an enumeration written as one of its names.

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "common/json_reader.hpp"

namespace zl::applications {

// The value whose name (names[i] for value i) the reader holds; an unknown
// name fails with the names in `list`.
template <class E, size_t N>
bool read_enum(json::Reader& r, E& out, const std::string_view (&names)[N],
               std::initializer_list<std::string_view> list) {
  std::string text;
  if (!r.read_string(text)) return false;
  for (size_t i = 0; i < N; ++i) {
    if (names[i] == text) {
      out = static_cast<E>(i);
      return true;
    }
  }
  return r.fail(json::unknown_variant_message(text, list));
}

}  // namespace zl::applications
