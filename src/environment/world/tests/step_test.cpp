#include "environment/world/step.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "environment/core/action_errors.hpp"
#include "environment/core/world.hpp"
#include "environment/world/sessions.hpp"
#include "kernel/files.hpp"
#include "kernel/processes.hpp"
#include "kernel/run.hpp"
#include "kernel/world.hpp"
#include "tests/support/plain_world.hpp"

namespace zl::environment::inline world {
namespace {

applications::Editor editor(std::string path) {
  applications::Editor e;
  e.path = std::move(path);
  return e;
}

EnvironmentWorld two_machine_world() {
  return environment::testing::plain_world({.machines = {"a", "b"}});
}

std::string open(EnvironmentWorld& world, uint32_t budget = 8,
                 std::vector<std::string> actions = {"terminal.v1", "filesystem.v1"}) {
  EnvironmentConfig config;
  config.actor = "agent";
  config.machines = {"a"};
  config.actions = std::move(actions);
  config.observations = {"terminal.v1"};
  config.action_budget = budget;
  auto id = open_session(world, config);
  if (!id) ADD_FAILURE() << id.error().display();
  return *id;
}

ActionEnvelope run(std::string command, std::string machine = "a") {
  return ActionEnvelope{"terminal.v1", "execute", std::move(machine), Json{{"command", command}}};
}

size_t journal_size(const EnvironmentWorld& world) { return world.kernel.state->events->size(); }

MachineSession& machine_a(EnvironmentWorld& world, const std::string& session) {
  return **environment::require_machine(world, session, "a");
}

TEST(Step, RefusesUnknownSessionsAndBatchesOverBudgetChangingNothing) {
  EnvironmentWorld world = two_machine_world();
  const std::string session = open(world, 2);
  const size_t events = journal_size(world);

  const auto unknown = step(world, "session-9", {});
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error(),
            SimError::with_reason(ErrorCode::denied, "unknown actor session", "unknown_session"));

  const auto over = step(world, session, {run("true"), run("true"), run("true")});
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error(), SimError::with_reason(ErrorCode::denied, "action batch exceeds budget",
                                                "action_budget_exceeded"));
  EXPECT_EQ(journal_size(world), events);
  EXPECT_TRUE(world.journal->entries.empty());

  // Exactly the budget runs, and the budget is not used up.
  EXPECT_TRUE(step(world, session, {run("true"), run("true")}));
  EXPECT_TRUE(step(world, session, {run("true"), run("true")}));
}

TEST(Step, EmptyBatchIsRecordedAndChained) {
  EnvironmentWorld world = two_machine_world();
  const std::string session = open(world);
  const auto first = step(world, session, {});
  ASSERT_TRUE(first) << first.error().display();
  EXPECT_TRUE(first->outcomes.empty());
  EXPECT_EQ(first->tick, world.kernel.state->clock.tick);
  EXPECT_EQ(first->observation.channels.count("terminal.v1"), 1u);
  ASSERT_TRUE(step(world, session, {run("true")}));
  const auto& entries = world.journal->entries;
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].index, 0u);
  EXPECT_EQ(entries[0].previous_hash, "");
  EXPECT_TRUE(entries[0].value.actions.empty());
  EXPECT_EQ(entries[1].previous_hash, entries[0].hash);
  EXPECT_EQ(entries[1].value.state_hash, "");  // steps are not verified
  EXPECT_TRUE(verify_journal(*world.journal));
}

TEST(Step, GrantRefusalsBecomeOutcomesAndTheBatchGoesOn) {
  EnvironmentWorld world = two_machine_world();
  const std::string session = open(world, 8, {"terminal.v1"});
  const std::vector<ActionEnvelope> batch = {
      ActionEnvelope{"http.v1", "request", "b", Json()},     // neither granted
      ActionEnvelope{"filesystem.v1", "read", "a", Json()},  // family not granted
      run("echo hi"),                                        // runs
  };
  const auto result = step(world, session, batch);
  ASSERT_TRUE(result) << result.error().display();
  ASSERT_EQ(result->outcomes.size(), 3u);
  const char* reasons[] = {"machine_not_granted", "action_family_not_granted"};
  for (size_t i = 0; i < 2; ++i) {
    const ActionOutcome& o = result->outcomes[i];
    EXPECT_FALSE(o.success);
    EXPECT_TRUE(o.value.is_null());
    ASSERT_TRUE(o.error);
    EXPECT_EQ(o.error->reason, reasons[i]);
    EXPECT_EQ(*o.error, environment::action_error(SimError::with_reason(
                            ErrorCode::denied, "action is not permitted", reasons[i])));
    EXPECT_FALSE(o.effect) << i;
  }
  const ActionOutcome& ran = result->outcomes[2];
  EXPECT_TRUE(ran.success);
  EXPECT_EQ(ran.index, 2u);
  EXPECT_EQ(ran.value.at("stdout"), "hi\n");
  ASSERT_TRUE(ran.effect);
  EXPECT_EQ(ran.effect->changed, std::vector<std::string>{"terminal"});

  // One "agent.action" record per action, refused ones included.
  std::vector<const kernel::EventRecord*> records;
  for (const auto& e : *world.kernel.state->events)
    if (e.kind == "agent.action") records.push_back(&e);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0]->machine, "b");
  EXPECT_EQ(records[0]->actor, "agent");
  EXPECT_EQ(
      records[0]->data,
      (Json{{"action",
             {{"family", "http.v1"}, {"op", "request"}, {"machine", "b"}, {"payload", nullptr}}},
            {"session", session},
            {"success", false}}));
  EXPECT_EQ(records[2]->data.at("success"), true);
  // The recorded step holds the whole batch as received.
  EXPECT_EQ(world.journal->entries.back().value.actions, batch);
}

TEST(Step, WindowsAndProcessesStayInStep) {
  EnvironmentWorld world = two_machine_world();
  const std::string session = open(world);
  applications::Window sheet;
  sheet.id = 4;
  sheet.app_id = "spreadsheet";
  sheet.state = editor("/home/ada/data.csv");
  machine_a(world, session).desktop.windows.emplace(4, sheet);
  ASSERT_TRUE(kernel::write_file(world.kernel, "a", "agent", "/home/ada/data.csv",
                                 std::vector<uint8_t>(2000, 'x')));

  ASSERT_TRUE(step(world, session, {run("true")}));
  const auto& processes = machine_a(world, session).window_processes;
  ASSERT_EQ(processes.size(), 1u);
  const uint64_t pid = processes.at(4);
  const computer::Process* process =
      (*kernel::find_computer(world.kernel, "a"))->processes.find(pid);
  ASSERT_NE(process, nullptr);
  EXPECT_EQ(process->command, "spreadsheet /home/ada/data.csv");
  EXPECT_GE(process->rss_bytes, 125829120u + 2000u);

  // The process ends: the next action on the machine closes the window and
  // reports it.
  ASSERT_TRUE(kernel::terminate_process(world.kernel, "a", pid));
  const auto closed = step(world, session, {run("true")});
  ASSERT_TRUE(closed);
  ASSERT_TRUE(closed->outcomes[0].effect);
  EXPECT_EQ(closed->outcomes[0].effect->windows_closed, std::vector<uint64_t>{4});
  EXPECT_TRUE(machine_a(world, session).desktop.windows.empty());
  EXPECT_TRUE(machine_a(world, session).window_processes.empty());

  // A window that goes away takes its process with it in the same action.
  machine_a(world, session).desktop.windows.emplace(4, sheet);
  ASSERT_TRUE(step(world, session, {run("true")}));
  const uint64_t second = machine_a(world, session).window_processes.at(4);
  (void)machine_a(world, session).desktop.close_window(4);
  ASSERT_TRUE(step(world, session, {run("true")}));
  EXPECT_FALSE(kernel::process_running(world.kernel, "a", second));
  EXPECT_TRUE(machine_a(world, session).window_processes.empty());
}

TEST(Step, TimedReloadWaitsForItsDelay) {
  EnvironmentWorld world = two_machine_world();
  const std::string session = open(world);
  browser::HistoryEntry entry;
  entry.url = "http://10.0.0.9/";
  entry.page = Json{{"version", 1}, {"title", "t"}, {"elements", Json::array()}};
  entry.refresh = browser::Refresh{500, std::nullopt};
  machine_a(world, session).browser.tabs[0].history = {entry};

  const auto refresh = [&] { return machine_a(world, session).browser.tabs[0].current()->refresh; };
  const auto failures = [&] {
    size_t n = 0;
    for (const auto& e : *world.kernel.state->events) n += e.kind == "browser.refresh_failed";
    return n;
  };
  ASSERT_TRUE(step(world, session, {}));
  ASSERT_TRUE(refresh() && refresh()->fetched);  // the timer starts at this step
  const uint64_t started = *refresh()->fetched;
  ASSERT_TRUE(step(world, session, {}));
  EXPECT_EQ(failures(), 0u);  // not due yet
  ASSERT_TRUE(kernel::run_next_event(world.kernel, 500000));
  ASSERT_TRUE(step(world, session, {}));
  // Due: the reload was made (no host answers there, so it failed and was
  // journalled), and the timer starts again.
  EXPECT_EQ(failures(), 1u);
  ASSERT_TRUE(refresh() && refresh()->fetched);
  EXPECT_GE(*refresh()->fetched, started + 500000);
}

TEST(Step, SnapshotsKeepTheirSessionTable) {
  EnvironmentWorld world = two_machine_world();
  const std::string session = open(world);
  const auto held = world.sessions;
  ASSERT_TRUE(step(world, session, {run("echo changed")}));
  EXPECT_TRUE(held->at(session).machines.at("a").terminal.is_null());
  EXPECT_FALSE(world.sessions->at(session).machines.at("a").terminal.is_null());
}

}  // namespace
}  // namespace zl::environment::inline world
