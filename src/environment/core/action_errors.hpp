#pragma once
// How actions fail: the table of fixed refusals an agent may see, the
// translation of every internal action error into its public form, the
// payload argument readers that fail uniformly, the fixed file-system
// refusals and the lookup of a session's machine state.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/error.hpp"
#include "common/json.hpp"
#include "environment/core/fwd.hpp"

namespace zl::computer {
struct VfsError;
}

namespace zl::environment::inline core {

// One fixed refusal: its reason code (unique), the error code it carries
// (its class) and the message the agent reads.
struct ActionDenial {
  std::string_view reason;
  ErrorCode klass;
  std::string_view message;
};

inline constexpr std::array<ActionDenial, 12> k_action_denials{{
    {"action_family_not_granted", ErrorCode::denied,
     "the session was not granted this action family"},
    {"machine_not_granted", ErrorCode::denied, "the session was not granted this machine"},
    {"browser_family_required", ErrorCode::denied,
     "this action also requires the browser.v1 action family"},
    {"application_family_required", ErrorCode::denied,
     "this action also requires the application.v1 action family"},
    {"pixels_not_granted", ErrorCode::denied,
     "this action requires the pixels.v1 observation channel"},
    {"visual_observation_not_granted", ErrorCode::denied,
     "this requires the semantic.v1 or pixels.v1 observation channel"},
    {"unknown_session", ErrorCode::denied, "unknown actor session"},
    {"action_budget_exceeded", ErrorCode::denied,
     "the batch is larger than this session's action budget"},
    {"application_not_installed", ErrorCode::not_found,
     "this machine does not have that application installed"},
    {"unsupported_operation", ErrorCode::invalid,
     "this action family does not support that operation"},
    {"no_desktop_shell", ErrorCode::invalid, "this machine has no desktop shell to drive"},
    {"unknown_shell_target", ErrorCode::invalid, "no control on this shell answers to that target"},
}};

// The row whose reason is exactly `reason`.
const ActionDenial* find_denial(std::string_view reason);

// The error an agent sees for an internal action error: a table reason
// brings its row's code, message and reason; anything else keeps only a
// generic message for its code ("action_failed" for codes outside
// denied/invalid/not_found) and no reason.
SimError action_error(SimError error);

// Fixed replacements of a file-system failure; the failure itself is dropped.
SimError directory_access_denied(
    const computer::VfsError& error);                           // denied, "directory access denied"
SimError directory_not_found(const computer::VfsError& error);  // not_found, "directory"
SimError path_not_found(const computer::VfsError& error);       // not_found, "path"

// The text of the payload's string member `key` (possibly empty); "invalid",
// "missing string argument" when the payload is no object or the member is
// absent or not a string.
Result<std::string> string_argument(const Json& payload, std::string_view key);

// A JSON number that is a signed 64-bit integer: integers in range, and
// finite integral floats in [-2^63, 2^63). Anything else gives nothing.
std::optional<int64_t> integer_argument(const Json& value);
// A JSON number that is an unsigned 64-bit integer: non-negative integers,
// and finite integral floats in [0, 2^64). Anything else gives nothing.
std::optional<uint64_t> unsigned_argument(const Json& value);

// A screen coordinate from the payload member `key`, clamped to
// 0..2147483647; absent, unreadable or non-integral members give 0.
int32_t coordinate_argument(const Json& payload, std::string_view key);
// A point component from the payload member `key`, clamped to
// -32768..32768; absent, unreadable or non-integral members fail with
// "invalid", "<key> required".
Result<int32_t> required_integer_argument(const Json& payload, std::string_view key);

// The session's state on `machine`, for changing; an unknown session or a
// machine outside it fail alike with "denied", "machine unavailable". Takes
// the session table for writing only when the entry exists.
Result<environment::MachineSession*> require_machine(environment::EnvironmentWorld& world,
                                                     std::string_view session,
                                                     std::string_view machine);

}  // namespace zl::environment::inline core
