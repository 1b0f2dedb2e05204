#pragma once
// The queue of future work: buckets by due tick, each in ascending
// (phase, sequence) order.

#include <cstdint>
#include <deque>
#include <expected>
#include <map>
#include <optional>
#include <string>

#include "common/codec_fwd.hpp"
#include "common/error.hpp"
#include "kernel/task.hpp"

namespace zl::kernel {

struct Scheduled {
  uint64_t due = 0;
  uint16_t phase = 0;
  uint64_t sequence = 0;
  Task value;
};
ZL_JSON_DECLARE(Scheduled);

struct Scheduler {
  uint64_t next_sequence = 0;
  std::map<uint64_t, std::deque<Scheduled>> queue;  // never holds an empty bucket

  // Queues `task` at `due`; answers its sequence, or the refusal text
  // ("cannot schedule into the past", "scheduler sequence overflow").
  Result<uint64_t> schedule(uint64_t now, uint64_t due, uint16_t phase, Task task);
  // Checks the invariants of a queue read back from elsewhere; `now` is the
  // clock it is to run under.
  Result<void> validate(uint64_t now) const;

  // Earliest due tick, if anything is queued.
  std::optional<uint64_t> first_due() const;
  // Takes the first entry of the earliest bucket (dropping the bucket when it
  // empties); nothing when the queue is empty.
  std::optional<Scheduled> pop_first();
  // Entries in the whole queue, and those due at or before `deadline`.
  uint64_t count() const;
  uint64_t count_due(uint64_t deadline) const;
};
ZL_JSON_DECLARE(Scheduler);

}  // namespace zl::kernel
