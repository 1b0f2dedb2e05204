#pragma once
// A world for the action tests: the kernel's two-computer service world
// ("pc", user alice; "box", user ops; services web.test and api.test that
// echo the request body) wrapped for sessions, with helpers to open a
// session and run one action.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/json_writer.hpp"
#include "environment/actions/interpreter.hpp"
#include "environment/core/world.hpp"
#include "environment/world/sessions.hpp"
#include "tests/support/machine_world.hpp"  // also prints SimError in failures
#include "tests/support/service_world.hpp"

namespace zl::environment::testing {

inline EnvironmentWorld action_world() { return wrap_kernel(kernel::testing::service_world()); }

inline std::string open(EnvironmentWorld& world, std::vector<std::string> actions,
                        std::vector<std::string> machines = {"pc"}) {
  EnvironmentConfig config;
  config.actor = "agent";
  config.machines = std::move(machines);
  config.actions = std::move(actions);
  auto id = open_session(world, config);
  if (!id) ADD_FAILURE() << id.error().display();
  return id.value_or("");
}

inline Result<Json> act(EnvironmentWorld& world, const std::string& session, std::string family,
                        std::string op, std::string machine, Json payload) {
  return actions::run_action(
      {world, session, "agent"},
      ActionEnvelope{std::move(family), std::move(op), std::move(machine), std::move(payload)});
}

inline SimError error_of(const Result<Json>& r) {
  if (r) {
    ADD_FAILURE() << "expected a failure, got " << json::to_text(*r);
    return {};
  }
  return r.error();
}

inline computer::Computer& machine(EnvironmentWorld& world, std::string_view id) {
  return *kernel::find_computer_mut(world.kernel, id).value();
}

}  // namespace zl::environment::testing
