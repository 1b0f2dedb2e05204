#include "environment/actions/interpreter.hpp"

#include <gtest/gtest.h>

#include "tests/support/action_world.hpp"

namespace zl::environment::actions {
namespace {

using namespace testing;

const SimError k_unsupported = SimError::with_reason(
    ErrorCode::invalid, "unsupported action operation", "unsupported_operation");

class ActionInterpreter : public ::testing::Test {
 protected:
  EnvironmentWorld world = action_world();
  std::string session = open(world, {"filesystem.v1", "terminal.v1"}, {"pc", "box"});
  const ActorSession& state() const { return world.sessions->at(session); }
};

TEST_F(ActionInterpreter, FocusFollowsEveryActionEvenOnesThatFail) {
  ASSERT_EQ(state().focused_machine, "pc");
  EXPECT_TRUE(act(world, session, "filesystem.v1", "list", "box", Json{{"path", "/"}}));
  EXPECT_EQ(state().focused_machine, "box");
  EXPECT_FALSE(act(world, session, "filesystem.v1", "read", "pc", Json::object()));
  EXPECT_EQ(state().focused_machine, "pc");
  // Even a machine outside the session takes the focus.
  EXPECT_FALSE(act(world, session, "nope.v1", "x", "ghost", Json()));
  EXPECT_EQ(state().focused_machine, "ghost");
}

TEST_F(ActionInterpreter, StampsTheDesktopClockOfTheActionsMachine) {
  const uint64_t before = world.kernel.state->clock.tick;
  // Stamped when the action arrives, before the request moves time on.
  ASSERT_TRUE(act(world, session, "http.v1", "request", "pc",
                  Json{{"method", "GET"}, {"url", "http://api.test/"}}));
  const uint64_t after = world.kernel.state->clock.tick;
  ASSERT_GT(after, before);
  EXPECT_EQ(state().machines.at("pc").desktop.clock_us, before);
  ASSERT_TRUE(act(world, session, "filesystem.v1", "list", "box", Json{{"path", "/"}}));
  EXPECT_EQ(state().machines.at("box").desktop.clock_us, after);
  EXPECT_EQ(state().machines.at("pc").desktop.clock_us, before);
}

TEST_F(ActionInterpreter, OperationsOutsideTheTableAreUnsupported) {
  const std::pair<const char*, const char*> pairs[] = {
      {"pointer.v1", "Click"},
      {"pointer.v1", "scroll"},
      {"keyboard.v1", "press"},
      {"http.v1", "get"},
      {"filesystem.v1", "delete"},
      {"filesystem.v1", "Write"},
      {"terminal.v1", "run"},
      {"application.v1", "quit"},
      {"HTTP.v1", "request"},
      {"terminal.v1 ", "execute"},
      {"", ""},
      {"nope.v1", "x"},
  };
  for (const auto& [family, op] : pairs)
    EXPECT_EQ(error_of(act(world, session, family, op, "pc", Json{{"command", "ls"}})),
              k_unsupported)
        << family << " " << op;
}

TEST_F(ActionInterpreter, UnknownSessionChangesNothing) {
  const auto held = world.sessions;
  EXPECT_EQ(error_of(act(world, "session-9", "filesystem.v1", "list", "pc", Json{{"path", "/"}})),
            SimError::with_reason(ErrorCode::denied, "unknown actor session", "unknown_session"));
  EXPECT_TRUE(world.sessions.shares_with(held));
}

TEST_F(ActionInterpreter, SnapshotsKeepTheirFocus) {
  const auto held = world.sessions;
  ASSERT_TRUE(act(world, session, "filesystem.v1", "list", "box", Json{{"path", "/"}}));
  EXPECT_EQ(held->at(session).focused_machine, "pc");
  EXPECT_EQ(state().focused_machine, "box");
}

}  // namespace
}  // namespace zl::environment::actions
