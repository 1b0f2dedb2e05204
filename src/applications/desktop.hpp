#pragma once
// A machine's desktop as one session sees it: windows, stacking and focus,
// the launcher and shell panels, the pointer capture, clipboards, library
// lists, notifications, workspaces and system settings.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "applications/app_effect.hpp"
#include "applications/text_result.hpp"
#include "applications/window.hpp"
#include "common/codec_fwd.hpp"

namespace zl::applications {

struct SystemSettings {
  uint8_t brightness = 80;  // 0 to 100
  uint8_t volume = 50;      // 0 to 100
  bool wifi = true;
  bool bluetooth = true;
  bool airplane_mode = false;
  bool do_not_disturb = false;
  bool night_light = false;
  bool dark_mode = false;
  bool rotation_lock = false;
  bool flashlight = false;
  bool battery_saver = false;
  bool hotspot = false;
  bool word_wrap = false;
  bool operator==(const SystemSettings&) const = default;

  // The switch's current value, or "unknown system switch <name>".
  TextResult<bool> toggle_mut(std::string_view name) const;
  // Flips a switch and answers its new value; turning wifi, bluetooth or
  // hotspot on turns airplane_mode off, turning airplane_mode on turns those
  // three off.
  TextResult<bool> toggle_switch(std::string_view name);
  // "volume" and "brightness" take min(value, 100); else "unknown system level <name>".
  TextResult<> set_level(std::string_view name, uint8_t value);
  uint8_t level(std::string_view name) const;  // 0 for any other name
};
ZL_JSON_DECLARE(SystemSettings);

// A picture on the clipboard, RGBA row by row.
struct ClipboardImage {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rgba;
  bool operator==(const ClipboardImage&) const = default;
};
ZL_JSON_DECLARE(ClipboardImage);

struct Clipboard {
  std::vector<std::string> paths;
  bool cut = false;
  std::optional<ClipboardImage> image;
  bool operator==(const Clipboard&) const = default;
};
ZL_JSON_DECLARE(Clipboard);

struct Bookmark {
  std::string title;
  std::string url;
  bool operator==(const Bookmark&) const = default;
};
ZL_JSON_DECLARE(Bookmark);

struct Download {
  std::string name;
  std::string path;
  std::string url;
  uint64_t bytes = 0;
  bool operator==(const Download&) const = default;
};
ZL_JSON_DECLARE(Download);

struct Notice {
  std::string app;
  std::string title;
  std::string body;
  uint64_t time_us = 0;
  std::optional<std::string> action;
  bool seen = false;
  bool operator==(const Notice&) const = default;
};
ZL_JSON_DECLARE(Notice);

struct Overview {
  std::optional<int32_t> slot;
  bool select = false;
  bool operator==(const Overview&) const = default;
  bool empty() const { return !slot && !select; }
};
ZL_JSON_DECLARE(Overview);

enum class Shift : uint8_t { off, once, lock };
enum class KeyPlane : uint8_t { letters, numbers, symbols };
enum class Screen : uint8_t { active, locked, off };
enum class FileView : uint8_t { list, grid };
std::string_view to_string(Shift v);     // "off", "once", "lock"
std::string_view to_string(KeyPlane v);  // "letters", "numbers", "symbols"
std::string_view to_string(Screen v);    // "active", "locked", "off"
std::string_view to_string(FileView v);  // "list", "grid"
#define ZL_APPLICATIONS_ENUM_JSON(T)            \
  bool json_read(json::Reader& r, T& out);      \
  void json_write(json::Writer& w, const T& v); \
  std::string_view json_expecting(const T*);
ZL_APPLICATIONS_ENUM_JSON(Shift)
ZL_APPLICATIONS_ENUM_JSON(KeyPlane)
ZL_APPLICATIONS_ENUM_JSON(Screen)
ZL_APPLICATIONS_ENUM_JSON(FileView)
#undef ZL_APPLICATIONS_ENUM_JSON

// The on-screen keyboard of the mobile families.
struct KeyboardState {
  Shift shift = Shift::off;
  KeyPlane plane = KeyPlane::letters;
  bool operator==(const KeyboardState&) const = default;
};
ZL_JSON_DECLARE(KeyboardState);

// The pointer operation in progress: "drag", "resize:<edge>" or "app:<surface>".
struct PointerCapture {
  uint64_t window = 0;
  std::string operation;
  int32_t start_x = 0;
  int32_t start_y = 0;
  Rect original;
  bool moved = false;
  bool operator==(const PointerCapture&) const = default;
};
ZL_JSON_DECLARE(PointerCapture);

inline constexpr size_t k_max_bookmarks = 64;
inline constexpr size_t k_max_notices = 64;
inline constexpr size_t k_max_downloads = 64;
inline constexpr uint32_t k_max_workspaces = 8;

struct DesktopState {
  std::map<uint64_t, Window> windows;
  std::optional<uint64_t> focused;
  uint64_t next_id = 1;
  bool launcher_open = false;
  std::optional<std::string> panel;
  std::string search;
  bool maximized = false;
  std::vector<uint64_t> stacking;  // bottom first
  std::optional<PointerCapture> pointer_capture;
  uint8_t pointer_modifiers = 0;
  uint8_t pointer_button = 0;
  std::string home;
  std::string prompt;  // empty means "$"
  uint64_t clock_us = 0;
  std::optional<std::string> desktop_selection;
  SystemSettings settings;
  Screen screen = Screen::active;
  int32_t panel_month = 0;
  KeyboardState keyboard;
  std::optional<Clipboard> clipboard;
  std::optional<std::string> clipboard_text;
  std::vector<std::string> recents;
  std::vector<std::string> starred;
  std::vector<Bookmark> bookmarks;
  std::vector<Download> downloads;
  std::vector<Notice> notifications;
  uint32_t workspaces = 1;
  uint32_t workspace = 0;
  std::optional<std::string> library_group;
  bool panel_over_launcher = false;
  uint32_t home_page = 0;
  std::optional<uint8_t> theme;  // the desktop family code
  FileView file_view = FileView::list;
  std::optional<std::pair<int32_t, int32_t>> panel_at;
  Overview overview;
  bool operator==(const DesktopState&) const = default;

  // ---- windows and focus ----
  // Stacking order bottom first, then windows missing from it in id order.
  std::vector<uint64_t> window_order() const;
  // Clears the minimised flag, raises, focuses, closes launcher and panel,
  // clears the search; "window not found".
  TextResult<> focus_window(uint64_t id);
  // Removes the window and focuses the topmost remaining window that is not
  // minimised; "window not found".
  TextResult<> close_window(uint64_t id);
  // Minimises; a focused window hands the focus on; "window not found".
  TextResult<> minimize_window(uint64_t id);
  // Focuses the last window of the order that is not the focused one.
  TextResult<> switch_to_previous_window();
  // Minimises everything, drops focus, launcher, panel, search and capture.
  void show_desktop();
  // Closes the open panel when it is an application menu.
  void close_app_menu();

  // ---- geometry (work area in screen pixels) ----
  TextResult<> move_window(uint64_t id, const Rect& frame);
  TextResult<> toggle_maximize(uint64_t id, const Rect& work);
  // The window's frame on screen: the work area when missing, maximised or
  // snapped full; the halves when snapped; else the stored or cascaded frame
  // fitted into the work area.
  Rect display_frame(uint64_t id, const Rect& work) const;
  // part: "drag" or "resize:<edge>"; else "invalid window pointer operation".
  TextResult<> begin_window_capture(uint64_t id, std::string_view part, int32_t x, int32_t y,
                                    const Rect& work);
  // Moves or resizes the captured window; answers whether a capture applied.
  TextResult<bool> move_pointer(int32_t x, int32_t y, const Rect& work);
  // Ends the window layer's capture; answers whether one applied.
  TextResult<bool> release_pointer(int32_t x, int32_t y, const Rect& work);

  // ---- application captures and surfaces ----
  bool has_app_capture() const;
  // phase 1 move, 2 release, 3 cancel. None: no application capture applies.
  std::optional<TextResult<AppEffects>> app_drag(uint8_t phase, int32_t x, int32_t y);
  bool accepts_hover(uint64_t window, std::string_view element) const;
  bool accepts_drag(uint64_t window, std::string_view element) const;
  bool is_drag_surface(uint64_t window, std::string_view content) const;

  // ---- per-step work ----
  bool documents_out_of_date() const;
  void sync_shared_documents();
  bool has_background_work() const;
  AppEffects background_work() const;

  // ---- library lists and notices ----
  bool is_starred(std::string_view path) const;
  bool is_bookmarked(std::string_view url) const;
  TextResult<> add_bookmark(std::string_view title, std::string_view url);
  TextResult<> remove_bookmark(std::string_view url);
  // Drops a download of the same path, inserts the new one first, keeps 64.
  void record_download(std::string_view name, std::string_view path, std::string_view url,
                       uint64_t bytes);
  // Drops notices of the same app and title, inserts the new one first
  // stamped with the desktop clock, keeps 64.
  void push_notice(std::string_view app, std::string_view title, std::string_view body,
                   std::optional<std::string> action);

  // ---- workspaces ----
  uint32_t workspace_count() const { return workspaces == 0 ? 1 : workspaces; }
  TextResult<> new_workspace();
  TextResult<> close_workspace(uint32_t index);
  TextResult<> switch_workspace(uint32_t index);
  TextResult<> move_window_to_workspace(uint64_t id, uint32_t index);
};
bool json_read(json::Reader& r, DesktopState& out);
void json_write(json::Writer& w, const DesktopState& v);
std::string_view json_expecting(const DesktopState*);

}  // namespace zl::applications
