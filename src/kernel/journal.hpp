#pragma once
// The world's history: an append-only list of records.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/codec_fwd.hpp"
#include "common/json.hpp"
#include "common/shared_log.hpp"

namespace zl::kernel {

struct Kernel;

struct EventRecord {
  uint64_t sequence = 0;  // position in the journal
  uint64_t tick = 0;
  std::string kind;  // dotted name, e.g. "http.submitted"
  std::optional<std::string> machine;
  std::optional<std::string> actor;
  // Bytes in it (written files, HTTP bodies) are held as binary values,
  // stored once and shared with the file they were written to; they read
  // and export as arrays of numbers (see data_value).
  Json data;
};
ZL_JSON_DECLARE(EventRecord);

// Snapshots and forks share the records; an append after sharing copies at
// most one chunk of them.
using Journal = SharedLog<EventRecord>;

// Appends one record at the current tick. Bytes in `data` are best held as
// a binary value: they stay bytes in memory and read back as numbers.
void journal_append(Kernel& kernel, std::string_view kind, std::optional<std::string> machine,
                    std::optional<std::string> actor, Json data);

Json to_value(const EventRecord& record);
// The record's data as the journal reads back and exports it: bytes held as
// bytes (written files, HTTP bodies) come out as arrays of numbers.
Json data_value(const EventRecord& record);

}  // namespace zl::kernel
