#pragma once
// A world of plain machines for the environment tests: one profile, and one
// computer per id (user "ada") at 10.0.0.2, 10.0.0.3, ... in the order given,
// built with seed 0 and no services, wrapped for sessions.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "environment/world/sessions.hpp"
#include "kernel/world.hpp"
#include "protocol/definition.hpp"

namespace zl::environment::testing {

struct PlainWorld {
  std::string id = "w";
  std::vector<std::string> machines{"m1"};
  std::string profile = "p";
  std::string family = "ubuntu";  // empty: the profile names none
  // Changes a computer's definition before the world is built.
  std::function<void(protocol::ComputerDefinition&)> edit = nullptr;
  Json metadata = nullptr;  // the world's
};

inline protocol::WorldDefinition plain_definition(const PlainWorld& shape) {
  protocol::WorldDefinition definition;
  definition.id = shape.id;
  protocol::OsProfile profile;
  profile.id = shape.profile;
  profile.family = shape.family;
  definition.profiles.push_back(profile);
  int host = 2;
  for (const std::string& id : shape.machines) {
    protocol::ComputerDefinition c;
    c.id = id;
    c.profile = shape.profile;
    c.address = "10.0.0." + std::to_string(host++);
    c.user = "ada";
    if (shape.edit) shape.edit(c);
    definition.computers.push_back(std::move(c));
  }
  definition.metadata = shape.metadata;
  return definition;
}

inline EnvironmentWorld plain_world(const PlainWorld& shape = {}) {
  auto kernel = kernel::build_world(plain_definition(shape), 0, protocol::ServiceRegistry{});
  if (!kernel) ADD_FAILURE() << kernel.error().display();
  return wrap_kernel(std::move(*kernel));
}

}  // namespace zl::environment::testing
