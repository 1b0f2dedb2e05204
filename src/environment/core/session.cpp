#include "environment/core/session.hpp"

#include "common/digest.hpp"

namespace zl::environment::inline core {

std::string entry_hash(uint64_t index, const std::string& previous_hash,
                       const RecordedStep& value) {
  json::Writer w;
  w.begin_array();
  w.u64(index);
  w.string(previous_hash);
  json::Codec<RecordedStep>::write(w, value);
  w.end_array();
  return to_hex(sha256(w.text()));
}

void record_step(Journal& journal, RecordedStep step) {
  const uint64_t index = journal.entries.size();
  std::string previous = journal.entries.empty() ? std::string() : journal.entries.back().hash;
  std::string hash = entry_hash(index, previous, step);
  journal.entries.push_back(Entry{index, std::move(previous), std::move(hash), std::move(step)});
}

Result<void> verify_journal(const Journal& journal) {
  uint64_t expected_index = 0;
  std::string expected_previous;
  for (const Entry& entry : journal.entries) {
    if (entry.index != expected_index || entry.previous_hash != expected_previous ||
        entry.hash != entry_hash(entry.index, entry.previous_hash, entry.value))
      return fail(ErrorCode::invalid, "invalid action journal");
    expected_previous = entry.hash;
    ++expected_index;
  }
  return {};
}

}  // namespace zl::environment::inline core
