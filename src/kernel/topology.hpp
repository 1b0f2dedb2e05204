#pragma once
// Adding and removing computers while a world runs. The definition is the
// source of truth: an edit builds the changed definition, validates it whole,
// brings a copy of the network in line, and only then replaces definition,
// network and computer table together; a refused edit changes nothing.

#include <string_view>
#include <vector>

#include "common/error.hpp"
#include "kernel/kernel.hpp"

namespace zl::kernel {

// Appends the computer, its network node and the links; journals
// "topology.computer_added" without an actor.
Result<void> add_computer(Kernel& kernel, protocol::ComputerDefinition computer,
                          protocol::NetworkNode node, std::vector<protocol::NetworkLink> links);

// Drops the computer with its node, links, routes and DNS records; journals
// "topology.computer_removed" without an actor.
Result<void> remove_computer(Kernel& kernel, std::string_view id);

}  // namespace zl::kernel
