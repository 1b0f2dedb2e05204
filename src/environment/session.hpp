#pragma once
// Actor sessions: what an agent was granted and what it holds open on each
// machine.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/codec.hpp"
#include "common/error.hpp"
#include "common/json.hpp"

namespace zl::environment {

struct EnvironmentConfig {
  std::string actor;
  std::vector<std::string> machines;      // the first is focused initially
  std::vector<std::string> actions;       // granted action families
  std::vector<std::string> observations;  // granted observation channels
  uint32_t action_budget = 1024;          // most actions one step may carry
  bool operator==(const EnvironmentConfig&) const = default;
};
ZL_JSON_RECORD(EnvironmentConfig, "EnvironmentConfig",
               field<&EnvironmentConfig::actor>("actor", required),
               field<&EnvironmentConfig::machines>("machines", required),
               field<&EnvironmentConfig::actions>("actions", required),
               field<&EnvironmentConfig::observations>("observations", required),
               field<&EnvironmentConfig::action_budget>("action_budget"))

struct ActionEnvelope {
  std::string family;
  std::string op;
  std::string machine;
  Json payload;  // null when absent
  bool operator==(const ActionEnvelope&) const = default;
};
ZL_JSON_RECORD(ActionEnvelope, "ActionEnvelope", field<&ActionEnvelope::family>("family", required),
               field<&ActionEnvelope::op>("op", required),
               field<&ActionEnvelope::machine>("machine", required),
               field<&ActionEnvelope::payload>("payload"))

// What one session sees and holds open on one machine. The desktop, browser
// and terminal state grow here as those subsystems arrive.
struct MachineSession {
  std::string home;              // the desktop's home directory
  std::optional<uint8_t> theme;  // the desktop family code, once the desktop has a look
  bool operator==(const MachineSession&) const = default;
};
ZL_JSON_RECORD(MachineSession, "MachineSession", field<&MachineSession::home>("home"),
               field<&MachineSession::theme>("theme", optional, if_present))

struct ActorSession {
  EnvironmentConfig config;
  std::map<std::string, MachineSession> machines;
  std::string focused_machine;
  bool operator==(const ActorSession&) const = default;
};
ZL_JSON_RECORD(ActorSession, "ActorSession", field<&ActorSession::config>("config", required),
               field<&ActorSession::machines>("machines", required),
               field<&ActorSession::focused_machine>("focused_machine", required))

struct RecordedStep {
  std::string session;
  std::vector<ActionEnvelope> actions;
  std::string state_hash;  // empty unless steps are verified
  bool operator==(const RecordedStep&) const = default;
};
ZL_JSON_RECORD(RecordedStep, "RecordedStep", field<&RecordedStep::session>("session", required),
               field<&RecordedStep::actions>("actions", required),
               field<&RecordedStep::state_hash>("state_hash", required))

// One link of the hash-chained journal of recorded steps.
struct Entry {
  uint64_t index = 0;
  std::string previous_hash;
  std::string hash;
  RecordedStep value;
  bool operator==(const Entry&) const = default;
};
ZL_JSON_RECORD(Entry, "Entry", field<&Entry::index>("index", required),
               field<&Entry::previous_hash>("previous_hash", required),
               field<&Entry::hash>("hash", required), field<&Entry::value>("value", required))

// The hash-chained journal of recorded steps.
struct Journal {
  std::vector<Entry> entries;
  bool operator==(const Journal&) const = default;
};
ZL_JSON_RECORD(Journal, "Journal", field<&Journal::entries>("entries", required))

// The chain hash of an entry: SHA-256 of [index, previous_hash, value].
std::string entry_hash(uint64_t index, const std::string& previous_hash, const RecordedStep& value);

// Appends a step as the next link of the chain.
void record_step(Journal& journal, RecordedStep step);

// Whether every entry sits at its position, names the hash before it and
// carries its own hash; "invalid action journal" otherwise.
Result<void> verify_journal(const Journal& journal);

}  // namespace zl::environment
