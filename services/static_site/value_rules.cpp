#include "services/static_site/value_rules.hpp"

#include "common/json_reader.hpp"
#include "protocol/serialization.hpp"

namespace zl::services::static_site {

SimError read_error(std::string message) { return protocol::serialization_error(message); }

std::string describe_found(const Json& found) {
  switch (found.type()) {
    case Json::value_t::boolean:
      return found.get<bool>() ? "boolean `true`" : "boolean `false`";
    case Json::value_t::number_unsigned:
      return "integer `" + std::to_string(found.get<uint64_t>()) + "`";
    case Json::value_t::number_integer:
      return "integer `" + std::to_string(found.get<int64_t>()) + "`";
    case Json::value_t::number_float:
      return "floating point `" + json::describe_float(found.get<double>()) + "`";
    case Json::value_t::string:
      return json::describe_string(found.get_ref<const std::string&>());
    case Json::value_t::array:
      return "sequence";
    case Json::value_t::object:
      return "map";
    default:
      return "null";
  }
}

SimError invalid_type(const Json& found, std::string_view expected) {
  return read_error("invalid type: " + describe_found(found) + ", expected " +
                    std::string(expected));
}

SimError invalid_length(size_t length, std::string_view expected) {
  return read_error("invalid length " + std::to_string(length) + ", expected " +
                    std::string(expected));
}

SimError missing_field(std::string_view key) {
  return read_error("missing field `" + std::string(key) + "`");
}

Result<std::string> read_text(const Json& value) {
  if (!value.is_string()) return std::unexpected(invalid_type(value, "a string"));
  return value.get<std::string>();
}

Result<uint64_t> read_unsigned(const Json& value, uint64_t max, std::string_view expected) {
  // Values built in memory may hold a non-negative integer in the signed form.
  if (value.is_number_integer() && !value.is_number_unsigned() && value.get<int64_t>() < 0) {
    return std::unexpected(read_error("invalid value: " + describe_found(value) + ", expected " +
                                      std::string(expected)));
  }
  if (!value.is_number_integer()) return std::unexpected(invalid_type(value, expected));
  const uint64_t n = value.is_number_unsigned() ? value.get<uint64_t>()
                                                : static_cast<uint64_t>(value.get<int64_t>());
  if (n > max) {
    return std::unexpected(read_error("invalid value: " + describe_found(value) + ", expected " +
                                      std::string(expected)));
  }
  return n;
}

Result<bool> read_flag(const Json& value) {
  if (!value.is_boolean()) return std::unexpected(invalid_type(value, "a boolean"));
  return value.get<bool>();
}

}  // namespace zl::services::static_site
