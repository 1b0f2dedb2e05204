#include "environment/core/action_errors.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "computer/fs_errors.hpp"
#include "environment/core/world.hpp"

namespace zl::environment::inline core {

namespace {

constexpr double k_two_63 = 9223372036854775808.0;
constexpr double k_two_64 = 18446744073709551616.0;

// The member `key` of an object payload; a payload of any other kind has no
// members.
const Json* member(const Json& payload, std::string_view key) {
  if (!payload.is_object()) return nullptr;
  const auto it = payload.find(key);
  return it == payload.end() ? nullptr : &*it;
}

std::optional<int64_t> integer_member(const Json& payload, std::string_view key) {
  const Json* value = member(payload, key);
  return value == nullptr ? std::nullopt : integer_argument(*value);
}

}  // namespace

const ActionDenial* find_denial(std::string_view reason) {
  const auto it = std::ranges::find(k_action_denials, reason, &ActionDenial::reason);
  return it == k_action_denials.end() ? nullptr : &*it;
}

SimError action_error(SimError error) {
  if (error.reason) {
    if (const ActionDenial* row = find_denial(*error.reason))
      return SimError::with_reason(row->klass, std::string(row->message), std::string(row->reason));
  }
  if (error.code == ErrorCode::denied)
    return SimError::make(ErrorCode::denied, "action is not permitted");
  if (error.code == ErrorCode::invalid) return SimError::make(ErrorCode::invalid, "invalid action");
  if (error.code == ErrorCode::not_found)
    return SimError::make(ErrorCode::not_found, "requested resource not found");
  return SimError::make(ErrorCode::action_failed, "action failed");
}

SimError directory_access_denied(const computer::VfsError&) {
  return SimError::make(ErrorCode::denied, "directory access denied");
}

SimError directory_not_found(const computer::VfsError&) {
  return SimError::make(ErrorCode::not_found, "directory");
}

SimError path_not_found(const computer::VfsError&) {
  return SimError::make(ErrorCode::not_found, "path");
}

Result<std::string> string_argument(const Json& payload, std::string_view key) {
  const Json* value = member(payload, key);
  if (value == nullptr || !value->is_string())
    return fail(ErrorCode::invalid, "missing string argument");
  return value->get<std::string>();
}

std::optional<int64_t> integer_argument(const Json& value) {
  switch (value.type()) {
    case Json::value_t::number_integer:
      return value.get<int64_t>();
    case Json::value_t::number_unsigned: {
      const uint64_t u = value.get<uint64_t>();
      if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
      return static_cast<int64_t>(u);
    }
    case Json::value_t::number_float: {
      const double f = value.get<double>();
      if (!std::isfinite(f) || std::trunc(f) != f || f < -k_two_63 || f >= k_two_63)
        return std::nullopt;
      return static_cast<int64_t>(f);
    }
    default:
      return std::nullopt;
  }
}

std::optional<uint64_t> unsigned_argument(const Json& value) {
  switch (value.type()) {
    case Json::value_t::number_unsigned:
      return value.get<uint64_t>();
    case Json::value_t::number_integer: {
      const int64_t i = value.get<int64_t>();
      if (i < 0) return std::nullopt;
      return static_cast<uint64_t>(i);
    }
    case Json::value_t::number_float: {
      const double f = value.get<double>();
      if (!std::isfinite(f) || std::trunc(f) != f || f < 0 || f >= k_two_64) return std::nullopt;
      return static_cast<uint64_t>(f);
    }
    default:
      return std::nullopt;
  }
}

int32_t coordinate_argument(const Json& payload, std::string_view key) {
  const std::optional<int64_t> value = integer_member(payload, key);
  if (!value) return 0;
  return static_cast<int32_t>(std::clamp<int64_t>(*value, 0, std::numeric_limits<int32_t>::max()));
}

Result<int32_t> required_integer_argument(const Json& payload, std::string_view key) {
  const std::optional<int64_t> value = integer_member(payload, key);
  if (!value) return fail(ErrorCode::invalid, std::string(key) + " required");
  return static_cast<int32_t>(std::clamp<int64_t>(*value, -32768, 32768));
}

Result<environment::MachineSession*> require_machine(environment::EnvironmentWorld& world,
                                                     std::string_view session,
                                                     std::string_view machine) {
  // Look first, so that a refusal leaves a table shared with snapshots shared.
  const auto found = world.sessions->find(std::string(session));
  if (found == world.sessions->end() || !found->second.machines.contains(std::string(machine)))
    return fail(ErrorCode::denied, "machine unavailable");
  environment::ActorSession& owned = world.sessions.mut().at(std::string(session));
  return &owned.machines.at(std::string(machine));
}

}  // namespace zl::environment::inline core
