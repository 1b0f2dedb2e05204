#include "kernel/journal.hpp"

#include <gtest/gtest.h>

#include "kernel/kernel.hpp"

namespace zl::kernel {
namespace {

TEST(Journal, AppendsWithSequenceTickAndExactData) {
  Kernel k;
  journal_append(k, "filesystem.mkdir", "pc", "agent", Json{{"path", "/tmp/x"}});
  k.state.mut().clock.tick = 250;
  journal_append(k, "topology.computer_removed", "pc", std::nullopt, Json{{"node", "pc"}});
  journal_append(k, "terminal.input", std::nullopt, std::nullopt, Json{{"command", "ls"}});

  const auto& events = *k.state->events;
  ASSERT_EQ(events.size(), 3u);
  const Json expected = Json::array({
      {{"sequence", 0u},
       {"tick", 0u},
       {"kind", "filesystem.mkdir"},
       {"machine", "pc"},
       {"actor", "agent"},
       {"data", {{"path", "/tmp/x"}}}},
      {{"sequence", 1u},
       {"tick", 250u},
       {"kind", "topology.computer_removed"},
       {"machine", "pc"},
       {"actor", nullptr},
       {"data", {{"node", "pc"}}}},
      {{"sequence", 2u},
       {"tick", 250u},
       {"kind", "terminal.input"},
       {"machine", nullptr},
       {"actor", nullptr},
       {"data", {{"command", "ls"}}}},
  });
  Json written = Json::array();
  for (const EventRecord& e : events) written.push_back(to_value(e));
  EXPECT_EQ(written, expected);
}

TEST(Journal, SnapshotKeepsTheListItSaw) {
  Kernel k;
  journal_append(k, "a", std::nullopt, std::nullopt, Json::object());
  const Cow<State> snapshot = k.state;

  journal_append(k, "b", std::nullopt, std::nullopt, Json::object());
  EXPECT_EQ(snapshot->events->size(), 1u);
  EXPECT_EQ(k.state->events->size(), 2u);

  // back at the snapshot, the next record follows the snapshot's last one
  k.state = snapshot;
  journal_append(k, "c", std::nullopt, std::nullopt, Json::object());
  EXPECT_EQ(snapshot->events->size(), 1u);
  ASSERT_EQ(k.state->events->size(), 2u);
  EXPECT_EQ(k.state->events->back().sequence, 1u);
  EXPECT_EQ(k.state->events->back().kind, "c");
}

TEST(Journal, AppendingUnsharedDoesNotCopyTheList) {
  Kernel k;
  journal_append(k, "a", std::nullopt, std::nullopt, Json::object());
  const std::vector<EventRecord>* list = &*k.state->events;
  journal_append(k, "b", std::nullopt, std::nullopt, Json::object());
  EXPECT_EQ(&*k.state->events, list);
}

}  // namespace
}  // namespace zl::kernel
