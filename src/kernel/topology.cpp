#include "kernel/topology.hpp"

#include <algorithm>
#include <string>

#include "kernel/journal.hpp"
#include "kernel/run.hpp"
#include "network/network.hpp"
#include "protocol/validate.hpp"

namespace zl::kernel {
namespace {

// Queued tasks or live host effects would act on the old topology.
Result<void> require_idle(const Kernel& kernel) {
  if (pending_work(kernel) != 0)
    return fail(ErrorCode::invalid, "drain pending work before editing topology");
  return {};
}

// A copy of the network brought in line with `definition`; the live network
// is untouched whatever happens.
Result<network::Network> reconfigured_network(const Kernel& kernel,
                                              const protocol::WorldDefinition& definition) {
  network::Network copy = *kernel.state->network;
  auto applied = network::apply_definition(copy, definition);
  if (!applied) return std::unexpected(network::to_sim_error(applied.error()));
  return copy;
}

}  // namespace

Result<void> add_computer(Kernel& kernel, protocol::ComputerDefinition computer,
                          protocol::NetworkNode node, std::vector<protocol::NetworkLink> links) {
  ZL_TRY(require_idle(kernel));
  if (node_name(computer) != node.id || computer.address != node.address)
    return fail(ErrorCode::invalid, "computer and network identity differ");
  const auto& nodes = kernel.state->network->config.nodes;
  if (std::any_of(nodes.begin(), nodes.end(),
                  [&](const network::Node& n) { return n.id == node.id; }))
    return fail(ErrorCode::invalid, "network node already exists");

  Json data = Json::object();
  data["computer"] = protocol::computer_to_value(computer);
  data["links"] = protocol::links_to_value(links);
  data["node"] = protocol::node_to_value(node);

  protocol::WorldDefinition definition = *kernel.definition;
  definition.computers.push_back(computer);
  definition.network.nodes.push_back(std::move(node));
  for (protocol::NetworkLink& link : links) definition.network.links.push_back(std::move(link));
  ZL_TRY(protocol::validate_definition(definition));
  const protocol::OsProfile& profile =
      *ZL_TRY(protocol::find_profile(definition, computer.profile));
  computer::Computer machine = ZL_TRY(computer::Computer::create(computer, profile));
  network::Network net = ZL_TRY(reconfigured_network(kernel, definition));

  // Nothing below can fail: the three parts change together.
  State& state = kernel.state.mut();
  state.computers.insert_or_assign(computer.id, Cow<computer::Computer>(std::move(machine)));
  state.network.set(std::move(net));
  kernel.definition.set(std::move(definition));
  journal_append(kernel, "topology.computer_added", computer.id, std::nullopt, std::move(data));
  return {};
}

Result<void> remove_computer(Kernel& kernel, std::string_view id) {
  ZL_TRY(require_idle(kernel));
  const protocol::WorldDefinition& current = *kernel.definition;
  auto found = std::find_if(current.computers.begin(), current.computers.end(),
                            [&](const protocol::ComputerDefinition& c) { return c.id == id; });
  if (found == current.computers.end()) return fail(ErrorCode::not_found, "computer");
  const std::string node(node_name(*found));
  const std::string address = found->address;
  if (std::any_of(current.services.begin(), current.services.end(),
                  [&](const protocol::ServiceDefinition& s) { return s.node == node; }))
    return fail(ErrorCode::invalid, "migrate hosted services before removing computer");

  protocol::WorldDefinition definition = current;
  std::erase_if(definition.computers, [&](const auto& c) { return c.id == id; });
  protocol::NetworkDefinition& net_def = definition.network;
  std::erase_if(net_def.nodes, [&](const auto& n) { return n.id == node; });
  std::erase_if(net_def.links, [&](const auto& l) { return l.from == node || l.to == node; });
  std::erase_if(net_def.routes, [&](const auto& r) {
    return r.from == node || r.to == node || (r.via && *r.via == node);
  });
  std::erase_if(net_def.dns, [&](const auto& d) {
    return d.address == address || (d.resolver && *d.resolver == node);
  });
  ZL_TRY(protocol::validate_definition(definition));
  network::Network net = ZL_TRY(reconfigured_network(kernel, definition));

  const std::string machine(id);
  State& state = kernel.state.mut();
  state.computers.erase(machine);
  state.network.set(std::move(net));
  kernel.definition.set(std::move(definition));
  journal_append(kernel, "topology.computer_removed", machine, std::nullopt,
                 Json::object({{"node", node}}));
  return {};
}

}  // namespace zl::kernel
