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

// Branches that share records across and inside chunks: each sees its own
// records after the point where they parted, and the records before it stay
// shared rather than copied.
TEST(Journal, BranchesKeepTheirOwnRecordsAcrossChunks) {
  for (const uint64_t parted_at : {0u, 1u, 255u, 256u, 257u, 600u}) {
    SCOPED_TRACE(parted_at);
    Kernel k;
    for (uint64_t i = 0; i < parted_at; ++i)
      journal_append(k, "before", std::nullopt, std::nullopt, Json(i));
    const Kernel branch_a = k;
    Kernel branch_b = k;
    for (uint64_t i = 0; i < 300; ++i) {
      journal_append(k, "a", std::nullopt, std::nullopt, Json(i));
      journal_append(branch_b, "b", std::nullopt, std::nullopt, Json(i));
    }
    EXPECT_EQ(branch_a.state->events->size(), parted_at);
    for (const Kernel* branch : {&k, &branch_b}) {
      const Journal& events = *branch->state->events;
      ASSERT_EQ(events.size(), parted_at + 300);
      uint64_t n = 0;
      for (const EventRecord& e : events) {
        EXPECT_EQ(e.sequence, n);
        const bool before = n < parted_at;
        EXPECT_EQ(e.kind, before ? "before" : branch == &k ? "a" : "b");
        EXPECT_EQ(e.data, Json(before ? n : n - parted_at));
        ++n;
      }
      EXPECT_EQ(n, events.size());
    }
    if (parted_at > 0) {
      EXPECT_EQ(&(*k.state->events)[0], &(*branch_b.state->events)[0]);
    }
  }
}

TEST(Journal, AppendingUnsharedDoesNotCopyTheList) {
  Kernel k;
  journal_append(k, "a", std::nullopt, std::nullopt, Json::object());
  const Journal* list = &*k.state->events;
  journal_append(k, "b", std::nullopt, std::nullopt, Json::object());
  EXPECT_EQ(&*k.state->events, list);
}

}  // namespace
}  // namespace zl::kernel
