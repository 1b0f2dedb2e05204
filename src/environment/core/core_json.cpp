// The JSON forms of the world's records.
#include "common/codec.hpp"
#include "environment/core/session.hpp"

namespace zl::environment::inline core {

ZL_JSON_RECORD(EnvironmentConfig, "EnvironmentConfig",
               field<&EnvironmentConfig::actor>("actor", required),
               field<&EnvironmentConfig::machines>("machines", required),
               field<&EnvironmentConfig::actions>("actions", required),
               field<&EnvironmentConfig::observations>("observations", required),
               field<&EnvironmentConfig::action_budget>("action_budget"))

ZL_JSON_RECORD(ActionEnvelope, "ActionEnvelope", field<&ActionEnvelope::family>("family", required),
               field<&ActionEnvelope::op>("op", required),
               field<&ActionEnvelope::machine>("machine", required),
               field<&ActionEnvelope::payload>("payload"))

ZL_JSON_RECORD(Rect, "Rect", field<&Rect::x>("x", required), field<&Rect::y>("y", required),
               field<&Rect::width>("width", required), field<&Rect::height>("height", required))

ZL_JSON_RECORD(TouchScroll, "TouchScroll", field<&TouchScroll::window>("window", required),
               field<&TouchScroll::pane>("pane"), field<&TouchScroll::at>("at", required),
               field<&TouchScroll::origin>("origin", required),
               field<&TouchScroll::anchor>("anchor", required),
               field<&TouchScroll::max>("max", required),
               field<&TouchScroll::height>("height", required),
               field<&TouchScroll::applied>("applied", required),
               field<&TouchScroll::last>("last", required), field<&TouchScroll::prev>("prev"))

ZL_JSON_RECORD(MachineSession, "MachineSession",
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

ZL_JSON_RECORD(ActorSession, "ActorSession", field<&ActorSession::config>("config", required),
               field<&ActorSession::machines>("machines", required),
               field<&ActorSession::focused_machine>("focused_machine", required))

ZL_JSON_RECORD(RecordedStep, "RecordedStep", field<&RecordedStep::session>("session", required),
               field<&RecordedStep::actions>("actions", required),
               field<&RecordedStep::state_hash>("state_hash", required))

ZL_JSON_RECORD(Entry, "Entry", field<&Entry::index>("index", required),
               field<&Entry::previous_hash>("previous_hash", required),
               field<&Entry::hash>("hash", required), field<&Entry::value>("value", required))

ZL_JSON_RECORD(Journal, "Journal", field<&Journal::entries>("entries", required))

}  // namespace zl::environment::inline core

namespace zl::json {

bool Codec<SharedLog<environment::Entry>>::read(Reader& r, SharedLog<environment::Entry>& out) {
  std::vector<environment::Entry> entries;
  if (!Codec<std::vector<environment::Entry>>::read(r, entries)) return false;
  out = SharedLog<environment::Entry>();
  for (environment::Entry& entry : entries) out.push_back(std::move(entry));
  return true;
}

void Codec<SharedLog<environment::Entry>>::write(Writer& w,
                                                 const SharedLog<environment::Entry>& v) {
  w.begin_array();
  for (const environment::Entry& entry : v) Codec<environment::Entry>::write(w, entry);
  w.end_array();
}

std::string Codec<SharedLog<environment::Entry>>::expecting() {
  return Codec<std::vector<environment::Entry>>::expecting();
}

}  // namespace zl::json
