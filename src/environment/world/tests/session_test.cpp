#include <gtest/gtest.h>

#include <functional>

#include "common/digest.hpp"
#include "environment/core/world.hpp"
#include "environment/world/reset.hpp"
#include "environment/world/sessions.hpp"
#include "kernel/world.hpp"
#include "tests/support/plain_world.hpp"

namespace zl::environment::inline world {
namespace {

RecordedStep step_of(std::string session, std::string op) {
  return RecordedStep{
      std::move(session), {ActionEnvelope{"terminal.v1", std::move(op), "m1", Json()}}, ""};
}

Journal two_steps() {
  Journal journal;
  record_step(journal, step_of("session-0", "run"));
  record_step(journal, step_of("session-1", "type"));
  return journal;
}

TEST(Journal, ChainLinksEachEntryToTheOneBefore) {
  const Journal journal = two_steps();
  ASSERT_EQ(journal.entries.size(), 2u);
  EXPECT_EQ(journal.entries[0].index, 0u);
  EXPECT_EQ(journal.entries[0].previous_hash, "");
  EXPECT_EQ(journal.entries[1].previous_hash, journal.entries[0].hash);
  // The hashed text: index, quoted previous hash, the step with its fields in order.
  EXPECT_EQ(journal.entries[0].hash,
            to_hex(sha256(R"([0,"",{"session":"session-0","actions":[{"family":"terminal.v1",)"
                          R"("op":"run","machine":"m1","payload":null}],"state_hash":""}])")));
  EXPECT_TRUE(verify_journal(journal));
  EXPECT_TRUE(verify_journal(Journal{}));
}

TEST(Journal, AnyBrokenLinkIsRefused) {
  const std::vector<std::pair<const char*, std::function<void(std::vector<Entry>&)>>> breaks = {
      {"index", [](std::vector<Entry>& j) { j[0].index = 1; }},
      {"previous hash", [](std::vector<Entry>& j) { j[0].previous_hash = j[1].hash; }},
      {"upper-case hash",
       [](std::vector<Entry>& j) {
         for (char& c : j[1].hash) c = static_cast<char>(std::toupper(c));
       }},
      {"edited step", [](std::vector<Entry>& j) { j[1].value.state_hash = "0"; }},
      {"edited payload", [](std::vector<Entry>& j) { j[0].value.actions[0].payload = 1; }},
      {"swapped", [](std::vector<Entry>& j) { std::swap(j[0], j[1]); }},
      {"dropped first", [](std::vector<Entry>& j) { j.erase(j.begin()); }},
      // An edit whose entry is sealed again with its own hash still breaks the
      // link the next entry holds.
      {"re-sealed edit",
       [](std::vector<Entry>& j) {
         j[0].value.state_hash = "0";
         j[0].hash = entry_hash(0, "", j[0].value);
       }},
      {"re-sealed previous hash",
       [](std::vector<Entry>& j) {
         j[1].previous_hash = j[1].hash;
         j[1].hash = entry_hash(1, j[1].previous_hash, j[1].value);
       }},
  };
  for (const auto& [name, apply] : breaks) {
    // The journal's entries never change once appended, so the broken one is
    // built from edited copies, as a tampered text would read back.
    const Journal sound = two_steps();
    std::vector<Entry> entries(sound.entries.begin(), sound.entries.end());
    apply(entries);
    Journal journal;
    for (Entry& entry : entries) journal.entries.push_back(std::move(entry));
    const auto verified = verify_journal(journal);
    ASSERT_FALSE(verified) << name;
    EXPECT_EQ(verified.error(), SimError::make(ErrorCode::invalid, "invalid action journal"))
        << name;
  }
}

// ---- pruning sessions to the kernel's computers ------------------------------

EnvironmentWorld world_with(std::vector<std::string> computers) {
  return environment::testing::plain_world({.machines = std::move(computers), .family = ""});
}

ActorSession session_on(std::vector<std::string> machines, std::string focused) {
  ActorSession s;
  s.config.actor = "a";
  s.config.machines = machines;
  for (const auto& m : machines) s.machines[m].desktop.home = "/home/" + m;
  s.focused_machine = std::move(focused);
  return s;
}

TEST(RemoveComputer, SessionsFollowTheKernelsComputers) {
  EnvironmentWorld world = world_with({"m1"});
  auto& sessions = world.sessions.mut();
  sessions["s-focus-moves"] = session_on({"m1", "m2"}, "m2");
  sessions["s-focus-stays"] = session_on({"m1", "m2"}, "m1");
  sessions["s-gone"] = session_on({"m2", "m2"}, "m2");
  sessions["s-untouched"] = session_on({"m1"}, "m1");
  const auto before = world.sessions;

  remove_computer(world);

  const auto& after = *world.sessions;
  ASSERT_EQ(after.size(), 3u);
  EXPECT_FALSE(after.contains("s-gone"));
  for (const char* id : {"s-focus-moves", "s-focus-stays", "s-untouched"}) {
    EXPECT_EQ(after.at(id).config.machines, std::vector<std::string>{"m1"}) << id;
    EXPECT_EQ(after.at(id).machines.size(), 1u) << id;
    EXPECT_EQ(after.at(id).focused_machine, "m1") << id;
  }
  EXPECT_EQ(after.at("s-focus-moves").machines.at("m1").desktop.home, "/home/m1");
  // The table held by an earlier capture is not changed.
  EXPECT_EQ(before->size(), 4u);
}

TEST(RemoveComputer, NothingToPruneKeepsTheTableShared) {
  EnvironmentWorld world = world_with({"m1"});
  world.sessions.mut()["s"] = session_on({"m1"}, "m1");
  const auto captured = world.sessions;
  remove_computer(world);
  EXPECT_TRUE(world.sessions.shares_with(captured));
}

}  // namespace
}  // namespace zl::environment::inline world
