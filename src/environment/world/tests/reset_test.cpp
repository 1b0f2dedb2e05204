#include "environment/world/reset.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "environment/core/snapshot.hpp"
#include "environment/core/state_hash.hpp"
#include "environment/core/trajectory.hpp"
#include "environment/core/world.hpp"
#include "environment/world/sessions.hpp"
#include "kernel/journal.hpp"
#include "kernel/topology.hpp"
#include "kernel/world.hpp"
#include "tests/support/plain_world.hpp"

namespace zl::environment::inline world {
namespace {

// Machines m1 and m2 show an Ubuntu desktop to sessions granted
// "application.v1"; `blocked` puts a file where m2's trash folder needs a
// directory.
EnvironmentWorld make_world(bool blocked = false) {
  return environment::testing::plain_world({.machines = {"m1", "m2"},
                                            .profile = "virtual-ubuntu",
                                            .edit = [&](protocol::ComputerDefinition& c) {
                                              if (blocked && c.id == "m2")
                                                c.initial_files["/home/ada/.local"] = "in the way";
                                            }});
}

EnvironmentConfig config(std::vector<std::string> machines, std::vector<std::string> actions = {}) {
  return EnvironmentConfig{"agent", std::move(machines), std::move(actions), {"semantic.v1"}, 5};
}

std::string open(EnvironmentWorld& world, const EnvironmentConfig& c) {
  auto id = open_session(world, c);
  if (!id) ADD_FAILURE() << id.error().display();
  return id.value_or("");
}

void add_laptop(EnvironmentWorld& world) {
  protocol::ComputerDefinition laptop;
  laptop.id = "laptop";
  laptop.profile = "virtual-ubuntu";
  laptop.address = "10.0.0.9";
  laptop.user = "bo";
  ASSERT_TRUE(kernel::add_computer(world.kernel, laptop,
                                   {"laptop", "10.0.0.9", protocol::NodeZone::local}, {}));
}

// ---- pruning sessions to the kernel's computers ------------------------------

ActorSession session_on(std::vector<std::string> grants, std::vector<std::string> states,
                        std::string focused) {
  ActorSession s;
  s.config = config(std::move(grants));
  for (const auto& m : states) s.machines[m].desktop.home = "/home/" + m;
  s.focused_machine = std::move(focused);
  return s;
}

TEST(RemoveComputer, SessionsFollowTheKernelsComputers) {
  struct Case {
    const char* name;
    ActorSession before;
    std::optional<ActorSession> after;  // none: the session is removed
  };
  const std::vector<Case> cases = {
      {"focus on the lost machine moves to the first",
       session_on({"m1", "gone"}, {"m1", "gone"}, "gone"), session_on({"m1"}, {"m1"}, "m1")},
      {"focus on a kept machine stays",
       session_on({"gone", "m2", "m1"}, {"gone", "m1", "m2"}, "m1"),
       session_on({"m2", "m1"}, {"m1", "m2"}, "m1")},
      {"only lost machines, even listed twice", session_on({"gone", "gone"}, {"gone"}, "gone"),
       std::nullopt},
      {"a kept repeated grant stays twice",
       session_on({"m2", "gone", "m2"}, {"m2", "gone"}, "gone"),
       session_on({"m2", "m2"}, {"m2"}, "m2")},
      {"focus on a granted machine without state moves",
       session_on({"m1", "m2", "gone"}, {"m1"}, "m2"), session_on({"m1", "m2"}, {"m1"}, "m1")},
      {"state of an ungranted machine is dropped", session_on({"m2"}, {"m1", "m2"}, "m1"),
       session_on({"m2"}, {"m2"}, "m2")},
  };
  EnvironmentWorld world = make_world();
  auto& table = world.sessions.mut();
  for (size_t i = 0; i < cases.size(); ++i) table["s" + std::to_string(i)] = cases[i].before;
  table["untouched"] = session_on({"m1"}, {"m1"}, "m1");
  const auto captured = world.sessions;

  remove_computer(world);

  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    const auto found = world.sessions->find("s" + std::to_string(i));
    ASSERT_EQ(found != world.sessions->end(), cases[i].after.has_value());
    if (cases[i].after) {
      EXPECT_EQ(found->second, *cases[i].after);
    }
  }
  EXPECT_EQ(world.sessions->at("untouched"), session_on({"m1"}, {"m1"}, "m1"));
  EXPECT_EQ(captured->size(), cases.size() + 1);
  EXPECT_EQ(captured->at("s0"), cases[0].before);
  EXPECT_EQ(world.next_session, 0u);
}

TEST(RemoveComputer, ATableInLineStaysShared) {
  EnvironmentWorld world = make_world();
  remove_computer(world);
  EXPECT_TRUE(world.sessions->empty());
  open(world, config({"m1", "m2"}));
  const auto captured = world.sessions;
  remove_computer(world);
  EXPECT_TRUE(world.sessions.shares_with(captured));
}

TEST(RemoveComputer, AfterTheKernelRemovedTheComputer) {
  EnvironmentWorld world = make_world();
  add_laptop(world);
  const std::string shared = open(world, config({"m1", "laptop"}));
  const std::string alone = open(world, config({"laptop"}));
  world.sessions.mut().at(shared).focused_machine = "laptop";
  const std::string with_both = state_hash(world).value();

  ASSERT_TRUE(kernel::remove_computer(world.kernel, "laptop"));
  remove_computer(world);

  EXPECT_EQ(find_session(world, alone).error().reason, "unknown_session");
  const ActorSession& kept = *find_session(world, shared).value();
  EXPECT_EQ(kept.config.machines, std::vector<std::string>{"m1"});
  EXPECT_EQ(kept.focused_machine, "m1");
  EXPECT_NE(state_hash(world).value(), with_both);
  EXPECT_EQ(world.next_session, 2u);
}

// ---- reset ---------------------------------------------------------------------

TEST(Reset, WorldWithoutSessions) {
  EnvironmentWorld world = make_world();
  record_step(world.journal.mut(), RecordedStep{"session-9", {}, ""});
  const Snapshot before = snapshot(world);
  kernel::journal_append(world.kernel, "test.event", std::nullopt, std::nullopt, Json());
  ASSERT_TRUE(reset(world, 0));
  EXPECT_TRUE(world.journal->entries.empty());
  EXPECT_EQ(before.journal->entries.size(), 1u);
  EXPECT_TRUE(world.sessions.shares_with(before.sessions));
  EXPECT_TRUE(trajectory(world).empty());
  EXPECT_EQ(world.kernel.host_generation, 1u);
}

TEST(Reset, SessionsGetFreshStateOnTheirFirstMachine) {
  EnvironmentWorld world = make_world();
  add_laptop(world);
  const std::string both = open(world, config({"m2", "m1"}, {"application.v1"}));
  const std::string same = open(world, config({"m1"}, {"application.v1", "http.v1"}));
  const std::string laptop_only = open(world, config({"laptop"}));
  {
    auto& table = world.sessions.mut();
    table.at(both).focused_machine = "m1";
    table.at(both).machines.at("m1").desktop.windows[1].title = "before";
    table.at(both).machines.at("m2").browser.tabs.push_back(browser::Tab{});
    table.at(same).machines.at("m1").focused_input = "q";
  }
  record_step(world.journal.mut(), RecordedStep{both, {}, ""});
  const Snapshot before = snapshot(world);

  ASSERT_TRUE(reset(world, 7));

  EXPECT_EQ(find_session(world, laptop_only).error().message, "unknown actor session");
  const ActorSession& b = *find_session(world, both).value();
  const ActorSession& s = *find_session(world, same).value();
  EXPECT_EQ(b.focused_machine, "m2");
  EXPECT_EQ(b.config, before.sessions->at(both).config);
  EXPECT_EQ(s.config, before.sessions->at(same).config);
  // Equal, as opening gives them: the desktop family recorded, nothing open.
  EXPECT_EQ(b.machines.at("m1"), s.machines.at("m1"));
  EXPECT_TRUE(b.machines.at("m1").desktop.windows.empty());
  EXPECT_EQ(b.machines.at("m1").desktop.theme, 2);
  EXPECT_EQ(b.machines.at("m2").browser.tabs.size(), 1u);
  EXPECT_FALSE(s.machines.at("m1").focused_input);
  // The home folders are made again in the rebuilt kernel.
  EXPECT_TRUE(kernel::find_computer(world.kernel, "m1").value()->vfs.exists("/home/ada/Desktop"));

  EXPECT_TRUE(world.journal->entries.empty());
  record_step(world.journal.mut(), RecordedStep{both, {}, ""});
  EXPECT_EQ(world.journal->entries[0].index, 0u);
  EXPECT_EQ(world.journal->entries[0].previous_hash, "");
  EXPECT_EQ(open(world, config({"m1"})), "session-3");
  // What a snapshot captured before the reset is still there.
  EXPECT_EQ(before.journal->entries.size(), 1u);
  EXPECT_EQ(before.sessions->at(both).machines.at("m1").desktop.windows.size(), 1u);
  EXPECT_TRUE(before.sessions->contains(laptop_only));
}

TEST(Reset, WithTheBuildSeedMatchesAFreshWorld) {
  EnvironmentWorld world = make_world();
  open(world, config({"m1"}, {"application.v1"}));
  world.sessions.mut().at("session-0").machines.at("m1").desktop.windows[1].title = "x";
  kernel::journal_append(world.kernel, "test.event", "m1", "agent", Json());
  ASSERT_TRUE(reset(world, 0));

  EnvironmentWorld fresh = make_world();
  open(fresh, config({"m1"}, {"application.v1"}));
  EXPECT_EQ(state_hash(world).value(), state_hash(fresh).value());
}

TEST(Reset, RefusedRebuildChangesNothing) {
  EnvironmentWorld world = make_world();
  open(world, config({"m1"}));
  record_step(world.journal.mut(), RecordedStep{"session-0", {}, ""});
  world.kernel.host_generation = std::numeric_limits<uint64_t>::max();
  const std::string before = state_hash(world).value();
  const auto journal = world.journal;
  EXPECT_EQ(reset(world, 3).error(),
            SimError::make(ErrorCode::invalid, "host generation exhausted"));
  EXPECT_EQ(state_hash(world).value(), before);
  EXPECT_TRUE(world.journal.shares_with(journal));
}

TEST(Reset, FailingHomeFoldersStopAtTheSessionThatFails) {
  EnvironmentWorld world = make_world(/*blocked=*/true);
  const std::string first = open(world, config({"m1"}, {"application.v1"}));
  // Opening on m2 already fails on the file in the way; the session stays.
  ASSERT_FALSE(open_session(world, config({"m2"}, {"application.v1"})));
  const std::string third = "session-2";
  open(world, config({"m1"}, {"application.v1"}));
  record_step(world.journal.mut(), RecordedStep{first, {}, ""});

  const auto reset_result = reset(world, 0);
  ASSERT_FALSE(reset_result);
  EXPECT_EQ(reset_result.error().code, ErrorCode::computer);
  EXPECT_EQ(world.kernel.host_generation, 1u);
  EXPECT_EQ(world.sessions->at(first).machines.at("m1").desktop.theme, 2);
  // The sessions after the failing one are reset but not prepared again.
  EXPECT_FALSE(world.sessions->at(third).machines.at("m1").desktop.theme);
  EXPECT_EQ(world.journal->entries.size(), 1u);
}

}  // namespace
}  // namespace zl::environment::inline world
