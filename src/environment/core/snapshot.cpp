#include "environment/core/snapshot.hpp"

#include <algorithm>
#include <iterator>
#include <set>
#include <variant>

#include "browser/browser_state.hpp"
#include "common/codec.hpp"
#include "kernel/checkpoint_json.hpp"
#include "kernel/world.hpp"
#include "protocol/serialization.hpp"

namespace zl::environment::inline core {

namespace {

constexpr uint32_t k_snapshot_version = 1;

// Every value a world holds was read under the reader's nesting limit, in a
// text of its own; the snapshot's records then wrap it deeper (an action
// payload sits five levels deeper in the journal than in the step that
// carried it, definition metadata three deeper). The snapshot is read with
// room for that wrapping, so whatever a world holds exports and imports back.
constexpr int k_snapshot_max_depth = json::Reader::k_max_depth + 32;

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

bool granted(const ActorSession& session, const std::string& machine) {
  const auto& machines = session.config.machines;
  return std::find(machines.begin(), machines.end(), machine) != machines.end();
}

// At least one tab, the active one among them, and every tab with a history
// positioned inside it; a tab that never loaded a page may hold any position.
bool tabs_valid(const browser::BrowserState& browser) {
  if (browser.tabs.empty() || browser.active >= browser.tabs.size()) return false;
  return std::ranges::all_of(browser.tabs, [](const browser::Tab& tab) {
    return tab.history.empty() || tab.position < tab.history.size();
  });
}

// Window rectangles stay inside a square of 32768 pixels around the origin
// and are at least one pixel wide and high.
bool rect_valid(const applications::Rect& r) {
  constexpr int64_t k_bound = 32768;
  const int64_t x = r.x, y = r.y;
  return x >= -k_bound && x <= k_bound && y >= -k_bound && y <= k_bound && r.width >= 1 &&
         r.width <= k_bound && r.height >= 1 && r.height <= k_bound;
}

// The pointer operations a capture may be in the middle of.
constexpr std::string_view k_capture_operations[] = {"drag",      "resize:n",  "resize:e",
                                                     "resize:s",  "resize:w",  "resize:ne",
                                                     "resize:se", "resize:sw", "resize:nw"};

Result<void> check_desktop(const applications::DesktopState& desktop) {
  // An empty stacking passes even with windows: the window manager rebuilds it.
  std::set<uint64_t> stacked;
  for (const uint64_t id : desktop.stacking)
    if (!desktop.windows.contains(id) || !stacked.insert(id).second)
      return fail(ErrorCode::invalid, "invalid window stacking");
  if (desktop.focused) {
    const auto focused = desktop.windows.find(*desktop.focused);
    if (focused == desktop.windows.end() || focused->second.minimized)
      return fail(ErrorCode::invalid, "invalid window focus");
  }
  for (const auto& [id, window] : desktop.windows)
    if ((window.frame && !rect_valid(*window.frame)) ||
        (window.restored_frame && !rect_valid(*window.restored_frame)))
      return fail(ErrorCode::invalid, "invalid window geometry");
  if (const auto& capture = desktop.pointer_capture) {
    // Application drags capture the pointer as "app:<surface>"; a snapshot
    // taken in the middle of one must restore as well.
    const bool known = capture->operation.starts_with("app:") ||
                       std::ranges::find(k_capture_operations, capture->operation) !=
                           std::end(k_capture_operations);
    if (!desktop.windows.contains(capture->window) || !known)
      return fail(ErrorCode::invalid, "invalid pointer capture");
  }
  return {};
}

Result<void> check_machine(const EnvironmentWorld& world,
                           const protocol::WorldDefinition& definition, const ActorSession& session,
                           const std::string& machine, const MachineSession& state) {
  if (!granted(session, machine) || !has_computer(definition, machine))
    return fail(ErrorCode::invalid, "invalid machine grant");
  if (!tabs_valid(state.browser)) return fail(ErrorCode::invalid, "invalid browser checkpoint");
  ZL_TRY(browser::validate_checkpoint(state.browser));
  for (const auto& [id, parked] : state.browser_windows) {
    const auto window = state.desktop.windows.find(id);
    if (window == state.desktop.windows.end() ||
        !std::holds_alternative<applications::Browser>(window->second.state) || !tabs_valid(parked))
      return fail(ErrorCode::invalid, "invalid background browser checkpoint");
    ZL_TRY(browser::validate_checkpoint(parked));
  }
  ZL_TRY(check_desktop(state.desktop));
  for (const auto& [name, instance] : state.registered.instances) {
    const auto module = ZL_TRY(registry::application(world.registry, instance.kind));
    if (module->version() != instance.version)
      return fail(ErrorCode::invalid, "application version mismatch");
  }
  return {};
}

// Every session must fit itself, the checkpoint's computers and this world's
// applications; the first misfit in id order is reported.
Result<void> check_sessions(const EnvironmentWorld& world, const Snapshot& s) {
  const protocol::WorldDefinition& definition = *s.kernel.definition;
  for (const auto& [id, session] : *s.sessions) {
    // Opening a session accepts a machine listed twice and keeps one machine
    // session for it, so grants are compared as a set: refusing the repeat
    // here would make such a world impossible to restore, fork or import.
    const std::set<std::string> grants(session.config.machines.begin(),
                                       session.config.machines.end());
    if (session.machines.empty() || !session.machines.contains(session.focused_machine) ||
        grants.size() != session.machines.size())
      return fail(ErrorCode::invalid, "invalid actor snapshot");
    for (const auto& [machine, state] : session.machines)
      ZL_TRY(check_machine(world, definition, session, machine, state));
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
  if (s.version != k_snapshot_version)
    return fail(ErrorCode::invalid, "unsupported environment snapshot");
  if (s.interface_modules != interface_module_versions(world))
    return fail(ErrorCode::invalid, "interface module versions differ");
  if (s.app_modules != registry::module_versions(world.registry))
    return fail(ErrorCode::invalid, "application module versions differ");
  ZL_TRY(check_sessions(world, s));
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
  EnvironmentWorld out;
  out.kernel = ZL_TRY(kernel::from_checkpoint(world.kernel, s.kernel));
  out.action_runner = world.action_runner;
  out.action_modules = world.action_modules;
  out.observation_modules = world.observation_modules;
  out.registry = world.registry;
  out.graphics = world.graphics;
  ZL_TRY(restore(out, s));
  return out;
}

Result<std::string> export_snapshot(const EnvironmentWorld& world) {
  if (!world.kernel.external_pending.empty())
    return fail(ErrorCode::external_effect_pending,
                "complete live host effects before portable snapshot or fork");
  return write_snapshot(snapshot(world));
}

Result<void> import_snapshot(EnvironmentWorld& world, std::string_view text) {
  PortableSnapshot portable{};
  json::Reader reader(text, k_snapshot_max_depth);
  if (!json::Codec<PortableSnapshot>::read(reader, portable) || !reader.finish())
    return std::unexpected(protocol::serialization_error(reader.take_error()));
  PortableSnapshot* read = &portable;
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

}  // namespace zl::environment::inline core
