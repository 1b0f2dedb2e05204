#include "environment/world/step.hpp"

#include <algorithm>
#include <limits>

#include "browser/browser_state.hpp"
#include "common/arith.hpp"
#include "common/codec.hpp"
#include "common/json_writer.hpp"
#include "environment/actions/interpreter.hpp"
#include "environment/core/action_errors.hpp"
#include "environment/core/context.hpp"
#include "environment/core/session_digest.hpp"
#include "environment/core/state_hash.hpp"
#include "environment/desktop/window_processes.hpp"
#include "kernel/journal.hpp"
#include "kernel/run.hpp"

namespace zl::environment::inline world {

namespace {

bool listed(const std::vector<std::string>& list, std::string_view value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

SimError not_granted(const EnvironmentConfig& config, const ActionEnvelope& action) {
  return SimError::with_reason(ErrorCode::denied, "action is not permitted",
                               listed(config.machines, action.machine) ? "action_family_not_granted"
                                                                       : "machine_not_granted");
}

ActionOutcome run_one(const SessionContext& run, const EnvironmentConfig& config,
                      const ActionEnvelope& action, uint64_t index, Result<void>& fatal) {
  EnvironmentWorld& world = run.world;
  const ActionContext ctx{world, run.session, action.machine, run.actor};
  // Clearing the flag only when set leaves a table shared with snapshots
  // shared.
  if (const MachineSession* ms = ctx.find_machine_session(); ms != nullptr && ms->scrolled) {
    if (auto writable = ctx.machine_session()) (*writable)->scrolled = false;
  }

  Result<Json> result = Json();
  std::optional<ActionEffect> effect;
  if (!listed(config.machines, action.machine) || !listed(config.actions, action.family)) {
    result = std::unexpected(not_granted(config, action));
  } else {
    std::optional<StateDigest> before;
    if (const MachineSession* ms = ctx.find_machine_session())
      before = environment::state_digest(*ms);
    result = actions::run_action(run, action);
    if (auto kept = desktop::reconcile_window_processes(ctx); !kept) {
      fatal = std::unexpected(std::move(kept.error()));
      return {};
    }
    // Shared documents of the desktop's applications are brought up to date
    // here once the desktop holds applications that share them.
    if (before) {
      if (const MachineSession* ms = ctx.find_machine_session())
        effect = build_effect(*before, environment::state_digest(*ms));
    }
  }

  Json data = Json::object();
  data["action"] = Json{{"family", action.family},
                        {"op", action.op},
                        {"machine", action.machine},
                        {"payload", action.payload}};
  data["session"] = run.session;
  data["success"] = result.has_value();
  kernel::journal_append(world.kernel, "agent.action", action.machine, run.actor, std::move(data));

  ActionOutcome outcome;
  outcome.index = index;
  outcome.success = result.has_value();
  if (result) {
    outcome.value = std::move(*result);
  } else {
    outcome.error = environment::action_error(std::move(result.error()));
  }
  outcome.effect = std::move(effect);
  return outcome;
}

std::vector<std::string> machine_ids(const EnvironmentWorld& world, std::string_view session) {
  std::vector<std::string> ids;
  const auto found = world.sessions->find(std::string(session));
  if (found == world.sessions->end()) return ids;
  for (const auto& [machine, state] : found->second.machines) ids.push_back(machine);
  return ids;
}

// Timed reloads of the pages that asked for one, machine by machine.
void refresh_pages(const SessionContext& run) {
  EnvironmentWorld& world = run.world;
  const std::string& actor = run.actor;
  for (const std::string& machine : machine_ids(world, run.session)) {
    const ActionContext ctx{world, run.session, machine, actor};
    const MachineSession* ms = ctx.find_machine_session();
    if (ms == nullptr || ms->browser.active >= ms->browser.tabs.size()) continue;
    const browser::HistoryEntry* entry = ms->browser.tabs[ms->browser.active].current();
    if (entry == nullptr || !entry->refresh) continue;
    const uint64_t now = world.kernel.state->clock.tick;
    const std::optional<uint64_t> fetched = entry->refresh->fetched;
    if (fetched &&
        saturating_add(*fetched, saturating_mul<uint64_t>(entry->refresh->after_ms, 1000)) > now)
      continue;
    protocol::HttpRequest request;
    request.method = "GET";
    request.url = entry->url;
    request.headers.emplace("x-zephyrlattice-refresh", "1");

    // Writing from here on: the session table is copied first while shared.
    MachineSession* writable = *ctx.machine_session();
    browser::Tab& tab = writable->browser.tabs[writable->browser.active];
    if (!fetched) {
      // The refresh timer starts now.
      tab.current()->refresh->fetched = now;
      continue;
    }
    browser::BrowseContext context{world.kernel, machine, actor};
    // The tab is a copy while the kernel runs: the fetch may reach the
    // session table through nothing else, but the table must not move under it.
    browser::Tab reloading = tab;
    Result<void> reloaded = browser::fetch_page(reloading, context, request);
    writable = *ctx.machine_session();
    browser::Tab& after = writable->browser.tabs[writable->browser.active];
    after = std::move(reloading);
    // A page that keeps asking is reloaded every `after_ms`.
    if (browser::HistoryEntry* current = after.current(); current != nullptr && current->refresh)
      current->refresh->fetched = world.kernel.state->clock.tick;
    if (!reloaded) {
      Json data = Json::object();
      data["error"] = reloaded.error().message;
      data["session"] = run.session;
      kernel::journal_append(world.kernel, "browser.refresh_failed", machine, actor,
                             std::move(data));
    }
  }
}

void write_error(json::Writer& w, const SimError& e) {
  w.begin_object();
  w.key("code");
  w.string(e.code_text());
  w.key("message");
  w.string(e.message);
  if (e.reason) {
    w.key("reason");
    w.string(*e.reason);
  }
  w.end_object();
}

void write_effect(json::Writer& w, const ActionEffect& e) {
  w.begin_object();
  w.key("changed");
  json::Codec<std::vector<std::string>>::write(w, e.changed);
  if (!e.windows_opened.empty()) {
    w.key("windows_opened");
    json::Codec<std::vector<uint64_t>>::write(w, e.windows_opened);
  }
  if (!e.windows_closed.empty()) {
    w.key("windows_closed");
    json::Codec<std::vector<uint64_t>>::write(w, e.windows_closed);
  }
  if (e.focused_window) {
    w.key("focused_window");
    w.u64(*e.focused_window);
  }
  if (e.url) {
    w.key("url");
    w.string(*e.url);
  }
  w.key("state");
  w.u64(e.state);
  w.end_object();
}

}  // namespace

Result<StepResult> step(EnvironmentWorld& world, std::string_view session,
                        const std::vector<ActionEnvelope>& actions) {
  // A copy: the grants must not change under the batch.
  const EnvironmentConfig config = ZL_TRY(find_session(world, session))->config;
  if (actions.size() > config.action_budget)
    return std::unexpected(SimError::with_reason(ErrorCode::denied, "action batch exceeds budget",
                                                 "action_budget_exceeded"));

  const SessionContext run{world, std::string(session), config.actor};
  StepResult result;
  result.outcomes.reserve(actions.size());
  for (size_t i = 0; i < actions.size(); ++i) {
    Result<void> fatal;
    ActionOutcome outcome = run_one(run, config, actions[i], i, fatal);
    if (!fatal) return std::unexpected(std::move(fatal.error()));
    result.outcomes.push_back(std::move(outcome));
  }

  // Background work of the desktops' applications runs here once the
  // desktop holds applications that queue any.
  refresh_pages(run);

  std::string hash;
  if (world.verify_steps) hash = ZL_TRY(state_hash(world));
  record_step(world.journal.mut(), RecordedStep{std::string(session), actions, std::move(hash)});

  result.observation = ZL_TRY(observe(world, session));
  result.tick = world.kernel.state->clock.tick;
  result.pending = kernel::pending_work(world.kernel);
  return result;
}

std::string step_result_text(const StepResult& result) {
  json::Writer w;
  w.begin_object();
  w.key("observation");
  write_observation(w, result.observation);
  w.key("outcomes");
  w.begin_array();
  for (const ActionOutcome& o : result.outcomes) {
    w.begin_object();
    w.key("index");
    w.u64(o.index);
    w.key("success");
    w.boolean(o.success);
    w.key("value");
    w.value(o.value);
    w.key("error");
    if (o.error) {
      write_error(w, *o.error);
    } else {
      w.null();
    }
    if (o.effect) {
      w.key("effect");
      write_effect(w, *o.effect);
    }
    w.end_object();
  }
  w.end_array();
  w.key("tick");
  w.u64(result.tick);
  w.key("pending");
  w.u64(result.pending);
  w.end_object();
  return w.take();
}

}  // namespace zl::environment::inline world
