#include "environment/trajectory.hpp"

namespace zl::environment {

std::vector<kernel::EventRecord> trajectory(const EnvironmentWorld& world) {
  const std::vector<kernel::EventRecord>& journal = *world.kernel.state->events;
  std::vector<kernel::EventRecord> out;
  out.reserve(journal.size());
  out.insert(out.end(), journal.begin(), journal.end());
  return out;
}

}  // namespace zl::environment
