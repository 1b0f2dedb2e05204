#include "kernel/machine_value.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "common/json_writer.hpp"

namespace zl::kernel {
namespace {

constexpr uint64_t k_max = std::numeric_limits<uint64_t>::max();

computer::Computer bare_machine() {
  computer::Computer m;
  m.id = "pc";
  m.user = "alice";
  m.os_family = "ubuntu";
  m.dialect = "posix";
  m.cwd = "/";
  return m;
}

std::vector<std::string> keys(const Json& object) {
  std::vector<std::string> out;
  for (const auto& [k, v] : object.items()) out.push_back(k);
  return out;
}

TEST(MachineValue, BareMachineHasElevenKeysInByteOrder) {
  const Json v = computer_to_value(bare_machine());
  EXPECT_EQ(keys(v),
            (std::vector<std::string>{"cwd", "dialect", "env", "hardware", "id", "installed_apps",
                                      "os_family", "packages", "processes", "user", "vfs"}));
  EXPECT_EQ(v["processes"]["processes"]["1"]["state"], "Running");
  EXPECT_TRUE(v["processes"]["processes"]["1"]["ended"].is_null());
  EXPECT_TRUE(v["processes"]["processes"]["1"]["wake_exit"].is_null());
  EXPECT_EQ(keys(v["hardware"]).size(), 12u);
}

TEST(MachineValue, SessionAndDebugAppearOnlyWhenPresent) {
  computer::Computer m = bare_machine();
  m.debug.next = 3;
  Json v = computer_to_value(m);
  EXPECT_EQ(json::to_text(v["debug"]), R"({"next":3,"sessions":[]})");
  EXPECT_FALSE(v.contains("session"));

  m.debug.sessions.push_back(computer::DebugSession{1, "python", "/a.py", true, Json(nullptr)});
  m.session = computer::RuntimeSession{"python3", {"-i"}, "x\n", "ab", 2, ">>> ", "/tmp"};
  v = computer_to_value(m);
  EXPECT_EQ(json::to_text(v["debug"]["sessions"]),
            R"([{"done":true,"id":1,"kind":"python","program":"/a.py","state":null}])");
  EXPECT_EQ(
      json::to_text(v["session"]),
      R"({"args":["-i"],"cwd":"/tmp","input":"x\n","journal":"ab","prompt":">>> ","runtime":"python3","shown":2})");

  Json none = Json::object();
  session_to_value(none, std::nullopt);
  EXPECT_EQ(json::to_text(none), R"({"session":null})");
}

TEST(MachineValue, InodeKindsAndNumericKeys) {
  computer::Computer m = bare_machine();
  m.vfs.next_inode = 9;  // the next two nodes are 9 and 10
  ASSERT_TRUE(m.vfs.put_file("/empty", {}, "alice", k_max));
  ASSERT_TRUE(m.vfs.put_dir_all("/dir", "alice", 0));
  ASSERT_TRUE(m.vfs.insert_node("/link", computer::InodeKind{computer::InodeKind::Symlink{"/tmp"}},
                                "alice", 0));
  const Json nodes = vfs_to_value(m.vfs)["nodes"];
  EXPECT_EQ(keys(nodes), (std::vector<std::string>{"1", "10", "11", "9"}));
  EXPECT_EQ(json::to_text(nodes["9"]["kind"]), R"({"File":[]})");
  EXPECT_EQ(nodes["9"]["modified"].get<uint64_t>(), k_max);
  EXPECT_EQ(json::to_text(nodes["10"]["kind"]), R"({"Directory":{}})");
  EXPECT_EQ(json::to_text(nodes["11"]["kind"]), R"({"Symlink":"/tmp"})");
  EXPECT_EQ(json::to_text(nodes["1"]["kind"]), R"({"Directory":{"dir":10,"empty":9,"link":11}})");
}

TEST(MachineValue, ProcessForms) {
  computer::ProcessTable t;
  const uint64_t pid = t.spawn(1, "alice", "job", 5, "pts/0");
  computer::Process& p = t.processes.mut().at(pid);
  p.state.value = computer::ProcessState::Exited{-2};
  p.ended = 8;
  p.wake_exit = -1;
  p.fds.clear();
  p.fds[2] = computer::FileDescriptor{computer::FileDescriptor::Stderr{}};
  p.fds[10] = computer::FileDescriptor{computer::FileDescriptor::File{"/log", 4, true}};
  p.fds[3] = computer::FileDescriptor{computer::FileDescriptor::Pipe{7, true}};
  p.listeners = {"b", "a"};
  p.pending_signals = {"TERM", "HUP"};
  p.signal_dispositions["INT"] = computer::SignalDisposition::Ignore;
  const Json v = processes_to_value(t)["processes"][std::to_string(pid)];
  EXPECT_EQ(json::to_text(v["state"]), R"({"Exited":{"code":-2}})");
  EXPECT_EQ(v["ended"], 8u);
  EXPECT_EQ(json::to_text(v["wake_exit"]), "-1");
  EXPECT_EQ(
      json::to_text(v["fds"]),
      R"({"10":{"File":{"offset":4,"path":"/log","writable":true}},"2":"Stderr","3":{"Pipe":{"pipe":7,"write":true}}})");
  EXPECT_EQ(json::to_text(v["listeners"]), R"(["a","b"])");
  EXPECT_EQ(json::to_text(v["pending_signals"]), R"(["TERM","HUP"])");
  EXPECT_EQ(json::to_text(v["signal_dispositions"]), R"({"INT":"Ignore"})");

  p.state.value = computer::ProcessState::Sleeping{k_max};
  EXPECT_EQ(json::to_text(processes_to_value(t)["processes"][std::to_string(pid)]["state"]),
            R"({"Sleeping":{"until":18446744073709551615}})");
}

TEST(MachineValue, CatalogKeepsEveryVersionInStoredOrder) {
  computer::PackageManager pm;
  pm.catalog["tool"] = {computer::Package{"tool", "2.0", {}, {{"/x", {1, 2}}}, {"tool"}},
                        computer::Package{"tool", "1.0", {{"lib", ">=1"}}, {}, {}}};
  const Json v = packages_to_value(pm);
  EXPECT_EQ(
      json::to_text(v["catalog"]),
      R"({"tool":[{"dependencies":{},"executables":["tool"],"files":{"/x":[1,2]},"name":"tool","version":"2.0"},)"
      R"({"dependencies":{"lib":">=1"},"executables":[],"files":{},"name":"tool","version":"1.0"}]})");
}

TEST(MachineValue, BreakpointsAndFilters) {
  Json o = Json::object();
  const std::vector<debugger::Breakpoint> points = {{"/a", 1, std::nullopt, true},
                                                    {"/a", 2, "i == 3", false}};
  breakpoints_to_value(o, "points", points);
  exception_filters_to_value(o, "filters", true, false);
  EXPECT_EQ(
      json::to_text(o),
      R"({"filters":{"raised":false,"uncaught":true},"points":[{"enabled":true,"line":1,"path":"/a"},)"
      R"({"condition":"i == 3","enabled":false,"line":2,"path":"/a"}]})");
}

TEST(MachineValue, HomeDir) {
  struct Case {
    std::optional<std::string> home;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {std::nullopt, "/home/alice"}, {"/srv/u//", "/srv/u"},   {"/", ""},
      {"/Users/zoë", "/Users/zoë"},  {"relative", "relative"},
  };
  for (const Case& c : cases) {
    computer::Computer m = bare_machine();
    if (c.home) m.env["HOME"] = *c.home;
    m.env["home"] = "/ignored";  // the name is matched exactly
    EXPECT_EQ(home_dir(m), c.expected) << c.home.value_or("(unset)");
  }
}

}  // namespace
}  // namespace zl::kernel
