#include "environment/core/trajectory.hpp"

#include "common/codec.hpp"

namespace zl::environment::inline core {

std::vector<kernel::EventRecord> trajectory(const EnvironmentWorld& world) {
  const kernel::Journal& journal = *world.kernel.state->events;
  std::vector<kernel::EventRecord> out;
  out.reserve(journal.size());
  out.insert(out.end(), journal.begin(), journal.end());
  return out;
}

void write_trajectory(json::Writer& w, const EnvironmentWorld& world) {
  w.begin_array();
  for (const kernel::EventRecord& record : *world.kernel.state->events) {
    w.begin_object();
    w.key("sequence");
    w.u64(record.sequence);
    w.key("tick");
    w.u64(record.tick);
    w.key("kind");
    w.string(record.kind);
    w.key("machine");
    json::Codec<std::optional<std::string>>::write(w, record.machine);
    w.key("actor");
    json::Codec<std::optional<std::string>>::write(w, record.actor);
    w.key("data");
    w.value(record.data);
    w.end_object();
  }
  w.end_array();
}

}  // namespace zl::environment::inline core
