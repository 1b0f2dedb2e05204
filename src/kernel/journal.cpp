#include "kernel/journal.hpp"

#include "common/codec.hpp"
#include "kernel/kernel.hpp"

namespace zl::kernel {

void journal_append(Kernel& kernel, std::string_view kind, std::optional<std::string> machine,
                    std::optional<std::string> actor, Json data) {
  State& state = kernel.state.mut();
  Journal& events = state.events.mut();
  events.push_back(EventRecord{static_cast<uint64_t>(events.size()), state.clock.tick,
                               std::string(kind), std::move(machine), std::move(actor),
                               std::move(data)});
}

Json to_value(const EventRecord& record) { return json::to_json(record); }

Json data_value(const EventRecord& record) { return *json::parse(json::to_text(record.data)); }

}  // namespace zl::kernel
