#include "environment/core/context.hpp"

#include <gtest/gtest.h>

#include "tests/support/action_world.hpp"

namespace zl::environment::inline core {
namespace {

using environment::testing::action_world;
using environment::testing::open;

TEST(ActionContext, ReadsWithoutCopyingAndMissesAlike) {
  EnvironmentWorld world = action_world();
  const std::string session = open(world, {"terminal.v1"});
  const auto held = world.sessions;
  struct Case {
    std::string session, machine;
    bool found;
  };
  for (const Case& c :
       {Case{session, "pc", true}, Case{session, "box", false}, Case{"session-9", "pc", false}}) {
    const ActionContext ctx{world, c.session, c.machine, "agent"};
    EXPECT_EQ(ctx.find_machine_session() != nullptr, c.found) << c.session << " " << c.machine;
    EXPECT_EQ(MachineView(ctx).find_machine_session(), ctx.find_machine_session());
    if (!c.found) {
      EXPECT_EQ(ctx.machine_session().error(),
                SimError::make(ErrorCode::denied, "machine unavailable"));
    }
  }
  // Neither the readers nor the refusals took the table for writing.
  EXPECT_TRUE(world.sessions.shares_with(held));

  const ActionContext unknown{world, "session-9", "pc", "agent"};
  const ActionContext ctx{world, session, "pc", "agent"};
  EXPECT_TRUE(ctx.grants("terminal.v1"));
  EXPECT_FALSE(ctx.grants("browser.v1"));
  EXPECT_FALSE(unknown.grants("terminal.v1"));
}

TEST(ActionContext, LooksTheStateUpAfreshAfterTheTableIsReplaced) {
  EnvironmentWorld world = action_world();
  const std::string session = open(world, {"terminal.v1"});
  const ActionContext ctx{world, session, "pc", "agent"};
  const MachineSession* before = ctx.find_machine_session();
  // A snapshot shares the table; the next write clones it, so a pointer
  // taken before the write would read the snapshot's state.
  const auto held = world.sessions;
  MachineSession* writable = ctx.machine_session().value();
  writable->desktop.home = "/elsewhere";
  EXPECT_EQ(before, &held->at(session).machines.at("pc"));
  EXPECT_EQ(ctx.find_machine_session(), writable);
  EXPECT_EQ(ctx.find_machine_session()->desktop.home, "/elsewhere");
  EXPECT_EQ(held->at(session).machines.at("pc").desktop.home, "/home/alice");
}

}  // namespace
}  // namespace zl::environment::inline core
