#pragma once
// What an actor session observes: the tick and one value per granted
// observation channel.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "common/error.hpp"
#include "common/json.hpp"
#include "environment/environment.hpp"

namespace zl::environment {

struct Observation {
  uint64_t tick = 0;
  std::map<std::string, Json> channels;  // by channel name, ascending
  bool operator==(const Observation&) const = default;
};

// Changes nothing itself; only an observation module could.
Result<Observation> observe(const EnvironmentWorld& world, std::string_view session);

// The page that stands for what a machine session shows: the active
// application's page, else the built-in page of the session.
Result<Json> active_app_page(const EnvironmentWorld& world, std::string_view actor,
                             std::string_view machine, const MachineSession& session);

// {"tick": n, "channels": {...}}.
void write_observation(json::Writer& w, const Observation& observation);
std::string observation_text(const Observation& observation);

}  // namespace zl::environment

namespace zl::desktop_extensions {


}  // namespace zl::desktop_extensions
