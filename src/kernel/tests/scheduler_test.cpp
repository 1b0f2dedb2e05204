#include "kernel/scheduler.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace zl::kernel {
namespace {

Task callback(std::string token) {
  return task::Callback{"svc", "actor", "node", std::move(token), protocol::ServiceEffectResult{}};
}

std::string token_of(const Scheduled& s) { return std::get<task::Callback>(s.value).token; }

// Drains the queue and lists the tokens in run order.
std::vector<std::string> run_order(Scheduler s) {
  std::vector<std::string> out;
  while (auto next = s.pop_first()) out.push_back(token_of(*next));
  return out;
}

TEST(SchedulerQueue, RunsByDueThenPhaseThenSequence) {
  struct Entry {
    uint64_t due;
    uint16_t phase;
    const char* token;
  };
  struct Case {
    const char* name;
    std::vector<Entry> entries;
    std::vector<std::string> order;
  };
  const Case cases[] = {
      {"same tick keeps submission order",
       {{5, 1, "a"}, {5, 1, "b"}, {5, 1, "c"}},
       {"a", "b", "c"}},
      {"answer after requests of its tick",
       {{5, 2, "answer"}, {5, 1, "r1"}, {5, 1, "r2"}},
       {"r1", "r2", "answer"}},
      {"request goes before an earlier callback",
       {{7, 3, "cb"}, {7, 1, "req"}, {7, 2, "del"}},
       {"req", "del", "cb"}},
      {"earlier due first whatever the phase",
       {{9, 1, "late"}, {8, 3, "early"}, {10, 0, "last"}},
       {"early", "late", "last"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scheduler s;
    uint64_t expected_sequence = 0;
    for (const Entry& e : c.entries) {
      EXPECT_EQ(s.schedule(0, e.due, e.phase, callback(e.token)).value(), expected_sequence++);
    }
    EXPECT_EQ(s.next_sequence, c.entries.size());
    EXPECT_TRUE(s.validate(0).has_value());
    EXPECT_EQ(run_order(s), c.order);
  }
}

TEST(SchedulerQueue, RefusalsDropTheTask) {
  Scheduler s;
  EXPECT_TRUE(s.schedule(10, 10, 1, callback("now")).has_value());
  auto past = s.schedule(10, 9, 1, callback("past"));
  ASSERT_FALSE(past.has_value());
  EXPECT_EQ(past.error().message, "cannot schedule into the past");

  s.next_sequence = std::numeric_limits<uint64_t>::max();
  auto overflow = s.schedule(10, 11, 1, callback("overflow"));
  ASSERT_FALSE(overflow.has_value());
  EXPECT_EQ(overflow.error().message, "scheduler sequence overflow");
  EXPECT_EQ(s.next_sequence, std::numeric_limits<uint64_t>::max());
  EXPECT_EQ(s.count(), 1u);
  EXPECT_EQ(s.queue.size(), 1u);
}

TEST(SchedulerQueue, PopAndCounts) {
  Scheduler s;
  EXPECT_FALSE(s.first_due().has_value());
  EXPECT_FALSE(s.pop_first().has_value());
  ASSERT_TRUE(s.schedule(0, 4, 1, callback("a")).has_value());
  ASSERT_TRUE(s.schedule(0, 4, 1, callback("b")).has_value());
  ASSERT_TRUE(s.schedule(0, 6, 1, callback("c")).has_value());
  EXPECT_EQ(s.first_due(), 4u);
  EXPECT_EQ(s.count(), 3u);
  EXPECT_EQ(s.count_due(3), 0u);
  EXPECT_EQ(s.count_due(4), 2u);
  EXPECT_EQ(s.count_due(100), 3u);

  auto first = s.pop_first();
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->due, 4u);
  EXPECT_EQ(first->sequence, 0u);
  s.pop_first();
  // an emptied bucket disappears
  EXPECT_EQ(s.queue.size(), 1u);
  EXPECT_EQ(s.first_due(), 6u);
}

TEST(SchedulerQueue, ValidateChecksCheckpointedQueues) {
  const std::string deadline = "invalid scheduler deadline or empty bucket";
  const std::string order = "invalid scheduler order or sequence";
  auto entry = [](uint64_t due, uint16_t phase, uint64_t sequence) {
    return Scheduled{due, phase, sequence, callback("t")};
  };
  struct Case {
    const char* name;
    uint64_t now;
    uint64_t next_sequence;
    std::map<uint64_t, std::deque<Scheduled>> queue;
    std::string error;  // empty: accepted
  };
  const Case cases[] = {
      {"phases ascending", 5, 2, {{5, {entry(5, 0, 1), entry(5, 1, 0)}}}, ""},
      {"phases descending", 5, 2, {{5, {entry(5, 1, 0), entry(5, 0, 1)}}}, order},
      {"same phase, sequences descending", 5, 2, {{5, {entry(5, 1, 1), entry(5, 1, 0)}}}, order},
      {"bucket before the clock", 6, 1, {{5, {entry(5, 1, 0)}}}, deadline},
      {"empty bucket", 0, 1, {{5, {}}}, deadline},
      {"misfiled entry", 0, 1, {{5, {entry(6, 1, 0)}}}, order},
      {"sequence not below the counter", 0, 1, {{5, {entry(5, 1, 1)}}}, order},
      {"sequence repeated across buckets",
       0,
       3,
       {{5, {entry(5, 1, 2)}}, {6, {entry(6, 1, 2)}}},
       order},
      {"empty queue", 100, 0, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scheduler s;
    s.next_sequence = c.next_sequence;
    s.queue = c.queue;
    auto checked = s.validate(c.now);
    if (c.error.empty()) {
      EXPECT_TRUE(checked.has_value());
    } else {
      ASSERT_FALSE(checked.has_value());
      EXPECT_EQ(checked.error(), SimError::make(ErrorCode::determinism, c.error));
    }
  }
}

}  // namespace
}  // namespace zl::kernel
