#pragma once
// The rules every reader of a stored page document shares: how a refused
// value is described, how texts, unsigned integers and flags are taken, and
// how a record is read from an object's members or from its positional form.
//
// Refusals are "serialization" errors without a position: the document is a
// JSON value already in memory, not a text.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/error.hpp"
#include "common/json.hpp"

namespace zl::services::static_site {

SimError read_error(std::string message);
// "null", "boolean `true`", "integer `5`", "floating point `1.5`",
// "string \"x\"", "sequence" or "map".
std::string describe_found(const Json& found);
SimError invalid_type(const Json& found, std::string_view expected);
SimError invalid_length(size_t length, std::string_view expected);
SimError missing_field(std::string_view key);

// A JSON string, the empty one included.
Result<std::string> read_text(const Json& value);
// An integer written without fraction or exponent, from 0 to `max`; a whole
// number written as 2.0 is refused as the wrong type.
Result<uint64_t> read_unsigned(const Json& value, uint64_t max, std::string_view expected);
Result<bool> read_flag(const Json& value);

// One field of a record: its key, whether the record needs it, and how its
// value is taken into the record.
template <class T>
struct FieldRule {
  std::string_view key;
  bool required;
  Result<void> (*read)(const Json& value, T& out);
};

template <class T>
struct RecordRules {
  std::span<const FieldRule<T>> fields;
  // Named when a positional form ends before a required item.
  std::string_view short_expectation;
  // Named when a positional form has items to spare.
  std::string_view long_expectation;
};

// Members in the object's (ascending) key order; unknown keys are skipped
// unexamined; a bad value wins over a missing key, and missing keys are
// named in field order. Fields not met keep the record's defaults.
template <class T>
Result<T> read_members(const Json& object, const RecordRules<T>& rules) {
  T out{};
  uint64_t seen = 0;  // bit i: field i was met
  for (const auto& [key, value] : object.get_ref<const Json::object_t&>()) {
    for (size_t i = 0; i < rules.fields.size(); ++i) {
      if (rules.fields[i].key != key) continue;
      ZL_TRY(rules.fields[i].read(value, out));
      seen |= uint64_t{1} << i;
      break;
    }
  }
  for (size_t i = 0; i < rules.fields.size(); ++i) {
    if (rules.fields[i].required && (seen & (uint64_t{1} << i)) == 0)
      return std::unexpected(missing_field(rules.fields[i].key));
  }
  return out;
}

// Items in field order; an early end before a required field names its
// position, an early end elsewhere leaves the rest at their defaults.
template <class T>
Result<T> read_items(std::span<const Json> items, const RecordRules<T>& rules) {
  T out{};
  for (size_t i = 0; i < rules.fields.size(); ++i) {
    if (i >= items.size()) {
      for (size_t j = i; j < rules.fields.size(); ++j) {
        if (rules.fields[j].required)
          return std::unexpected(invalid_length(j, rules.short_expectation));
      }
      return out;
    }
    ZL_TRY(rules.fields[i].read(items[i], out));
  }
  if (items.size() > rules.fields.size())
    return std::unexpected(invalid_length(items.size(), rules.long_expectation));
  return out;
}

// A record from an object or from its positional form; any other value is
// refused as the wrong type for `expected`.
template <class T>
Result<T> read_record(const Json& value, const RecordRules<T>& rules, std::string_view expected) {
  if (value.is_object()) return read_members(value, rules);
  if (value.is_array()) return read_items<T>(value.get_ref<const Json::array_t&>(), rules);
  return std::unexpected(invalid_type(value, expected));
}

// ---- field rules, by the kind of member they fill -------------------------

template <class>
struct member_of;
template <class C, class M>
struct member_of<M C::*> {
  using owner = C;
  using type = M;
};
template <auto M>
using owner_of = typename member_of<decltype(M)>::owner;

template <class U>
constexpr std::string_view unsigned_name() {
  if constexpr (sizeof(U) == 1) return "u8";
  if constexpr (sizeof(U) == 2) return "u16";
  if constexpr (sizeof(U) == 4) return "u32";
  return "u64";
}

// A required text; null is refused.
template <auto M>
Result<void> text_rule(const Json& value, owner_of<M>& out) {
  out.*M = ZL_TRY(read_text(value));
  return {};
}

// An optional text; null leaves it unset.
template <auto M>
Result<void> optional_text_rule(const Json& value, owner_of<M>& out) {
  if (value.is_null()) {
    (out.*M).reset();
    return {};
  }
  out.*M = ZL_TRY(read_text(value));
  return {};
}

// An unsigned integer of the member's width; null is refused.
template <auto M>
Result<void> unsigned_rule(const Json& value, owner_of<M>& out) {
  using U = typename member_of<decltype(M)>::type;
  out.*M = static_cast<U>(
      ZL_TRY(read_unsigned(value, UINT64_MAX >> (64 - 8 * sizeof(U)), unsigned_name<U>())));
  return {};
}

// An optional unsigned integer; null leaves it unset.
template <auto M>
Result<void> optional_unsigned_rule(const Json& value, owner_of<M>& out) {
  using U = typename member_of<decltype(M)>::type::value_type;
  if (value.is_null()) {
    (out.*M).reset();
    return {};
  }
  out.*M = static_cast<U>(
      ZL_TRY(read_unsigned(value, UINT64_MAX >> (64 - 8 * sizeof(U)), unsigned_name<U>())));
  return {};
}

// An optional flag; null leaves it unset.
template <auto M>
Result<void> optional_flag_rule(const Json& value, owner_of<M>& out) {
  if (value.is_null()) {
    (out.*M).reset();
    return {};
  }
  out.*M = ZL_TRY(read_flag(value));
  return {};
}

}  // namespace zl::services::static_site
