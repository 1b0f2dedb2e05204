#include "kernel/processes.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "kernel/debug.hpp"
#include "tests/support/machine_world.hpp"

namespace zl::kernel {
namespace {

using testing::events;
using testing::machine_world;

constexpr uint64_t k_max = std::numeric_limits<uint64_t>::max();

computer::ProcessTable& table(Kernel& k) {
  return k.state.mut().computers.at("pc").mut().processes;
}

TEST(Processes, SpawnRunsAsTheMachineUserUnderInit) {
  Kernel k = machine_world();
  k.state.mut().clock.tick = 12;
  const uint64_t pid = *spawn_process(k, "pc", "editor notes.txt", 4096);
  const computer::Process* p = table(k).find(pid);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->parent, 1u);
  EXPECT_EQ(p->owner, "alice");
  EXPECT_EQ(p->started, 12u);
  EXPECT_EQ(p->tty, "");
  EXPECT_EQ(p->rss_bytes, 4096 + computer::rss_for_command("editor notes.txt"));
  EXPECT_TRUE(process_running(k, "pc", pid));

  const uint64_t huge = *spawn_process(k, "pc", "editor", k_max);
  EXPECT_EQ(table(k).find(huge)->rss_bytes, k_max);  // held, not wrapped

  EXPECT_EQ(spawn_process(k, "nope", "x", 0).error(), SimError::make(ErrorCode::not_found, "computer nope"));
}

TEST(Processes, TerminateAlwaysSucceedsOnAKnownMachine) {
  Kernel k = machine_world();
  const uint64_t pid = *spawn_process(k, "pc", "job", 0);
  ASSERT_TRUE(terminate_process(k, "pc", pid));
  EXPECT_FALSE(process_running(k, "pc", pid));
  const computer::Process* gone = table(k).find(pid);
  EXPECT_TRUE(gone == nullptr || !gone->state.alive());

  for (uint64_t pid : {pid, uint64_t{1}, uint64_t{999}}) {
    SCOPED_TRACE(pid);
    EXPECT_TRUE(terminate_process(k, "pc", pid));
  }
  EXPECT_TRUE(process_running(k, "pc", 1));  // init refuses and stays
  EXPECT_EQ(terminate_process(k, "nope", 1).error(), SimError::make(ErrorCode::not_found, "computer nope"));
  // The network's traces of the releases carry no actor.
  for (const EventRecord& e : events(k)) EXPECT_EQ(e.actor, std::nullopt);
}

TEST(Processes, RunningMeansRunningSleepingOrStopped) {
  using S = computer::ProcessState;
  const std::vector<std::pair<S, bool>> cases = {
      {S{S::Running{}}, true},  {S{S::Sleeping{100}}, true}, {S{S::Stopped{}}, true},
      {S{S::Zombie{0}}, false}, {S{S::Exited{1}}, false},
  };
  for (const auto& [state, running] : cases) {
    Kernel k = machine_world();
    const uint64_t pid = *spawn_process(k, "pc", "job", 0);
    table(k).processes.mut().at(pid).state = state;
    EXPECT_EQ(process_running(k, "pc", pid), running) << state.name();
  }
  Kernel k = machine_world();
  EXPECT_FALSE(process_running(k, "pc", 4242));
  EXPECT_FALSE(process_running(k, "nope", 1));
}

using Request = debugger::DebugRequest;

TEST(DebugRequests, JournalData) {
  const debugger::Breakpoint plain{"/a.py", 3, std::nullopt, true};
  const debugger::Breakpoint guarded{"/a.py", 9, "x > 1", false};
  const std::vector<std::pair<Request, Json>> cases = {
      {Request{Request::Resume{2, debugger::StepMode::Into}},
       {{"request", "resume"}, {"session", 2u}, {"step", "into"}}},
      {Request{Request::Breakpoints{1, "/a.py", {plain, guarded}}},
       {{"request", "breakpoints"},
        {"session", 1u},
        {"path", "/a.py"},
        {"points",
         {{{"enabled", true}, {"line", 3u}, {"path", "/a.py"}},
          {{"condition", "x > 1"}, {"enabled", false}, {"line", 9u}, {"path", "/a.py"}}}}}},
      {Request{Request::Exceptions{4, {true, false}}},
       {{"request", "exceptions"},
        {"session", 4u},
        {"filters", {{"raised", false}, {"uncaught", true}}}}},
      {Request{Request::Evaluate{1, 7, "x", "repl"}},
       {{"request", "evaluate"},
        {"session", 1u},
        {"frame", 7u},
        {"expression", "x"},
        {"context", "repl"}}},
      {Request{Request::Variables{1, 5}},
       {{"request", "variables"}, {"session", 1u}, {"reference", 5u}}},
      {Request{Request::Pause{3}}, {{"request", "pause"}, {"session", 3u}}},
      {Request{Request::Terminate{3}}, {{"request", "terminate"}, {"session", 3u}}},
      {Request{Request::Launch{"python", "/a.py", "", {"-v"}, true, {plain}, {false, true}}},
       {{"request", "launch"},
        {"kind", "python"},
        {"program", "/a.py"},
        {"cwd", ""},
        {"args", {"-v"}},
        {"stop_on_entry", true},
        {"breakpoints", {{{"enabled", true}, {"line", 3u}, {"path", "/a.py"}}}},
        {"exceptions", {{"raised", true}, {"uncaught", false}}}}},
  };
  for (const auto& [request, data] : cases) {
    SCOPED_TRACE(std::string(request.name()));
    EXPECT_EQ(debug_request_to_value(request), data);
  }
}

TEST(DebugRequests, JournalledBeforeTheMachineIsLookedUp) {
  Kernel k = machine_world();
  const auto r = debug_request(k, "nope", "agent", Request{Request::Pause{1}});
  EXPECT_EQ(r.error(), SimError::make(ErrorCode::not_found, "computer nope"));
  ASSERT_EQ(events(k).size(), 1u);
  EXPECT_EQ(events(k)[0].kind, "debug.request");
  EXPECT_EQ(events(k)[0].machine, std::optional<std::string>("nope"));
  EXPECT_EQ(events(k)[0].actor, std::optional<std::string>("agent"));
}

TEST(DebugRequests, DebuggerRefusalsAreInvalid) {
  Kernel k = machine_world();
  const std::vector<std::pair<Request, std::string>> cases = {
      {Request{Request::Launch{"python", "/a.py", "", {}, false, {}, {}}},
       "no debug adapter for Python is installed on this machine"},
      {Request{Request::Launch{"", "/a", "", {}, false, {}, {}}},
       "no debug adapter for this program is installed on this machine"},
      {Request{Request::Resume{4, debugger::StepMode::Continue}}, "debug session 4 is not running"},
      {Request{Request::Terminate{4}}, "debug session 4 is not running"},
  };
  for (const auto& [request, text] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(debug_request(k, "pc", "agent", request).error(), SimError::make(ErrorCode::invalid, text));
  }
  EXPECT_EQ(events(k).size(), cases.size());
  EXPECT_EQ(k.state->computers.at("pc")->debug.next, 0u);
}

TEST(DebugRequests, SessionWithoutAdapterCanStillBeTerminated) {
  Kernel k = machine_world();
  auto& debug = k.state.mut().computers.at("pc").mut().debug;
  debug.sessions.push_back(computer::DebugSession{3, "node", "/a.js", false, Json(nullptr)});
  debug.sessions.push_back(computer::DebugSession{4, "node", "/b.js", false, Json(nullptr)});
  debug.next = 5;
  EXPECT_EQ(debug_request(k, "pc", "a", Request{Request::Pause{3}}).error(),
            SimError::make(ErrorCode::invalid, "no debug adapter for Node is installed on this machine"));
  const auto r = debug_request(k, "pc", "a", Request{Request::Terminate{3}});
  ASSERT_TRUE(r);
  EXPECT_TRUE(std::holds_alternative<debugger::DebugAnswer::Terminated>(r->value));
  const auto& after = k.state->computers.at("pc")->debug;
  ASSERT_EQ(after.sessions.size(), 1u);
  EXPECT_EQ(after.sessions[0].id, 4u);
  EXPECT_EQ(after.next, 5u);
}

}  // namespace
}  // namespace zl::kernel
