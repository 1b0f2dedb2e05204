#include "computer/process_table.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/codec.hpp"

namespace zl::computer {
namespace {

TEST(ProcessTable, SpawnNumbersAndParents) {
  ProcessTable table;
  EXPECT_EQ(table.spawn(1, "ann", "sh", 10, "pts/0"), 2u);
  EXPECT_EQ(table.spawn(99, "ann", "service shop", 11, ""), 3u);
  const Process& orphan = table.processes->at(3);
  EXPECT_EQ(orphan.parent, 1u);
  EXPECT_EQ(orphan.group, 3u);
  EXPECT_EQ(orphan.started, 11u);
  EXPECT_EQ(orphan.state.name(), "Running");
  EXPECT_EQ(orphan.rss_bytes, 25165824u);
  EXPECT_EQ(orphan.tty, "");
  EXPECT_EQ(table.processes->at(2).tty, "pts/0");
  ASSERT_EQ(orphan.fds.size(), 3u);
  EXPECT_TRUE(std::holds_alternative<FileDescriptor::Stdin>(orphan.fds.at(0).value));
  EXPECT_TRUE(std::holds_alternative<FileDescriptor::Stderr>(orphan.fds.at(2).value));
}

TEST(ProcessTable, ChildCopiesParentDescriptors) {
  ProcessTable table;
  const uint64_t parent = table.spawn(1, "ann", "sh", 0, "");
  table.processes.mut().at(parent).fds[5] = FileDescriptor{FileDescriptor::Pipe{7, true}};
  const uint64_t child = table.spawn(parent, "ann", "cat", 0, "");
  const Process& c = table.processes->at(child);
  EXPECT_EQ(c.parent, parent);
  ASSERT_EQ(c.fds.size(), 4u);
  EXPECT_EQ(std::get<FileDescriptor::Pipe>(c.fds.at(5).value).pipe, 7u);
}

TEST(ProcessTable, SpawnRemovesReapedButKeepsZombiesAndNumbers) {
  ProcessTable table;
  const uint64_t a = table.spawn(1, "ann", "a", 0, "");
  const uint64_t b = table.spawn(1, "ann", "b", 0, "");
  auto& map = table.processes.mut();
  map.at(a).state.value = ProcessState::Exited{0};
  map.at(b).state.value = ProcessState::Zombie{1};
  EXPECT_EQ(table.spawn(1, "ann", "c", 0, ""), 4u);
  EXPECT_FALSE(table.processes->contains(a));
  EXPECT_TRUE(table.processes->contains(b));
}

TEST(ProcessTable, BindListener) {
  ProcessTable table;
  const uint64_t live = table.spawn(1, "ann", "service s", 0, "");
  const uint64_t stopped = table.spawn(1, "ann", "x", 0, "");
  const uint64_t zombie = table.spawn(1, "ann", "y", 0, "");
  const uint64_t exited = table.spawn(1, "ann", "z", 0, "");
  auto& map = table.processes.mut();
  map.at(stopped).state.value = ProcessState::Stopped{};
  map.at(zombie).state.value = ProcessState::Zombie{0};
  map.at(exited).state.value = ProcessState::Exited{0};

  struct Case {
    uint64_t pid;
    const char* error;  // nullptr: accepted
  };
  const std::vector<Case> cases = {
      {live, nullptr},
      {stopped, nullptr},
      {zombie, "process exited"},
      {exited, "process exited"},
      {42, "no such process"},
  };
  for (const Case& c : cases) {
    const auto r = table.bind_listener(c.pid, "web:80");
    if (c.error == nullptr) {
      EXPECT_TRUE(r.has_value()) << c.pid;
    } else {
      ASSERT_FALSE(r.has_value()) << c.pid;
      EXPECT_EQ(r.error(), c.error);
    }
  }
  ASSERT_TRUE(table.bind_listener(live, "web:443").has_value());
  ASSERT_TRUE(table.bind_listener(live, "web:80").has_value());
  EXPECT_EQ(table.processes->at(live).listeners, (std::set<std::string>{"web:443", "web:80"}));
}

TEST(RssForCommand, ByProgramName) {
  const std::vector<std::pair<std::string, uint64_t>> cases = {
      {"", 2097152},
      {"init", 2097152},
      {"A=1 B=2 node server.js", 50331648},
      {"LANG=C /usr/bin/python3 app.py", 29360128},
      {"/usr/bin/", 2097152},
      {"sqlbox3 db", 6291456},
      {"python3.11", 2097152},
      {"C:\\tools\\git.exe", 2097152},
      {"C:\\tools\\git", 8388608},
      {"\t  bash -c x", 3145728},
      {"service\xE3\x80\x80shop", 25165824},  // ideographic space separates words
      {"X=1", 2097152},
  };
  for (const auto& [command, want] : cases) EXPECT_EQ(rss_for_command(command), want) << command;
}

using Strings = std::vector<std::string>;

ProcessTable table_with(const std::vector<uint64_t>& parents) {
  ProcessTable table;
  for (const uint64_t parent : parents) table.spawn(parent, "ann", "job", 0, "");
  return table;
}

const ProcessState& state_of(const ProcessTable& table, uint64_t pid) {
  return table.processes->at(pid).state;
}

TEST(ProcessTable, TerminateRefusalsAndReleasedListeners) {
  ProcessTable table = table_with({1});
  ASSERT_TRUE(table.bind_listener(2, "web:443").has_value());
  ASSERT_TRUE(table.bind_listener(2, "web:80").has_value());
  EXPECT_EQ(table.terminate(1, 0, 5).error(), "cannot terminate init");
  EXPECT_EQ(table.terminate(9, 0, 5).error(), "no such process");

  EXPECT_EQ(*table.terminate(2, 3, 5), (Strings{"web:443", "web:80"}));
  const Process& ended = table.processes->at(2);
  EXPECT_EQ(ended.state, ProcessState{ProcessState::Exited{3}});
  EXPECT_EQ(ended.ended, std::optional<uint64_t>(5));
  EXPECT_TRUE(ended.fds.empty());
  EXPECT_TRUE(ended.listeners.empty());
  EXPECT_EQ(table.bind_listener(2, "web:80").error(), "process exited");
  // Already ended: nothing changes, not even the end time.
  EXPECT_EQ(*table.terminate(2, 9, 7), Strings{});
  EXPECT_EQ(table.processes->at(2).ended, std::optional<uint64_t>(5));
  EXPECT_EQ(table.list().size(), 1u);  // init only: Exited is hidden
}

TEST(ProcessTable, ZombiesOrphansAndWaiting) {
  ProcessTable table = table_with({1, 2, 2});  // 2 under init; 3 and 4 under 2
  ASSERT_TRUE(table.terminate(3, 7, 1).has_value());
  EXPECT_EQ(state_of(table, 3), ProcessState{ProcessState::Zombie{7}});
  EXPECT_EQ(table.list().size(), 4u);  // zombies stay visible

  EXPECT_EQ(table.wait_child(4, 1).error(), "not a child");
  EXPECT_EQ(table.wait_child(8, 2).error(), "no such process");
  EXPECT_EQ(*table.wait_child(4, 2), std::nullopt);  // still alive

  // The parent ends: its zombie passes to init and is reaped at once, the
  // live child is re-parented and keeps running.
  ASSERT_TRUE(table.terminate(2, 0, 2).has_value());
  EXPECT_EQ(state_of(table, 3), ProcessState{ProcessState::Exited{7}});
  EXPECT_EQ(table.processes->at(4).parent, 1u);
  EXPECT_EQ(state_of(table, 4), ProcessState{ProcessState::Running{}});

  ProcessTable waited = table_with({1, 2});
  ASSERT_TRUE(waited.terminate(3, -2, 4).has_value());
  EXPECT_EQ(*waited.wait_child(3, 2), std::optional<int32_t>(-2));
  EXPECT_EQ(state_of(waited, 3), ProcessState{ProcessState::Exited{-2}});
  EXPECT_EQ(*waited.reap(2, 3), std::optional<int32_t>(-2));  // collecting twice is harmless
}

TEST(ProcessTable, SleepWakeAndWakeExit) {
  ProcessTable table = table_with({1, 1, 1});
  EXPECT_EQ(table.next_wake(), std::nullopt);
  EXPECT_EQ(table.sleep_until(9, 5).error(), "no such process");
  ASSERT_TRUE(table.sleep_until(2, 50).has_value());
  ASSERT_TRUE(table.sleep_until(3, 40).has_value());
  ASSERT_TRUE(table.sleep_until(4, 60).has_value());
  EXPECT_EQ(table.sleep_until(2, 10).error(), "process not running");
  table.processes.mut().at(3).wake_exit = 0;
  ASSERT_TRUE(table.bind_listener(3, "svc:1").has_value());
  EXPECT_EQ(table.next_wake(), std::optional<uint64_t>(40));

  EXPECT_EQ(table.sweep(39), std::vector<uint64_t>{});
  EXPECT_EQ(table.sweep(50), (std::vector<uint64_t>{2, 3}));  // a sleep ending exactly now ends
  EXPECT_EQ(state_of(table, 2), ProcessState{ProcessState::Running{}});
  const Process& ended = table.processes->at(3);
  EXPECT_EQ(ended.state, ProcessState{ProcessState::Exited{0}});
  EXPECT_EQ(ended.ended, std::optional<uint64_t>(40));  // its wake time, not the sweep's
  EXPECT_TRUE(ended.listeners.empty());
  EXPECT_EQ(table.next_wake(), std::optional<uint64_t>(60));
}

TEST(ProcessTable, Signals) {
  struct Case {
    const char* signal;
    const char* user;
    SignalDisposition disposition;  // for the signal's canonical name
    const char* disposition_name;
    const char* error;  // nullptr: accepted
    ProcessState after;
    Strings pending;
  };
  const ProcessState running{ProcessState::Running{}};
  const ProcessState stopped{ProcessState::Stopped{}};
  const auto exited = [](int32_t code) { return ProcessState{ProcessState::Exited{code}}; };
  const auto D = SignalDisposition::Default;
  const auto I = SignalDisposition::Ignore;
  const auto N = SignalDisposition::Notify;
  const std::vector<Case> cases = {
      {"SIGKILL", "ann", D, "", nullptr, exited(137), {}},
      {"KILL", "root", D, "", nullptr, exited(137), {}},
      {"9", "ann", I, "KILL", nullptr, exited(137), {}},  // KILL skips dispositions
      {"SIGINT", "ann", D, "", nullptr, exited(130), {}},
      {"2", "ann", N, "INT", nullptr, running, {"INT"}},
      {"TERM", "ann", D, "", nullptr, exited(143), {}},
      {"SIGSIGTERM", "ann", D, "", nullptr, exited(143), {}},
      {"15", "ann", I, "TERM", nullptr, running, {}},
      {"sigterm", "ann", D, "", "unsupported signal", running, {}},
      {"SIGHUP", "ann", D, "", "unsupported signal", running, {}},
      {"HUP", "ann", I, "HUP", nullptr, running, {}},
      {"SIGHUP", "ann", N, "HUP", nullptr, running, {"HUP"}},
      {"0", "ann", D, "", nullptr, running, {}},
      {"0", "bob", D, "", "permission denied", running, {}},
      {"STOP", "ann", I, "STOP", nullptr, stopped, {}},
      {"TSTP", "ann", D, "", nullptr, stopped, {}},
      {"TSTP", "ann", I, "TSTP", nullptr, running, {}},
      {"CONT", "ann", D, "", nullptr, running, {}},
  };
  for (const Case& c : cases) {
    ProcessTable table = table_with({1});
    if (*c.disposition_name != 0) {
      table.processes.mut().at(2).signal_dispositions[c.disposition_name] = c.disposition;
    }
    const auto result = table.signal(2, c.signal, c.user, 9);
    if (c.error == nullptr) {
      EXPECT_TRUE(result.has_value()) << c.signal << " " << result.error();
    } else {
      ASSERT_FALSE(result.has_value()) << c.signal;
      EXPECT_EQ(result.error(), c.error) << c.signal;
    }
    EXPECT_EQ(state_of(table, 2), c.after) << c.signal;
    EXPECT_EQ(table.processes->at(2).pending_signals, c.pending) << c.signal;
  }
}

TEST(ProcessTable, SignalsToInitAndEndedProcesses) {
  ProcessTable table = table_with({1, 2});
  EXPECT_EQ(table.signal(1, "KILL", "root", 0).error(), "cannot terminate init");
  EXPECT_EQ(table.signal(1, "STOP", "root", 0).error(), "cannot stop init");
  EXPECT_EQ(table.signal(7, "KILL", "root", 0).error(), "no such process");

  ASSERT_TRUE(table.bind_listener(2, "a:1").has_value());
  EXPECT_EQ(*table.signal(2, "TERM", "ann", 4), Strings{"a:1"});
  ASSERT_TRUE(table.terminate(3, 1, 0).has_value());
  table.processes.mut().at(3).parent = 5;  // keep it a zombie of some other parent
  table.processes.mut().at(3).state.value = ProcessState::Zombie{1};
  EXPECT_TRUE(table.signal(3, "STOP", "ann", 0).has_value());
  EXPECT_EQ(state_of(table, 3), ProcessState{ProcessState::Zombie{1}});

  // A stopped sleeper loses its wake time and is not woken.
  ProcessTable sleepers = table_with({1});
  ASSERT_TRUE(sleepers.sleep_until(2, 10).has_value());
  ASSERT_TRUE(sleepers.signal(2, "19", "ann", 0).has_value());
  EXPECT_EQ(sleepers.sweep(100), std::vector<uint64_t>{});
  ASSERT_TRUE(sleepers.signal(2, "18", "ann", 0).has_value());
  EXPECT_EQ(state_of(sleepers, 2), ProcessState{ProcessState::Running{}});
}

TEST(ProcessTable, Validate) {
  EXPECT_TRUE(table_with({1, 2}).validate().has_value());
  struct Case {
    void (*damage)(ProcessTable&);
    const char* error;
  };
  const std::vector<Case> cases = {
      {[](ProcessTable& t) { t.processes.mut().at(1).parent = 3; }, "invalid init process"},
      {[](ProcessTable& t) { t.processes.mut().erase(1); }, "invalid init process"},
      {[](ProcessTable& t) { t.processes.mut().at(1).state.value = ProcessState::Stopped{}; },
       "invalid init process"},
      {[](ProcessTable& t) { t.next_pid = 3; }, "invalid process identity/parent"},
      {[](ProcessTable& t) { t.processes.mut().at(2).pid = 7; }, "invalid process identity/parent"},
      {[](ProcessTable& t) { t.processes.mut().at(3).parent = 9; },
       "invalid process identity/parent"},
  };
  for (const Case& c : cases) {
    ProcessTable table = table_with({1, 2});
    c.damage(table);
    EXPECT_EQ(table.validate().error(), c.error);
  }
}

TEST(ProcessTable, CopiesShareUntilChanged) {
  ProcessTable original = table_with({1});
  ProcessTable copy = original;
  EXPECT_TRUE(copy.processes.shares_with(original.processes));
  (void)copy.list();
  (void)copy.next_wake();
  (void)copy.validate();
  EXPECT_TRUE(copy.processes.shares_with(original.processes));
  ASSERT_TRUE(copy.terminate(2, 0, 1).has_value());
  EXPECT_FALSE(copy.processes.shares_with(original.processes));
  EXPECT_EQ(state_of(original, 2), ProcessState{ProcessState::Running{}});
}

TEST(ProcessTableJson, WrittenFormAndRoundTrip) {
  ProcessTable table = table_with({1, 2});
  auto& map = table.processes.mut();
  map.at(2).fds[10] = FileDescriptor{FileDescriptor::File{"/tmp/a", 4, true}};
  map.at(2).fds[5] = FileDescriptor{FileDescriptor::Socket{"web:80"}};
  map.at(2).listeners = {"b", "a"};
  map.at(2).pending_signals = {"TERM", "HUP"};
  map.at(2).signal_dispositions["INT"] = SignalDisposition::Notify;
  map.at(2).state.value = ProcessState::Sleeping{18446744073709551615ull};
  map.at(3).state.value = ProcessState::Zombie{-1};
  map.at(3).ended = 9;
  map.at(3).wake_exit = -3;
  map.at(3).fds.clear();

  const std::string text = json::write_text(table);
  EXPECT_NE(text.find(R"("1":{"pid":1,"parent":0,"group":1,"owner":"root","command":"init",)"
                      R"("state":"Running","started":0,"ended":null,"fds":{},"listeners":[],)"
                      R"("signal_dispositions":{},"pending_signals":[],"wake_exit":null,"tty":"",)"
                      R"("rss_bytes":2097152,"cpu_us":0})"),
            std::string::npos)
      << text;
  EXPECT_NE(
      text.find(
          R"("fds":{"0":"Stdin","1":"Stdout","2":"Stderr","5":{"Socket":{"listener":"web:80"}},)"
          R"("10":{"File":{"path":"/tmp/a","offset":4,"writable":true}}})"),
      std::string::npos)
      << text;
  EXPECT_NE(text.find(R"("listeners":["a","b"],"signal_dispositions":{"INT":"Notify"},)"
                      R"("pending_signals":["TERM","HUP"])"),
            std::string::npos);
  EXPECT_NE(text.find(R"("state":{"Sleeping":{"until":18446744073709551615}})"), std::string::npos);
  EXPECT_NE(text.find(R"("state":{"Zombie":{"code":-1}},"started":0,"ended":9)"),
            std::string::npos);
  EXPECT_NE(text.find(R"("wake_exit":-3)"), std::string::npos);

  const auto back = json::read_text<ProcessTable>(text);
  ASSERT_TRUE(back.has_value()) << back.error().display();
  EXPECT_EQ(*back, table);
}

TEST(ProcessTableJson, Refusals) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"next_pid":2,"processes":{"x":{}}})", "invalid number key `x`"},
      {R"({"next_pid":2,"processes":{"1":{"pid":1,"parent":0,"group":1,"owner":"root",)"
       R"("command":"init","state":"Dozing","started":0,"ended":null,"fds":{},"listeners":[],)"
       R"("signal_dispositions":{},"pending_signals":[],"wake_exit":null,"tty":"","rss_bytes":0,)"
       R"("cpu_us":0}}})",
       "unknown variant `Dozing`"},
  };
  for (const auto& [text, message] : cases) {
    const auto r = json::read_text<ProcessTable>(text);
    ASSERT_FALSE(r.has_value()) << text;
    EXPECT_NE(r.error().message.find(message), std::string::npos) << r.error().message;
  }
}

}  // namespace
}  // namespace zl::computer
