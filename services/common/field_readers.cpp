#include "services/common/field_readers.hpp"

#include <limits>

#include "common/codec.hpp"
#include "common/json.hpp"
#include "protocol/protocol_errors.hpp"
#include "protocol/serialization.hpp"
#include "protocol/unicode_text.hpp"

namespace zl::services::common {

using namespace zl::protocol;

namespace {

const Json* member(const Json& value, std::string_view key) {
  if (!value.is_object()) return nullptr;
  const auto found = value.find(key);
  return found == value.end() ? nullptr : &*found;
}

std::string joined(const std::vector<std::string_view>& items) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ", ";
    out += items[i];
  }
  return out;
}

}  // namespace

std::string string_field(const Json& value, std::string_view key) {
  const Json* m = member(value, key);
  return m != nullptr && m->is_string() ? m->get<std::string>() : std::string();
}

Result<uint64_t> u64_field(const Json& value, std::string_view key) {
  const auto refused = [&] {
    return fail(ErrorCode::invalid, "missing or invalid " + std::string(key));
  };
  const Json* m = member(value, key);
  if (m == nullptr) return refused();
  if (m->is_number_unsigned()) return m->get<uint64_t>();
  if (m->is_number_integer()) {
    const int64_t n = m->get<int64_t>();
    if (n < 0) return refused();
    return static_cast<uint64_t>(n);
  }
  if (!m->is_string()) return refused();
  std::string_view text = m->get_ref<const std::string&>();
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return refused();
  uint64_t out = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return refused();
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    if (out > (std::numeric_limits<uint64_t>::max() - digit) / 10) return refused();
    out = out * 10 + digit;
  }
  return out;
}

std::vector<std::string> comma_list_field(const Json& value, std::string_view key) {
  std::vector<std::string> out;
  const Json* m = member(value, key);
  if (m == nullptr) return out;
  if (m->is_string()) {
    const std::string_view text = m->get_ref<const std::string&>();
    size_t start = 0;
    for (;;) {
      const size_t comma = text.find(',', start);
      const std::string_view piece = trim_unicode_space(
          text.substr(start, comma == std::string_view::npos ? comma : comma - start));
      if (!piece.empty()) out.emplace_back(piece);
      if (comma == std::string_view::npos) break;
      start = comma + 1;
    }
  } else if (m->is_array()) {
    for (const Json& item : *m) {
      if (item.is_string()) out.push_back(item.get<std::string>());
    }
  }
  return out;
}

Result<std::string> choice_field(const Json& value, std::string_view key,
                                 const std::vector<std::string_view>& allowed) {
  const Json* m = member(value, key);
  if (m != nullptr && m->is_string() && !m->get_ref<const std::string&>().empty()) {
    const std::string& chosen = m->get_ref<const std::string&>();
    for (const std::string_view a : allowed) {
      if (a == chosen) return chosen;
    }
    return fail(ErrorCode::invalid, "unknown " + std::string(key) + " " + chosen +
                                        "; expected one of " + joined(allowed));
  }
  // An empty list has no default to offer; it answers the empty text.
  return allowed.empty() ? std::string() : std::string(allowed.front());
}

Result<void> check_skin(std::string_view name, const std::vector<std::string_view>& allowed) {
  for (const std::string_view a : allowed) {
    if (a == name) return {};
  }
  return fail(ErrorCode::invalid,
              "unknown skin " + std::string(name) + "; expected one of " + joined(allowed));
}

Result<Json> require_state_object(const Json& state,
                                  const std::vector<std::string_view>& object_keys,
                                  const std::vector<std::string_view>& array_keys) {
  if (state.is_null()) return Json::object();
  if (!state.is_object()) return fail(ErrorCode::invalid, "service state must be an object");
  for (const std::string_view key : object_keys) {
    const Json* m = member(state, key);
    if (m != nullptr && !m->is_object())
      return fail(ErrorCode::invalid, std::string(key) + " must be an object");
  }
  for (const std::string_view key : array_keys) {
    const Json* m = member(state, key);
    if (m != nullptr && !m->is_array())
      return fail(ErrorCode::invalid, std::string(key) + " must be an array");
  }
  return state;
}

Result<PageTheme> read_theme(const Json& state) {
  const Json* m = member(state, "theme");
  if (m == nullptr) return PageTheme{};
  auto theme = json::read_json<PageTheme>(*m);
  if (!theme) return std::unexpected(serialization_error(theme.error()));
  return std::move(*theme);
}

}  // namespace zl::services::common
