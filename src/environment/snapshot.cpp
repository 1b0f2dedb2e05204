#include "environment/snapshot.hpp"

#include <algorithm>

#include "common/codec.hpp"
#include "kernel/checkpoint_json.hpp"
#include "kernel/world.hpp"

namespace zl::environment {

namespace {

constexpr uint32_t k_snapshot_version = 1;

// The portable text's top level as it is read; the shared parts are wrapped
// into their handles afterwards.
struct PortableSnapshot {
  uint32_t version = 0;
  kernel::Snapshot kernel;
  std::map<std::string, ActorSession> sessions;
  uint64_t next_session = 0;
  Journal journal;
  std::map<std::string, uint32_t> app_modules;
  std::map<std::string, uint32_t> interface_modules;
  bool verify_steps = false;
};
ZL_JSON_RECORD(PortableSnapshot, "Snapshot", field<&PortableSnapshot::version>("version", required),
               field<&PortableSnapshot::kernel>("kernel", required),
               field<&PortableSnapshot::sessions>("sessions", required),
               field<&PortableSnapshot::next_session>("next_session", required),
               field<&PortableSnapshot::journal>("journal", required),
               field<&PortableSnapshot::app_modules>("app_modules", required),
               field<&PortableSnapshot::interface_modules>("interface_modules", required),
               field<&PortableSnapshot::verify_steps>("verify_steps", required))

// The same text the portable record writes, from the shared parts in place.
std::string write_snapshot(const Snapshot& s) {
  json::Writer w;
  w.begin_object();
  w.key("version");
  w.u64(s.version);
  w.key("kernel");
  json::Codec<kernel::Snapshot>::write(w, s.kernel);
  w.key("sessions");
  json::Codec<std::map<std::string, ActorSession>>::write(w, *s.sessions);
  w.key("next_session");
  w.u64(s.next_session);
  w.key("journal");
  json::Codec<Journal>::write(w, *s.journal);
  w.key("app_modules");
  json::Codec<std::map<std::string, uint32_t>>::write(w, s.app_modules);
  w.key("interface_modules");
  json::Codec<std::map<std::string, uint32_t>>::write(w, s.interface_modules);
  w.key("verify_steps");
  w.boolean(s.verify_steps);
  w.end_object();
  return w.take();
}

bool has_computer(const protocol::WorldDefinition& definition, const std::string& id) {
  return std::ranges::any_of(definition.computers, [&](const auto& c) { return c.id == id; });
}

// The sessions must fit each other and the checkpoint's computers.
Result<void> check_sessions(const Snapshot& s) {
  const protocol::WorldDefinition& definition = *s.kernel.definition;
  for (const auto& [id, session] : *s.sessions) {
    if (session.machines.empty() || !session.machines.contains(session.focused_machine) ||
        session.config.machines.size() != session.machines.size())
      return fail("invalid", "invalid actor snapshot");
    for (const auto& [machine, state] : session.machines) {
      const auto& granted = session.config.machines;
      if (std::find(granted.begin(), granted.end(), machine) == granted.end() ||
          !has_computer(definition, machine))
        return fail("invalid", "invalid machine grant");
    }
  }
  return {};
}

}  // namespace

Snapshot snapshot(const EnvironmentWorld& world) {
  Snapshot s;
  s.version = k_snapshot_version;
  s.kernel = kernel::checkpoint(world.kernel);
  s.sessions = world.sessions;
  s.next_session = world.next_session;
  s.journal = world.journal;
  s.app_modules = registry::module_versions(world.registry);
  s.interface_modules = interface_module_versions(world);
  s.verify_steps = world.verify_steps;
  return s;
}

Result<void> restore(EnvironmentWorld& world, const Snapshot& s) {
  if (s.version != k_snapshot_version) return fail("invalid", "unsupported environment snapshot");
  if (s.interface_modules != interface_module_versions(world))
    return fail("invalid", "interface module versions differ");
  if (s.app_modules != registry::module_versions(world.registry))
    return fail("invalid", "application module versions differ");
  ZL_TRY(check_sessions(s));
  // The kernel checks its checkpoint before it changes anything; what
  // follows cannot fail, so the world takes all of the snapshot or none.
  ZL_TRY(kernel::restore(world.kernel, s.kernel));
  world.sessions = s.sessions;
  world.next_session = s.next_session;
  world.journal = s.journal;
  world.verify_steps = s.verify_steps;
  return {};
}

Result<EnvironmentWorld> fork(const EnvironmentWorld& world, const Snapshot& s) {
  EnvironmentWorld out = wrap_kernel(ZL_TRY(kernel::from_checkpoint(world.kernel, s.kernel)));
  out.action_modules = world.action_modules;
  out.observation_modules = world.observation_modules;
  out.registry = world.registry;
  out.graphics = world.graphics;
  ZL_TRY(restore(out, s));
  return out;
}

Result<std::string> export_snapshot(const EnvironmentWorld& world) {
  if (!world.kernel.external_pending.empty())
    return fail("external_effect_pending",
                "complete live host effects before portable snapshot or fork");
  return write_snapshot(snapshot(world));
}

Result<void> import_snapshot(EnvironmentWorld& world, std::string_view text) {
  auto read = json::read_text<PortableSnapshot>(text);
  if (!read) return fail("serialization", read.error().display());
  ZL_TRY(verify_journal(read->journal));
  Snapshot s;
  s.version = read->version;
  s.kernel = std::move(read->kernel);
  s.sessions = Cow<std::map<std::string, ActorSession>>(std::move(read->sessions));
  s.next_session = read->next_session;
  s.journal = Cow<Journal>(std::move(read->journal));
  s.app_modules = std::move(read->app_modules);
  s.interface_modules = std::move(read->interface_modules);
  s.verify_steps = read->verify_steps;
  return restore(world, s);
}

}  // namespace zl::environment
