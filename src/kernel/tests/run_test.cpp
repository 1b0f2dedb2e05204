#include "kernel/run.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "kernel/http.hpp"
#include "tests/support/service_world.hpp"

namespace zl::kernel {
namespace {

using namespace testing;
constexpr uint64_t k_max = std::numeric_limits<uint64_t>::max();

std::vector<std::string> logged_tokens(const Kernel& k) {
  std::vector<std::string> out;
  for (const Json& entry : service_state(k, "web")["log"]) out.push_back(entry["token"]);
  return out;
}

TEST(Run, DeadlineAndClock) {
  // No duration: what is due now runs, the clock stays.
  {
    Kernel k = service_world();
    queue_callback(k, 0, "a");
    queue_callback(k, 0, "b");
    queue_callback(k, 5, "c");
    ASSERT_TRUE(run_next_event(k, 0));
    EXPECT_EQ(logged_tokens(k), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(k.state->clock.tick, 0u);
    EXPECT_EQ(pending_work(k), 1u);
  }
  // Nothing to run: the clock and the network move to the deadline.
  {
    Kernel k = service_world();
    ASSERT_TRUE(run_next_event(k, 750));
    EXPECT_EQ(k.state->clock.tick, 750u);
    EXPECT_EQ(k.state->network->current_time, 750u);
    EXPECT_TRUE(journal(k).empty());
  }
  // The deadline must fit in the clock.
  struct Case {
    uint64_t duration;
    bool ok;
  };
  for (const Case& c : {Case{k_max - 5, true}, Case{k_max - 4, false}, Case{k_max, false}}) {
    SCOPED_TRACE(c.duration);
    Kernel k = service_world();
    ASSERT_TRUE(run_next_event(k, 5));
    queue_callback(k, 9, "a");
    auto r = run_next_event(k, c.duration);
    if (c.ok) {
      ASSERT_TRUE(r) << r.error().display();
      EXPECT_EQ(k.state->clock.tick, k_max);
      EXPECT_EQ(logged_tokens(k), (std::vector<std::string>{"a"}));
    } else {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error(), SimError::make(ErrorCode::determinism, "logical clock overflow"));
      EXPECT_EQ(k.state->clock.tick, 5u);
      EXPECT_EQ(pending_work(k), 1u);
    }
  }
}

TEST(Run, TasksQueuedForTheCurrentTickRunAfterThoseAlreadyThere) {
  Kernel k = service_world();
  queue_callback(k, 3, "spawn");  // asks for "spawned" at tick 3
  queue_callback(k, 3, "second");
  ASSERT_TRUE(run_next_event(k, 3));
  EXPECT_EQ(logged_tokens(k), (std::vector<std::string>{"spawn", "second", "spawned"}));
  for (const Json& entry : service_state(k, "web")["log"]) EXPECT_EQ(entry["now"], 3u);
}

TEST(Run, BudgetOfTasksAlreadyDue) {
  for (const uint64_t tasks : {uint64_t{100000}, uint64_t{100001}}) {
    SCOPED_TRACE(tasks);
    Kernel k = service_world();
    for (uint64_t i = 0; i < tasks; ++i) queue_callback(k, 1 + i % 3, "quiet");
    auto r = run_next_event(k, 3);
    if (tasks == k_scheduler_budget) {
      ASSERT_TRUE(r) << r.error().display();
      EXPECT_EQ(pending_work(k), 0u);
      EXPECT_EQ(k.state->clock.tick, 3u);
    } else {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error(), SimError::make(ErrorCode::budget, "scheduler event budget exhausted"));
      EXPECT_EQ(pending_work(k), tasks);
      EXPECT_EQ(k.state->clock.tick, 0u);
    }
  }
}

TEST(Run, BudgetOfMomentsKeepsTheWorkDone) {
  Kernel k = service_world();
  queue_callback(k, 2, "again");  // asks for itself again at once, for ever
  auto r = run_next_event(k, 10);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(),
            SimError::make(ErrorCode::budget, "scheduler event budget exhausted; continuations remain"));
  EXPECT_EQ(k.state->clock.tick, 2u);
  EXPECT_EQ(pending_work(k), 1u);
  EXPECT_EQ(k.state->scheduler.next_sequence, k_scheduler_budget + 1);
}

TEST(Run, SleepingProcessesWakeAtTheirOwnTick) {
  Kernel k = service_world();
  uint64_t sleeper = 0;
  uint64_t ending = 0;
  {
    computer::Computer& pc = **find_computer_mut(k, "pc");
    sleeper = pc.processes.spawn(1, "alice", "sleep 50", 0, "");
    ending = pc.processes.spawn(1, "alice", "sleep 60; exit", 0, "");
    ASSERT_TRUE(pc.processes.sleep_until(sleeper, 50));
    ASSERT_TRUE(pc.processes.sleep_until(ending, 60));
    pc.processes.processes.mut().at(ending).wake_exit = 0;
  }
  queue_callback(k, 10, "early");
  queue_callback(k, 100, "late");
  ASSERT_TRUE(run_next_event(k, 200));

  // The ended process's network resources were released at its wake-up,
  // between the two callbacks.
  const EventRecord& cleanup = last_of(k, "network.process_cleanup");
  EXPECT_EQ(cleanup.tick, 60u);
  EXPECT_EQ(cleanup.machine, "pc");
  EXPECT_EQ(cleanup.actor, std::nullopt);
  EXPECT_EQ(cleanup.data["detail"], std::to_string(ending));
  const auto& pc = k.state->computers.at("pc");
  EXPECT_TRUE(std::holds_alternative<computer::ProcessState::Running>(
      pc->processes.find(sleeper)->state.value));
  EXPECT_FALSE(pc->processes.find(ending)->state.alive());
  const Json& log = service_state(k, "web")["log"];
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0]["now"], 10u);
  EXPECT_EQ(log[1]["now"], 100u);
  EXPECT_EQ(k.state->clock.tick, 200u);
}

TEST(Run, PendingWorkCountsQueueAndHostEffects) {
  Kernel k = service_world();
  EXPECT_EQ(pending_work(k), 0u);
  ASSERT_TRUE(submit_request(k, "pc", "agent", get("http://web.test/")));
  ASSERT_TRUE(submit_request(k, "pc", "agent", get("http://api.test/")));
  queue_callback(k, 40, "noted");
  EXPECT_EQ(pending_work(k), 3u);
  k.external_pending.emplace("http:99", PendingHostEffect{"pc", "agent"});
  EXPECT_EQ(pending_work(k), 4u);
  k.external_pending.clear();
  ASSERT_TRUE(run_next_event(k, 1000000));
  EXPECT_EQ(pending_work(k), 0u);  // the answers wait in the response table, not counted
  EXPECT_EQ(k.state->responses.size(), 2u);
}

TEST(RequestAndWait, AnswerArrivesWithTheWorldRunUpToIt) {
  Kernel k = service_world();
  queue_callback(k, 50, "before");
  queue_callback(k, 100000, "after");
  auto r = request_and_wait(k, "pc", "agent", get("http://web.test/"));
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ(r->status, 200);
  const EventRecord& done = last_of(k, "http.completed");
  EXPECT_EQ(k.state->clock.tick, done.tick);
  EXPECT_GE(done.tick, 200u);  // there and back over a 100us link
  EXPECT_EQ(logged_tokens(k), (std::vector<std::string>{"before"}));
  EXPECT_EQ(pending_work(k), 1u);
  EXPECT_TRUE(k.state->responses.empty());  // taken
}

TEST(RequestAndWait, FailuresComeBackWithoutAnAnswer) {
  struct Case {
    const char* name;
    const char* machine;
    protocol::HttpRequest request;
    SimError error;
    bool ran;
  };
  const std::vector<Case> cases{
      {"unknown machine", "ghost", get("http://web.test/"),
       SimError::make(ErrorCode::not_found, "computer ghost"), false},
      {"service refuses", "pc", get("http://web.test/", {{"x-fail", "boom"}}),
       SimError::make(ErrorCode::service_failed, "boom"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Kernel k = service_world();
    queue_callback(k, 0, "quiet");
    auto r = request_and_wait(k, c.machine, "agent", c.request);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), c.error);
    EXPECT_EQ(pending_work(k), c.ran ? 0u : 1u);
  }
  // Refused by the network at once: no time passes, nothing runs.
  Kernel k = service_world();
  queue_callback(k, 0, "noted");
  auto r = request_and_wait(k, "pc", "agent", get("http://nowhere.test/"));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().code, ErrorCode::dns);
  EXPECT_EQ(k.state->clock.tick, 0u);
  EXPECT_EQ(pending_work(k), 1u);
  EXPECT_EQ(journal(k).back().kind, "http.rejected");
}

}  // namespace
}  // namespace zl::kernel
