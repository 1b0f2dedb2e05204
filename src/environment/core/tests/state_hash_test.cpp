#include "environment/core/state_hash.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/digest.hpp"
#include "environment/core/snapshot.hpp"
#include "environment/core/trajectory.hpp"
#include "environment/core/world.hpp"
#include "environment/world/sessions.hpp"
#include "kernel/digest.hpp"
#include "kernel/journal.hpp"
#include "kernel/world.hpp"
#include "tests/support/plain_world.hpp"

namespace zl::environment::inline core {
namespace {

EnvironmentWorld make_world() { return environment::testing::plain_world(); }

std::string sha_hex(std::string_view text) { return to_hex(sha256(text)); }

// The `sessions` member of the export, as it stands in the text.
std::string exported_sessions(const EnvironmentWorld& world) {
  const std::string text = export_snapshot(world).value();
  const size_t start = text.find(",\"sessions\":") + 12;
  const size_t end = text.find(",\"next_session\":", start);
  return text.substr(start, end - start);
}

TEST(StateHash, IsTheDigestOfKernelSessionsAndCounter) {
  EnvironmentWorld world = make_world();
  const std::string kernel_digest = kernel::write_state_json(world.kernel).value();
  const std::string empty = state_hash(world).value();
  EXPECT_EQ(empty, sha_hex("[\"" + kernel_digest + "\",{},0]"));
  EXPECT_EQ(state_hash(world).value(), empty);

  // Opening a session changes it before any action: the table and the counter.
  ASSERT_TRUE(open_session(world, EnvironmentConfig{"agent", {"m1"}, {}, {}, 3}));
  const std::string one = state_hash(world).value();
  EXPECT_NE(one, empty);
  EXPECT_EQ(one, sha_hex("[\"" + kernel::write_state_json(world.kernel).value() + "\"," +
                         exported_sessions(world) + ",1]"));

  // Only the counter moved.
  world.next_session = 10;
  EXPECT_EQ(state_hash(world).value(),
            sha_hex("[\"" + kernel::write_state_json(world.kernel).value() + "\"," +
                    exported_sessions(world) + ",10]"));
}

TEST(StateHash, CoversNeitherJournalNorModules) {
  EnvironmentWorld world = make_world();
  ASSERT_TRUE(open_session(world, EnvironmentConfig{"agent", {"m1"}, {}, {}, 3}));
  const std::string before = state_hash(world).value();
  record_step(world.journal.mut(), RecordedStep{"session-0", {}, ""});
  world.verify_steps = true;
  world.action_modules["x.v1"] = InterfaceModule{};
  EXPECT_EQ(state_hash(world).value(), before);
  world.sessions.mut().at("session-0").machines.at("m1").desktop.windows[1].title = "t";
  EXPECT_NE(state_hash(world).value(), before);
}

TEST(StateHash, TextsAreHashedInTheirEscapedForm) {
  EnvironmentWorld world = make_world();
  const std::string actor = "a\"b\\c\n\x01\x7f\xc3\xa9";
  ASSERT_TRUE(open_session(world, EnvironmentConfig{actor, {"m1"}, {}, {}, 3}));
  const std::string sessions = exported_sessions(world);
  EXPECT_NE(sessions.find(R"("actor":"a\"b\\c\n\u0001)"
                          "\x7f\xc3\xa9\""),
            std::string::npos)
      << sessions;
  const std::string hash = state_hash(world).value();
  EXPECT_EQ(hash.size(), 64u);
  EXPECT_EQ(hash.find_first_not_of("0123456789abcdef"), std::string::npos);
  world.sessions.mut().at("session-0").config.actor = "a\"b\\c\n\x02\x7f\xc3\xa9";
  EXPECT_NE(state_hash(world).value(), hash);
}

// The hash worked out from scratch, memo or not.
std::string hash_from_scratch(const EnvironmentWorld& world) {
  return sha_hex("[\"" + kernel::write_state_json(world.kernel).value() + "\"," +
                 exported_sessions(world) + "," + std::to_string(world.next_session) + "]");
}

TEST(StateHash, RememberedHashIsForgottenByEveryWrite) {
  struct Case {
    const char* name;
    std::function<void(EnvironmentWorld&, const Snapshot&)> change;
  };
  const Case cases[] = {
      {"session table written",
       [](EnvironmentWorld& w, const Snapshot&) {
         w.sessions.mut().at("session-0").focused_machine = "elsewhere";
       }},
      {"session table written while shared",
       [](EnvironmentWorld& w, const Snapshot&) {
         const SessionTable keep = w.sessions;
         w.sessions.mut().at("session-0").config.actor = "other";
       }},
      {"session table replaced", [](EnvironmentWorld& w, const Snapshot&) { w.sessions.set({}); }},
      {"session table assigned",
       [](EnvironmentWorld& w, const Snapshot&) {
         w.sessions = Cow<std::map<std::string, ActorSession>>();
       }},
      {"counter moved", [](EnvironmentWorld& w, const Snapshot&) { w.next_session = 7; }},
      {"kernel state written",
       [](EnvironmentWorld& w, const Snapshot&) { w.kernel.state.mut().clock.tick += 5; }},
      {"kernel journal appended",
       [](EnvironmentWorld& w, const Snapshot&) {
         kernel::journal_append(w.kernel, "test.note", std::nullopt, std::nullopt, Json());
       }},
      {"earlier snapshot restored",
       [](EnvironmentWorld& w, const Snapshot& before) { ASSERT_TRUE(restore(w, before)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EnvironmentWorld world = make_world();
    const Snapshot before = snapshot(world);
    ASSERT_TRUE(open_session(world, EnvironmentConfig{"agent", {"m1"}, {}, {}, 3}));
    const std::string remembered = state_hash(world).value();
    ASSERT_TRUE(world.sessions.memo());
    c.change(world, before);
    const std::string now = state_hash(world).value();
    EXPECT_NE(now, remembered);
    EXPECT_EQ(now, hash_from_scratch(world));
  }
}

TEST(StateHash, ForkAndRestoreOfAHashedWorldAnswerFromMemory) {
  EnvironmentWorld world = make_world();
  ASSERT_TRUE(open_session(world, EnvironmentConfig{"agent", {"m1"}, {}, {}, 3}));
  const std::string hash = state_hash(world).value();
  const Snapshot s = snapshot(world);

  EnvironmentWorld forked = fork(world, s).value();
  EXPECT_EQ(forked.sessions.memo(), world.sessions.memo());
  EXPECT_EQ(state_hash(forked).value(), hash);

  // The fork's writes leave the original's memory alone, and the other way round.
  forked.sessions.mut().at("session-0").focused_machine = "elsewhere";
  EXPECT_EQ(state_hash(forked).value(), hash_from_scratch(forked));
  EXPECT_EQ(state_hash(world).value(), hash);

  world.next_session = 9;
  EXPECT_NE(state_hash(world).value(), hash);
  ASSERT_TRUE(restore(world, s));
  EXPECT_EQ(world.sessions.memo(), s.sessions.memo());
  EXPECT_EQ(state_hash(world).value(), hash);
}

TEST(Trajectory, CopiesTheKernelJournalInOrder) {
  EnvironmentWorld world = make_world();
  EXPECT_TRUE(trajectory(world).empty());
  kernel::journal_append(world.kernel, "test.bare", std::nullopt, std::nullopt, Json());
  Json data = Json::object();
  data["z"] = Json::array({3, 1, 2});
  data["a"] = "x";
  kernel::journal_append(world.kernel, "test.full", "m1", "", data);

  const auto records = trajectory(world);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].sequence, 0u);
  EXPECT_EQ(records[1].sequence, 1u);
  EXPECT_EQ(records[0].kind, "test.bare");
  EXPECT_FALSE(records[0].machine);
  EXPECT_FALSE(records[0].actor);
  EXPECT_EQ(records[1].machine, "m1");
  EXPECT_EQ(records[1].actor, std::optional<std::string>(""));
  EXPECT_EQ(records[1].data, data);
  EXPECT_EQ(trajectory(world).size(), records.size());
  EXPECT_EQ(kernel::to_value(trajectory(world)[1]), kernel::to_value(records[1]));
  // The copy is the caller's: the journal is not shortened or marked.
  EXPECT_EQ(world.kernel.state->events->size(), 2u);
}

}  // namespace
}  // namespace zl::environment::inline core
