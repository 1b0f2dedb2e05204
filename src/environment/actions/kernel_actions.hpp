#pragma once
// The actions that work on a machine without its desktop: one HTTP request
// sent from the machine, reads and writes of its file system, and one
// command line run in its shell. The kernel and the machine do the work;
// these read the payload, pick the kernel operation and shape the answer.

#include <string_view>

#include "common/error.hpp"
#include "common/json.hpp"
#include "environment/core/context.hpp"
#include "environment/core/fwd.hpp"
#include "environment/core/session.hpp"

namespace zl::environment::actions {

// "http.v1" "request": the payload is the request record (object, or array
// of method, url, headers, body); answers the response record.
Result<Json> http_request(EnvironmentWorld& world, std::string_view actor,
                          const ActionEnvelope& envelope);

// "filesystem.v1": "write" {path, content} → null; "read" {path} →
// {content, bytes}; "list" {path} → entry names; "stat" {path} → metadata.
Result<Json> filesystem_write(EnvironmentWorld& world, std::string_view actor,
                              const ActionEnvelope& envelope);
Result<Json> filesystem_read(EnvironmentWorld& world, const ActionEnvelope& envelope);
Result<Json> filesystem_list(EnvironmentWorld& world, const ActionEnvelope& envelope);
Result<Json> filesystem_stat(EnvironmentWorld& world, const ActionEnvelope& envelope);

// "terminal.v1" "execute" {command}: runs the line, opens what it asked to
// open, keeps the result as the machine session's last terminal value and
// answers it.
Result<Json> terminal_execute(const ActionContext& ctx, const ActionEnvelope& envelope);

}  // namespace zl::environment::actions
