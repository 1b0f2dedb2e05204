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
ZL_JSON_RECORD_INLINE(EnvironmentConfig, "EnvironmentConfig",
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
ZL_JSON_RECORD_INLINE(ActionEnvelope, "ActionEnvelope", field<&ActionEnvelope::family>("family", required),
               field<&ActionEnvelope::op>("op", required),
               field<&ActionEnvelope::machine>("machine", required),
               field<&ActionEnvelope::payload>("payload"))

// A rectangle in screen pixels, origin top left.
struct Rect {
  int32_t x = 0;
  int32_t y = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  bool operator==(const Rect&) const = default;
};
ZL_JSON_RECORD_INLINE(Rect, "Rect", field<&Rect::x>("x", required), field<&Rect::y>("y", required),
               field<&Rect::width>("width", required), field<&Rect::height>("height", required))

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
ZL_JSON_RECORD_INLINE(TouchScroll, "TouchScroll", field<&TouchScroll::window>("window", required),
               field<&TouchScroll::pane>("pane"), field<&TouchScroll::at>("at", required),
               field<&TouchScroll::origin>("origin", required),
               field<&TouchScroll::anchor>("anchor", required),
               field<&TouchScroll::max>("max", required),
               field<&TouchScroll::height>("height", required),
               field<&TouchScroll::applied>("applied", required),
               field<&TouchScroll::last>("last", required), field<&TouchScroll::prev>("prev"))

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
ZL_JSON_RECORD_INLINE(MachineSession, "MachineSession",
               field<&MachineSession::browser>("browser", required),
               field<&MachineSession::browser_windows>("browser_windows"),
               field<&MachineSession::active_browser_window>("active_browser_window"),
               field<&MachineSession::desktop>("desktop", required),
               field<&MachineSession::terminal>("terminal", required),
               field<&MachineSession::focused_input>("focused_input"),
               field<&MachineSession::browser_visible>("browser_visible", required),
               field<&MachineSession::registered>("registered", required),
               field<&MachineSession::active_app>("active_app"),
               field<&MachineSession::custom_page>("custom_page"),
               field<&MachineSession::address_focused>("address_focused"),
               field<&MachineSession::touch_start>("touch_start"),
               field<&MachineSession::pointer_position>("pointer_position"),
               field<&MachineSession::pointer_press>("pointer_press"),
               field<&MachineSession::touch_scroll>("touch_scroll", optional, if_present),
               field<&MachineSession::viewport>("viewport", optional, if_present),
               field<&MachineSession::window_processes>("window_processes", optional, if_nonempty))

struct ActorSession {
  EnvironmentConfig config;
  std::map<std::string, MachineSession> machines;
  std::string focused_machine;
  bool operator==(const ActorSession&) const = default;
};
ZL_JSON_RECORD_INLINE(ActorSession, "ActorSession", field<&ActorSession::config>("config", required),
               field<&ActorSession::machines>("machines", required),
               field<&ActorSession::focused_machine>("focused_machine", required))

struct RecordedStep {
  std::string session;
  std::vector<ActionEnvelope> actions;
  std::string state_hash;  // empty unless steps are verified
  bool operator==(const RecordedStep&) const = default;
};
ZL_JSON_RECORD_INLINE(RecordedStep, "RecordedStep", field<&RecordedStep::session>("session", required),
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
ZL_JSON_RECORD_INLINE(Entry, "Entry", field<&Entry::index>("index", required),
               field<&Entry::previous_hash>("previous_hash", required),
               field<&Entry::hash>("hash", required), field<&Entry::value>("value", required))

// The hash-chained journal of recorded steps.
struct Journal {
  std::vector<Entry> entries;
  bool operator==(const Journal&) const = default;
};
ZL_JSON_RECORD_INLINE(Journal, "Journal", field<&Journal::entries>("entries", required))

// The chain hash of an entry: SHA-256 of [index, previous_hash, value].
std::string entry_hash(uint64_t index, const std::string& previous_hash, const RecordedStep& value);

// Appends a step as the next link of the chain.
void record_step(Journal& journal, RecordedStep step);

// Whether every entry sits at its position, names the hash before it and
// carries its own hash; "invalid action journal" otherwise.
Result<void> verify_journal(const Journal& journal);

}  // namespace zl::environment
