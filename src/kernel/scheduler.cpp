#include "kernel/scheduler.hpp"

#include <algorithm>
#include <limits>
#include <set>

namespace zl::kernel {

const PendingHttp* task_request(const Task& t) {
  if (const auto* h = std::get_if<task::Http>(&t)) return &h->pending;
  if (const auto* d = std::get_if<task::Delivery>(&t)) return &d->pending;
  return nullptr;
}

Result<uint64_t> Scheduler::schedule(uint64_t now, uint64_t due, uint16_t phase, Task task) {
  if (due < now) return fail(ErrorCode::determinism, "cannot schedule into the past");
  if (next_sequence == std::numeric_limits<uint64_t>::max()) {
    return fail(ErrorCode::determinism, "scheduler sequence overflow");
  }
  const uint64_t sequence = next_sequence++;
  std::deque<Scheduled>& bucket = queue[due];
  // Every queued sequence is below the new one, so the new entry goes after
  // all entries of its phase or a lower one.
  auto pos = std::upper_bound(bucket.begin(), bucket.end(), phase,
                              [](uint16_t p, const Scheduled& s) { return p < s.phase; });
  bucket.insert(pos, Scheduled{due, phase, sequence, std::move(task)});
  return sequence;
}

Result<void> Scheduler::validate(uint64_t now) const {
  std::set<uint64_t> seen;
  for (const auto& [due, bucket] : queue) {
    if (due < now || bucket.empty()) {
      return fail(ErrorCode::determinism, "invalid scheduler deadline or empty bucket");
    }
    const Scheduled* prev = nullptr;
    for (const Scheduled& s : bucket) {
      const bool misordered =
          prev != nullptr &&
          !(prev->phase < s.phase || (prev->phase == s.phase && prev->sequence < s.sequence));
      if (s.due != due || s.sequence >= next_sequence || !seen.insert(s.sequence).second ||
          misordered) {
        return fail(ErrorCode::determinism, "invalid scheduler order or sequence");
      }
      prev = &s;
    }
  }
  return {};
}

std::optional<uint64_t> Scheduler::first_due() const {
  if (queue.empty()) return std::nullopt;
  return queue.begin()->first;
}

std::optional<Scheduled> Scheduler::pop_first() {
  if (queue.empty()) return std::nullopt;
  auto it = queue.begin();
  std::optional<Scheduled> out(std::move(it->second.front()));
  it->second.pop_front();
  if (it->second.empty()) queue.erase(it);
  return out;
}

uint64_t Scheduler::count() const {
  uint64_t n = 0;
  for (const auto& [due, bucket] : queue) n += bucket.size();
  return n;
}

uint64_t Scheduler::count_due(uint64_t deadline) const {
  uint64_t n = 0;
  for (auto it = queue.begin(); it != queue.end() && it->first <= deadline; ++it)
    n += it->second.size();
  return n;
}

}  // namespace zl::kernel
