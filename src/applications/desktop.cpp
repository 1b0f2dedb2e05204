#include "applications/desktop.hpp"

#include <algorithm>
#include <limits>

#include "applications/enum_json.hpp"
#include "common/arith.hpp"
#include "common/codec.hpp"

namespace zl::applications {
namespace {

// ---- names of the switches and enums ---------------------------------------

bool* switch_ptr(SystemSettings& s, std::string_view name) {
  if (name == "wifi") return &s.wifi;
  if (name == "bluetooth") return &s.bluetooth;
  if (name == "airplane_mode") return &s.airplane_mode;
  if (name == "do_not_disturb") return &s.do_not_disturb;
  if (name == "night_light") return &s.night_light;
  if (name == "dark_mode") return &s.dark_mode;
  if (name == "rotation_lock") return &s.rotation_lock;
  if (name == "flashlight") return &s.flashlight;
  if (name == "battery_saver") return &s.battery_saver;
  if (name == "hotspot") return &s.hotspot;
  if (name == "word_wrap") return &s.word_wrap;
  return nullptr;
}

constexpr std::string_view k_shift[] = {"off", "once", "lock"};
constexpr std::string_view k_plane[] = {"letters", "numbers", "symbols"};
constexpr std::string_view k_screen[] = {"active", "locked", "off"};
constexpr std::string_view k_view[] = {"list", "grid"};

// ---- geometry ----------------------------------------------------------------

int64_t clamp64(int64_t v, int64_t lo, int64_t hi) { return std::max(lo, std::min(v, hi)); }

int32_t saturate(int64_t v) { return saturate_to<int32_t>(v); }

// Keeps a rectangle inside the work area: sizes between 1 and the area's
// (an empty area counts as 1), then the position moved just far enough.
Rect clamp_frame(const Rect& rect, const Rect& area) {
  const uint32_t aw = std::max<uint32_t>(area.width, 1);
  const uint32_t ah = std::max<uint32_t>(area.height, 1);
  Rect out;
  out.width = std::min(aw, std::max<uint32_t>(rect.width, 1));
  out.height = std::min(ah, std::max<uint32_t>(rect.height, 1));
  const int64_t max_x = int64_t{area.x} + (int64_t{aw} - out.width);
  const int64_t max_y = int64_t{area.y} + (int64_t{ah} - out.height);
  out.x = saturate(clamp64(rect.x, area.x, max_x));
  out.y = saturate(clamp64(rect.y, area.y, max_y));
  return out;
}

bool is_resize(std::string_view op) {
  static constexpr std::string_view k_edges[] = {"n", "s", "e", "w", "ne", "nw", "se", "sw"};
  if (op.substr(0, 7) != "resize:") return false;
  const std::string_view edge = op.substr(7);
  return std::find(std::begin(k_edges), std::end(k_edges), edge) != std::end(k_edges);
}

}  // namespace

// ---- settings ----------------------------------------------------------------

TextResult<bool> SystemSettings::toggle_mut(std::string_view name) const {
  bool* value = switch_ptr(const_cast<SystemSettings&>(*this), name);
  if (value == nullptr) return refuse("unknown system switch " + std::string(name));
  return *value;
}

TextResult<bool> SystemSettings::toggle_switch(std::string_view name) {
  bool* value = switch_ptr(*this, name);
  if (value == nullptr) return refuse("unknown system switch " + std::string(name));
  *value = !*value;
  if (*value) {
    if (name == "wifi" || name == "bluetooth" || name == "hotspot") airplane_mode = false;
    if (name == "airplane_mode") wifi = bluetooth = hotspot = false;
  }
  return *value;
}

TextResult<> SystemSettings::set_level(std::string_view name, uint8_t value) {
  const uint8_t level = std::min<uint8_t>(value, 100);
  if (name == "volume") {
    volume = level;
  } else if (name == "brightness") {
    brightness = level;
  } else {
    return refuse("unknown system level " + std::string(name));
  }
  return {};
}

uint8_t SystemSettings::level(std::string_view name) const {
  if (name == "volume") return volume;
  if (name == "brightness") return brightness;
  return 0;
}

std::string_view to_string(Shift v) { return k_shift[static_cast<size_t>(v)]; }
std::string_view to_string(KeyPlane v) { return k_plane[static_cast<size_t>(v)]; }
std::string_view to_string(Screen v) { return k_screen[static_cast<size_t>(v)]; }
std::string_view to_string(FileView v) { return k_view[static_cast<size_t>(v)]; }

bool json_read(json::Reader& r, Shift& out) { return read_enum(r, out, k_shift, {"off", "once", "lock"}); }
void json_write(json::Writer& w, const Shift& v) { w.string(to_string(v)); }
std::string_view json_expecting(const Shift*) { return "enum Shift"; }
bool json_read(json::Reader& r, KeyPlane& out) {
  return read_enum(r, out, k_plane, {"letters", "numbers", "symbols"});
}
void json_write(json::Writer& w, const KeyPlane& v) { w.string(to_string(v)); }
std::string_view json_expecting(const KeyPlane*) { return "enum KeyPlane"; }
bool json_read(json::Reader& r, Screen& out) {
  return read_enum(r, out, k_screen, {"active", "locked", "off"});
}
void json_write(json::Writer& w, const Screen& v) { w.string(to_string(v)); }
std::string_view json_expecting(const Screen*) { return "enum Screen"; }
bool json_read(json::Reader& r, FileView& out) { return read_enum(r, out, k_view, {"list", "grid"}); }
void json_write(json::Writer& w, const FileView& v) { w.string(to_string(v)); }
std::string_view json_expecting(const FileView*) { return "enum FileView"; }

// ---- JSON form of the desktop ------------------------------------------------

ZL_JSON_RECORD(DesktopState, "DesktopState", field<&DesktopState::windows>("windows"),
               field<&DesktopState::focused>("focused"), field<&DesktopState::next_id>("next_id"),
               field<&DesktopState::launcher_open>("launcher_open"),
               field<&DesktopState::panel>("panel"), field<&DesktopState::search>("search"),
               field<&DesktopState::maximized>("maximized"),
               field<&DesktopState::stacking>("stacking"),
               field<&DesktopState::pointer_capture>("pointer_capture"),
               field<&DesktopState::pointer_modifiers>("pointer_modifiers"),
               field<&DesktopState::pointer_button>("pointer_button"),
               field<&DesktopState::home>("home"), field<&DesktopState::prompt>("prompt"),
               field<&DesktopState::clock_us>("clock_us"),
               field<&DesktopState::desktop_selection>("desktop_selection"),
               field<&DesktopState::settings>("settings"), field<&DesktopState::screen>("screen"),
               field<&DesktopState::panel_month>("panel_month"),
               field<&DesktopState::keyboard>("keyboard"),
               field<&DesktopState::clipboard>("clipboard"),
               field<&DesktopState::clipboard_text>("clipboard_text"),
               field<&DesktopState::recents>("recents"), field<&DesktopState::starred>("starred"),
               field<&DesktopState::bookmarks>("bookmarks"),
               field<&DesktopState::downloads>("downloads"),
               field<&DesktopState::notifications>("notifications"),
               field<&DesktopState::workspaces>("workspaces"),
               field<&DesktopState::workspace>("workspace"),
               field<&DesktopState::library_group>("library_group"),
               field<&DesktopState::panel_over_launcher>("panel_over_launcher"),
               field<&DesktopState::home_page>("home_page"),
               field<&DesktopState::theme>("theme", optional, if_present),
               field<&DesktopState::file_view>("file_view"),
               field<&DesktopState::panel_at>("panel_at"),
               field<&DesktopState::overview>("overview", optional, if_nonempty))

bool json_read(json::Reader& r, DesktopState& out) { return json::read_record(r, out); }

void json_write(json::Writer& w, const DesktopState& v) {
  // The record in its order, leaving out what is at its plain default where
  // the record says so.
  const auto& info = json_record(static_cast<const DesktopState*>(nullptr));
  w.begin_object();
  for (size_t i = 0; i < info.count; ++i) {
    const auto& f = info.fields[i];
    if (f.present != nullptr && !f.present(v)) continue;
    if (f.name == "pointer_modifiers" && v.pointer_modifiers == 0) continue;
    if (f.name == "pointer_button" && v.pointer_button == 0) continue;
    if (f.name == "file_view" && v.file_view != FileView::grid) continue;
    w.key(f.name);
    f.write(w, v);
  }
  w.end_object();
}
std::string_view json_expecting(const DesktopState*) { return "struct DesktopState"; }

// ---- windows and focus -------------------------------------------------------

std::vector<uint64_t> DesktopState::window_order() const {
  std::vector<uint64_t> order;
  order.reserve(windows.size());
  for (uint64_t id : stacking) {
    if (windows.contains(id) && std::find(order.begin(), order.end(), id) == order.end())
      order.push_back(id);
  }
  for (const auto& [id, window] : windows) {
    if (std::find(order.begin(), order.end(), id) == order.end()) order.push_back(id);
  }
  return order;
}

TextResult<> DesktopState::focus_window(uint64_t id) {
  const auto it = windows.find(id);
  if (it == windows.end()) return refuse("window not found");
  it->second.minimized = false;
  std::erase(stacking, id);
  stacking.push_back(id);
  focused = id;
  launcher_open = false;
  panel.reset();
  search.clear();
  return {};
}

namespace {
// Focuses the topmost window that is not minimised, without raising it.
void refocus(DesktopState& desktop) {
  const std::vector<uint64_t> order = desktop.window_order();
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    if (!desktop.windows.at(*it).minimized) {
      desktop.focused = *it;
      return;
    }
  }
  desktop.focused.reset();
}
}  // namespace

TextResult<> DesktopState::close_window(uint64_t id) {
  if (!windows.contains(id)) return refuse("window not found");
  windows.erase(id);
  std::erase(stacking, id);
  if (pointer_capture && pointer_capture->window == id) pointer_capture.reset();
  if (focused == id) refocus(*this);
  return {};
}

TextResult<> DesktopState::minimize_window(uint64_t id) {
  if (pointer_capture && pointer_capture->window == id) pointer_capture.reset();
  const auto it = windows.find(id);
  if (it == windows.end()) return refuse("window not found");
  it->second.minimized = true;
  if (focused == id) refocus(*this);
  return {};
}

TextResult<> DesktopState::switch_to_previous_window() {
  const std::vector<uint64_t> order = window_order();
  if (order.empty()) return {};
  uint64_t target = order.back();
  if (focused) {
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
      if (*it != *focused) {
        target = *it;
        break;
      }
    }
  }
  return focus_window(target);
}

void DesktopState::show_desktop() {
  if (!panel && !launcher_open && !focused) home_page = 0;
  pointer_capture.reset();
  for (auto& [id, window] : windows) window.minimized = true;
  focused.reset();
  launcher_open = false;
  panel.reset();
  search.clear();
}

void DesktopState::close_app_menu() {
  if (panel && (*panel == "app-menu" || *panel == "format" || *panel == "file" ||
                *panel == "edit" || *panel == "view"))
    panel.reset();
}

// ---- geometry ----------------------------------------------------------------

TextResult<> DesktopState::move_window(uint64_t id, const Rect& frame) {
  const auto it = windows.find(id);
  if (it == windows.end()) return refuse("window not found");
  it->second.frame = frame;
  it->second.maximized = false;
  it->second.snapped.reset();
  return {};
}

Rect DesktopState::display_frame(uint64_t id, const Rect& work) const {
  const auto it = windows.find(id);
  if (it == windows.end()) return work;
  const Window& w = it->second;
  if (w.maximized || w.snapped == SnapZone::full) return work;
  if (w.snapped == SnapZone::left) return Rect{work.x, work.y, work.width / 2, work.height};
  if (w.snapped == SnapZone::right) {
    const uint32_t half = work.width / 2;
    return Rect{saturate(int64_t{work.x} + half), work.y, work.width - half, work.height};
  }
  Rect base;
  if (w.frame) {
    base = *w.frame;
  } else {
    const int64_t k = static_cast<int64_t>(id % 7);
    base.x = saturate(int64_t{work.x} + 56 + 28 * k);
    base.y = saturate(int64_t{work.y} + 38 + 28 * k);
    base.width = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{work.width} * 4 / 5, 1000));
    base.height = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{work.height} * 4 / 5, 680));
  }
  return clamp_frame(base, work);
}

namespace {
TextResult<> snap_window(DesktopState& desktop, uint64_t id, SnapZone zone, const Rect& work) {
  const Rect frame = desktop.display_frame(id, work);
  const auto it = desktop.windows.find(id);
  if (it == desktop.windows.end()) return refuse("window not found");
  if (!it->second.restored_frame) it->second.restored_frame = frame;
  it->second.snapped = zone;
  it->second.maximized = zone == SnapZone::full;
  return desktop.focus_window(id);
}
}  // namespace

TextResult<> DesktopState::toggle_maximize(uint64_t id, const Rect& work) {
  const Rect frame = display_frame(id, work);
  const auto it = windows.find(id);
  if (it == windows.end()) return refuse("window not found");
  Window& w = it->second;
  if (w.maximized) {
    const Rect restored = w.restored_frame.value_or(frame);
    w.restored_frame.reset();
    w.frame = clamp_frame(restored, work);
    w.snapped.reset();
    w.maximized = false;
  } else {
    if (!w.restored_frame) w.restored_frame = frame;
    w.maximized = true;
    w.snapped = SnapZone::full;
  }
  return focus_window(id);
}

TextResult<> DesktopState::begin_window_capture(uint64_t id, std::string_view part, int32_t x,
                                                int32_t y, const Rect& work) {
  if (part != "drag" && !is_resize(part)) return refuse("invalid window pointer operation");
  const Rect frame = display_frame(id, work);
  if (auto done = focus_window(id); !done) return done;
  pointer_capture = PointerCapture{id, std::string(part), x, y, frame, false};
  return {};
}

TextResult<bool> DesktopState::move_pointer(int32_t x, int32_t y, const Rect& work) {
  // Application captures are routed through app_drag, not here.
  if (!pointer_capture || has_app_capture()) return false;
  PointerCapture capture = *pointer_capture;
  const int32_t dx = saturate(int64_t{x} - capture.start_x);
  const int32_t dy = saturate(int64_t{y} - capture.start_y);
  if (!capture.moved && std::abs(int64_t{dx}) <= 2 && std::abs(int64_t{dy}) <= 2) return true;
  const auto it = windows.find(capture.window);
  if (it == windows.end()) {
    pointer_capture.reset();
    return refuse("window not found");
  }
  Window& w = it->second;
  Rect orig = capture.original;
  const uint32_t aw = std::max<uint32_t>(work.width, 1);
  const uint32_t ah = std::max<uint32_t>(work.height, 1);
  if (!capture.moved && capture.operation == "drag" && (w.maximized || w.snapped)) {
    uint32_t rw = orig.width, rh = orig.height;
    if (w.restored_frame) {
      rw = w.restored_frame->width;
      rh = w.restored_frame->height;
    }
    w.restored_frame.reset();
    const int64_t rel = clamp64(int64_t{capture.start_x} - orig.x, 0, orig.width);
    const int64_t grab = int64_t{rw} * rel / std::max<int64_t>(orig.width, 1);
    const uint32_t nw = std::min(std::max<uint32_t>(rw, 1), aw);
    const uint32_t nh = std::min(std::max<uint32_t>(rh, 1), ah);
    const int64_t nx = clamp64(int64_t{capture.start_x} - grab, work.x,
                               int64_t{work.x} + std::max<int64_t>(int64_t{work.width} - nw, 0));
    const int64_t ny = clamp64(int64_t{capture.start_y} - 16, work.y,
                               int64_t{work.y} + std::max<int64_t>(int64_t{work.height} - nh, 0));
    orig = Rect{saturate(nx), saturate(ny), nw, nh};
  }
  w.maximized = false;
  w.snapped.reset();
  w.restored_frame.reset();
  Rect next = orig;
  if (capture.operation == "drag") {
    next.x = saturate(int64_t{orig.x} + dx);
    next.y = saturate(int64_t{orig.y} + dy);
  } else {
    const std::string_view edges = std::string_view(capture.operation).substr(7);
    const int64_t min_w = std::min<int64_t>({work.width, orig.width, 320});
    const int64_t min_h = std::min<int64_t>({work.height, orig.height, 180});
    int64_t nx = orig.x, ny = orig.y, nw = orig.width, nh = orig.height;
    if (edges.find('w') != std::string_view::npos) {
      const int64_t right = int64_t{orig.x} + orig.width;
      nx = clamp64(int64_t{orig.x} + dx, work.x, std::max<int64_t>(work.x, right - min_w));
      nw = right - nx;
    }
    if (edges.find('n') != std::string_view::npos) {
      const int64_t bottom = int64_t{orig.y} + orig.height;
      ny = clamp64(int64_t{orig.y} + dy, work.y, std::max<int64_t>(work.y, bottom - min_h));
      nh = bottom - ny;
    }
    if (edges.find('e') != std::string_view::npos)
      nw = clamp64(int64_t{orig.width} + dx, min_w,
                   std::max<int64_t>(min_w, int64_t{work.x} + work.width - nx));
    if (edges.find('s') != std::string_view::npos)
      nh = clamp64(int64_t{orig.height} + dy, min_h,
                   std::max<int64_t>(min_h, int64_t{work.y} + work.height - ny));
    next = Rect{saturate(nx), saturate(ny), static_cast<uint32_t>(std::max<int64_t>(nw, 0)),
                static_cast<uint32_t>(std::max<int64_t>(nh, 0))};
  }
  w.frame = clamp_frame(next, work);
  capture.original = orig;
  capture.moved = true;
  pointer_capture = capture;
  return true;
}

TextResult<bool> DesktopState::release_pointer(int32_t x, int32_t y, const Rect& work) {
  if (pointer_capture && has_app_capture()) return false;
  auto moved = move_pointer(x, y, work);
  if (!moved) return moved;
  if (!pointer_capture) return false;
  const PointerCapture capture = *pointer_capture;
  pointer_capture.reset();
  if (capture.moved && capture.operation == "drag") {
    std::optional<SnapZone> zone;
    if (int64_t{x} <= int64_t{work.x} + 12) {
      zone = SnapZone::left;
    } else if (int64_t{x} >= int64_t{work.x} + work.width - 12) {
      zone = SnapZone::right;
    } else if (int64_t{y} <= int64_t{work.y} + 10) {
      zone = SnapZone::full;
    }
    if (zone) {
      if (auto done = snap_window(*this, capture.window, *zone, work); !done)
        return std::unexpected(done.error());
    }
  }
  return true;
}

// ---- application captures and surfaces ----------------------------------------

bool DesktopState::has_app_capture() const {
  return pointer_capture && pointer_capture->operation.starts_with("app:");
}

std::optional<TextResult<AppEffects>> DesktopState::app_drag(uint8_t phase, int32_t /*x*/,
                                                             int32_t /*y*/) {
  if (!has_app_capture()) return std::nullopt;
  // No application here reacts to drags yet: a release or cancel ends the capture.
  if (phase == 2 || phase == 3) pointer_capture.reset();
  return TextResult<AppEffects>(AppEffects{});
}

bool DesktopState::accepts_hover(uint64_t /*window*/, std::string_view /*element*/) const {
  return false;
}

bool DesktopState::accepts_drag(uint64_t window, std::string_view element) const {
  return is_drag_surface(window, element);
}

bool DesktopState::is_drag_surface(uint64_t window, std::string_view content) const {
  const auto it = windows.find(window);
  if (it == windows.end()) return false;
  const auto* native = std::get_if<NativeApp>(&it->second.state);
  if (native == nullptr) return false;
  if (native->app == "code")
    return content.starts_with("code:tree:") || content.starts_with("code:editor:");
  return false;
}

// ---- per-step work -------------------------------------------------------------

bool DesktopState::documents_out_of_date() const { return false; }
void DesktopState::sync_shared_documents() {}
bool DesktopState::has_background_work() const { return false; }
AppEffects DesktopState::background_work() const { return {}; }

// ---- library lists and notices -------------------------------------------------

bool DesktopState::is_starred(std::string_view path) const {
  return std::find(starred.begin(), starred.end(), path) != starred.end();
}

bool DesktopState::is_bookmarked(std::string_view url) const {
  return std::any_of(bookmarks.begin(), bookmarks.end(),
                     [&](const Bookmark& b) { return b.url == url; });
}

TextResult<> DesktopState::add_bookmark(std::string_view title, std::string_view url) {
  if (url.empty()) return refuse("an empty page cannot be saved");
  for (Bookmark& b : bookmarks) {
    if (b.url == url) {
      b.title = std::string(title);
      return {};
    }
  }
  if (bookmarks.size() >= k_max_bookmarks)
    return refuse("at most " + std::to_string(k_max_bookmarks) + " bookmarks");
  bookmarks.push_back(Bookmark{std::string(title), std::string(url)});
  return {};
}

TextResult<> DesktopState::remove_bookmark(std::string_view url) {
  if (std::erase_if(bookmarks, [&](const Bookmark& b) { return b.url == url; }) == 0)
    return refuse("no such bookmark");
  return {};
}

void DesktopState::record_download(std::string_view name, std::string_view path,
                                   std::string_view url, uint64_t bytes) {
  std::erase_if(downloads, [&](const Download& d) { return d.path == path; });
  downloads.insert(downloads.begin(),
                   Download{std::string(name), std::string(path), std::string(url), bytes});
  if (downloads.size() > k_max_downloads) downloads.resize(k_max_downloads);
}

void DesktopState::push_notice(std::string_view app, std::string_view title, std::string_view body,
                               std::optional<std::string> action) {
  std::erase_if(notifications,
                [&](const Notice& n) { return n.app == app && n.title == title; });
  notifications.insert(notifications.begin(),
                       Notice{std::string(app), std::string(title), std::string(body), clock_us,
                              std::move(action), false});
  if (notifications.size() > k_max_notices) notifications.resize(k_max_notices);
}

// ---- workspaces ------------------------------------------------------------------

TextResult<> DesktopState::new_workspace() {
  const uint32_t count = workspace_count();
  if (count >= k_max_workspaces)
    return refuse("at most " + std::to_string(k_max_workspaces) + " desktops");
  workspaces = count + 1;
  workspace = count;
  focused.reset();
  return {};
}

TextResult<> DesktopState::close_workspace(uint32_t index) {
  const uint32_t count = workspace_count();
  if (count <= 1) return refuse("the last desktop cannot be closed");
  if (index >= count) return refuse("no such desktop");
  for (auto& [id, window] : windows) {
    if (window.workspace == index) {
      window.workspace = index == 0 ? 0 : index - 1;
    } else if (window.workspace > index) {
      window.workspace -= 1;
    }
  }
  workspaces = count - 1;
  return switch_workspace(std::min(workspace, workspaces - 1));
}

TextResult<> DesktopState::switch_workspace(uint32_t index) {
  if (index >= workspace_count()) return refuse("no such desktop");
  workspace = index;
  const std::vector<uint64_t> order = window_order();
  focused.reset();
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    const Window& w = windows.at(*it);
    if (w.workspace == index && !w.minimized) {
      focused = *it;
      break;
    }
  }
  return {};
}

TextResult<> DesktopState::move_window_to_workspace(uint64_t id, uint32_t index) {
  if (index >= workspace_count()) return refuse("no such desktop");
  const auto it = windows.find(id);
  if (it == windows.end()) return refuse("window not found");
  it->second.workspace = index;
  return switch_workspace(index);
}

}  // namespace zl::applications
