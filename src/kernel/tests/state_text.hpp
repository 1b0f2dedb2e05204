#pragma once
// The kernel digest's text the long way: the whole 11-element array built
// as one JSON value from the records' value forms, then written out.

#include <string>

#include "common/json.hpp"
#include "common/json_writer.hpp"
#include "kernel/kernel.hpp"
#include "kernel/machine_value.hpp"
#include "kernel/value.hpp"
#include "network/value.hpp"

namespace zl::kernel::testing {

inline std::string state_text_by_value(const Kernel& k) {
  const State& s = *k.state;
  Json network = network::to_value(*s.network);
  network.erase("traces");
  network.erase("dns_ready_at");
  Json modules = Json::object();
  for (const auto& [kind, version] : k.modules) modules[kind] = version;
  return json::to_text(
      Json::array({"zephyrlattice/0.1.2", to_value(*k.definition), modules, to_value(s.clock),
                   to_value(s.determinism), computers_to_value(s.computers), network,
                   services_to_value(s.services), to_value(s.scheduler),
                   responses_to_value(s.responses), s.events->size()}));
}

}  // namespace zl::kernel::testing
