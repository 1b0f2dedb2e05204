#include "environment/world/observation.hpp"

#include "common/json_writer.hpp"
#include "environment/core/action_errors.hpp"
#include "environment/desktop/machine_page.hpp"
#include "kernel/kernel.hpp"

namespace zl::environment::inline world {

namespace {

Json browser_channel(const MachineSession& session) {
  Json value = Json::object();
  value["page"] = nullptr;
  value["url"] = nullptr;
  value["fields"] = Json::object();
  const browser::BrowserState& browser = session.browser;
  if (browser.active >= browser.tabs.size()) return value;
  const browser::Tab& tab = browser.tabs[browser.active];
  if (const browser::HistoryEntry* entry = tab.current()) {
    value["page"] = entry->page;
    value["url"] = entry->url;
  }
  for (const auto& [name, text] : tab.fields) value["fields"][name] = text;
  return value;
}

}  // namespace

Result<Observation> observe(const EnvironmentWorld& world, std::string_view session) {
  const ActorSession* s = ZL_TRY(find_session(world, session));
  Observation observation;
  for (const std::string& name : s->config.observations) {
    const auto module = world.observation_modules.find(name);
    if (module != world.observation_modules.end()) {
      if (!module->second.observe)
        return std::unexpected(action_error(
            SimError::make(ErrorCode::unsupported, "observation module has no observation")));
      auto value = module->second.observe(world, *s);
      if (!value) return std::unexpected(action_error(std::move(value.error())));
      observation.channels.insert_or_assign(name, std::move(*value));
      continue;
    }
    Json per_machine = Json::object();
    for (const auto& [machine, state] : s->machines) {
      if (name == "browser.v1") {
        per_machine[machine] = browser_channel(state);
      } else if (name == "terminal.v1") {
        per_machine[machine] = state.terminal;
      } else if (name == "semantic.v1") {
        per_machine[machine] =
            ZL_TRY(desktop::active_app_page(world, s->config.actor, machine, state));
      } else if (name == "filesystem.v1") {
        const computer::Computer* computer = ZL_TRY(kernel::find_computer(world.kernel, machine));
        per_machine[machine] = Json{{"cwd", computer->cwd}};
      }
    }
    observation.channels.insert_or_assign(name, std::move(per_machine));
  }
  observation.tick = world.kernel.state->clock.tick;
  return observation;
}

void write_observation(json::Writer& w, const Observation& observation) {
  w.begin_object();
  w.key("tick");
  w.u64(observation.tick);
  w.key("channels");
  w.begin_object();
  for (const auto& [name, value] : observation.channels) {
    w.key(name);
    w.value(value);
  }
  w.end_object();
  w.end_object();
}

std::string observation_text(const Observation& observation) {
  json::Writer w;
  write_observation(w, observation);
  return w.take();
}

}  // namespace zl::environment::inline world
