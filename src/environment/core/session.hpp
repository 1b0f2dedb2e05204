#pragma once
// Actor sessions: what an agent was granted and what it holds open on each
// machine.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "applications/app_instance.hpp"
#include "applications/desktop.hpp"
#include "applications/id_map.hpp"
#include "browser/browser_state.hpp"
#include "common/codec_fwd.hpp"
#include "common/error.hpp"
#include "common/json.hpp"
#include "common/shared_log.hpp"

namespace zl::environment::inline core {

struct EnvironmentConfig {
  std::string actor;
  std::vector<std::string> machines;      // the first is focused initially
  std::vector<std::string> actions;       // granted action families
  std::vector<std::string> observations;  // granted observation channels
  uint32_t action_budget = 1024;          // most actions one step may carry
  bool operator==(const EnvironmentConfig&) const = default;
};
ZL_JSON_DECLARE(EnvironmentConfig);

struct ActionEnvelope {
  std::string family;
  std::string op;
  std::string machine;
  Json payload;  // null when absent
  bool operator==(const ActionEnvelope&) const = default;
};
ZL_JSON_DECLARE(ActionEnvelope);

// A rectangle in screen pixels, origin top left.
struct Rect {
  int32_t x = 0;
  int32_t y = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  bool operator==(const Rect&) const = default;
};
ZL_JSON_DECLARE(Rect);

// A touch drag that is scrolling a window's content.
struct TouchScroll {
  uint64_t window = 0;
  std::optional<std::string> pane;
  std::pair<int32_t, int32_t> at{};
  int32_t origin = 0;
  int32_t anchor = 0;
  int32_t max = 0;
  uint32_t height = 0;
  int32_t applied = 0;
  std::pair<int32_t, uint64_t> last{};
  std::optional<std::pair<int32_t, uint64_t>> prev;
  bool operator==(const TouchScroll&) const = default;
};
ZL_JSON_DECLARE(TouchScroll);

// What one session sees and holds open on one machine.
struct MachineSession {
  browser::BrowserState browser = browser::BrowserState::make();
  // The parked browser state of each browser window that is not active.
  std::map<uint64_t, browser::BrowserState> browser_windows;
  std::optional<uint64_t> active_browser_window;
  applications::DesktopState desktop;
  Json terminal;  // the last terminal command's result, null before the first
  std::optional<std::string> focused_input;
  bool browser_visible = false;
  applications::RegisteredApplications registered;
  std::optional<std::string> active_app;
  std::optional<Json> custom_page;
  bool address_focused = false;
  std::optional<std::pair<int32_t, int32_t>> touch_start;
  std::optional<std::pair<int32_t, int32_t>> pointer_position;
  std::optional<std::pair<std::string, Rect>> pointer_press;
  std::optional<TouchScroll> touch_scroll;
  std::optional<std::pair<uint32_t, uint32_t>> viewport;
  std::map<uint64_t, uint64_t> window_processes;  // window id -> the process standing for it
  // Not persisted: set by scrolling during one action, cleared before the next.
  bool scrolled = false;
  bool operator==(const MachineSession&) const = default;
};
ZL_JSON_DECLARE(MachineSession);

struct ActorSession {
  EnvironmentConfig config;
  std::map<std::string, MachineSession> machines;
  std::string focused_machine;
  bool operator==(const ActorSession&) const = default;
};
ZL_JSON_DECLARE(ActorSession);

struct RecordedStep {
  std::string session;
  std::vector<ActionEnvelope> actions;
  std::string state_hash;  // empty unless steps are verified
  bool operator==(const RecordedStep&) const = default;
};
ZL_JSON_DECLARE(RecordedStep);

// One link of the hash-chained journal of recorded steps.
struct Entry {
  uint64_t index = 0;
  std::string previous_hash;
  std::string hash;
  RecordedStep value;
  bool operator==(const Entry&) const = default;
};
ZL_JSON_DECLARE(Entry);

// The hash-chained journal of recorded steps. Snapshots and forks share the
// entries; an append after sharing copies at most one chunk of pointers.
struct Journal {
  SharedLog<Entry> entries;
  bool operator==(const Journal&) const = default;
};
ZL_JSON_DECLARE(Journal);

// The chain hash of an entry: SHA-256 of [index, previous_hash, value].
std::string entry_hash(uint64_t index, const std::string& previous_hash, const RecordedStep& value);

// Appends a step as the next link of the chain.
void record_step(Journal& journal, RecordedStep step);

// Whether every entry sits at its position, names the hash before it and
// carries its own hash; "invalid action journal" otherwise.
Result<void> verify_journal(const Journal& journal);

}  // namespace zl::environment::inline core

namespace zl::json {
template <class T>
struct Codec;
template <>
struct Codec<SharedLog<environment::Entry>> {
  static bool read(Reader& r, SharedLog<environment::Entry>& out);
  static void write(Writer& w, const SharedLog<environment::Entry>& v);
  static std::string expecting();
};
}  // namespace zl::json
