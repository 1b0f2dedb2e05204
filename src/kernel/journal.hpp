#pragma once
// The world's history: an append-only list of records.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/json.hpp"

namespace zl::kernel {

struct Kernel;

struct EventRecord {
  uint64_t sequence = 0;  // position in the journal
  uint64_t tick = 0;
  std::string kind;  // dotted name, e.g. "http.submitted"
  std::optional<std::string> machine;
  std::optional<std::string> actor;
  Json data;
};

// Appends one record at the current tick; copies the journal first when a
// snapshot still shares it.
void journal_append(Kernel& kernel, std::string_view kind, std::optional<std::string> machine,
                    std::optional<std::string> actor, Json data);

Json to_value(const EventRecord& record);

}  // namespace zl::kernel
