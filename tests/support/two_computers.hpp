#pragma once
// The two computers most kernel test worlds start from: one "ubuntu"
// profile, computer "pc" (user alice, 10.0.0.1, on its own node) and
// computer "box" (user ops, 10.0.0.2, on node "srv").

#include <string>
#include <utility>

#include "protocol/definition.hpp"

namespace zl::kernel::testing {

inline protocol::WorldDefinition two_computer_definition(std::string id) {
  protocol::WorldDefinition d;
  d.id = std::move(id);
  d.profiles.push_back(protocol::OsProfile{"ubuntu", "Ubuntu", "ubuntu", "", true, ""});
  protocol::ComputerDefinition pc;
  pc.id = "pc";
  pc.profile = "ubuntu";
  pc.address = "10.0.0.1";
  pc.user = "alice";
  d.computers.push_back(pc);
  protocol::ComputerDefinition box = pc;
  box.id = "box";
  box.node = "srv";
  box.address = "10.0.0.2";
  box.user = "ops";
  d.computers.push_back(box);
  return d;
}

}  // namespace zl::kernel::testing
