#include "kernel/journal.hpp"

#include "kernel/kernel.hpp"

namespace zl::kernel {

void journal_append(Kernel& kernel, std::string_view kind, std::optional<std::string> machine,
                    std::optional<std::string> actor, Json data) {
  State& state = kernel.state.mut();
  std::vector<EventRecord>& events = state.events.mut();
  events.push_back(EventRecord{static_cast<uint64_t>(events.size()), state.clock.tick,
                               std::string(kind), std::move(machine), std::move(actor),
                               std::move(data)});
}

Json to_value(const EventRecord& record) {
  Json out = Json::object();
  out["sequence"] = record.sequence;
  out["tick"] = record.tick;
  out["kind"] = record.kind;
  out["machine"] = record.machine ? Json(*record.machine) : Json(nullptr);
  out["actor"] = record.actor ? Json(*record.actor) : Json(nullptr);
  out["data"] = record.data;
  return out;
}

}  // namespace zl::kernel
