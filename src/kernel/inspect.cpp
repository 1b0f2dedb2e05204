#include "kernel/inspect.hpp"

#include "kernel/checkpoint.hpp"
#include "kernel/machine_value.hpp"
#include "kernel/value.hpp"
#include "network/value.hpp"

namespace zl::kernel {

Json inspect(const Kernel& kernel) {
  const State& s = *kernel.state;
  Json events = Json::array();
  events.get_ref<Json::array_t&>().reserve(s.events->size());
  for (const EventRecord& record : *s.events) events.push_back(to_value(record));

  Json state = Json::object();
  state["clock"] = to_value(s.clock);
  state["determinism"] = to_value(s.determinism);
  state["computers"] = computers_to_value(s.computers);
  state["network"] = network::to_value(*s.network);
  state["services"] = services_to_value(s.services);
  state["scheduler"] = to_value(s.scheduler);
  state["responses"] = responses_to_value(s.responses);
  state["events"] = std::move(events);

  Json out = Json::object();
  out["engine"] = std::string(k_engine);
  out["definition"] = to_value(*kernel.definition);
  out["state"] = std::move(state);
  return out;
}

}  // namespace zl::kernel
