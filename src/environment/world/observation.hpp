#pragma once
// What an actor session observes: the tick and one value per granted
// observation channel.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "common/error.hpp"
#include "common/json.hpp"
#include "environment/core/world.hpp"

namespace zl::environment::inline world {

struct Observation {
  uint64_t tick = 0;
  std::map<std::string, Json> channels;  // by channel name, ascending
  bool operator==(const Observation&) const = default;
};

// Changes nothing itself; only an observation module could.
Result<Observation> observe(const EnvironmentWorld& world, std::string_view session);

// {"tick": n, "channels": {...}}.
void write_observation(json::Writer& w, const Observation& observation);
std::string observation_text(const Observation& observation);

}  // namespace zl::environment::inline world
