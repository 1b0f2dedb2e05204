#pragma once
// Input routed into desktop windows: keys, typed text, pointer presses,
// clicks, hovering and wheel scrolling, plus opening windows and the
// clipboard. Refusals are texts; the effects that come back are carried out
// by the environment in order.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "applications/app_effect.hpp"
#include "applications/desktop.hpp"
#include "applications/text_result.hpp"
#include "common/error.hpp"
#include "common/json_fwd.hpp"

namespace zl::applications {

struct WheelDelta {
  int32_t delta_x = 0;
  int32_t delta_y = 0;
  bool shift = false;
  bool ctrl = false;
};

// A key or named action for the focused window ("Enter", "files-up", …).
TextResult<AppEffects> press_key(DesktopState& desktop, std::string_view key);
// A key chord ("Ctrl+s") for the focused window's application.
TextResult<AppEffects> window_key_press(DesktopState& desktop, std::string_view chord);
// Keyboard text entry for the focused window.
TextResult<AppEffects> type_into_window(DesktopState& desktop, std::string_view text);
// Inserts text at the focused window's text field.
TextResult<> insert_text_in_window(DesktopState& desktop, std::string_view text);

// Press on the focused window's content; "no focused window".
TextResult<> press_content(DesktopState& desktop, std::string_view element, int32_t x, int32_t y);
// Press on an application surface: focuses the window, starts the drag.
TextResult<AppEffects> press_app_surface(DesktopState& desktop, uint64_t window,
                                         std::string_view element, int32_t x, int32_t y,
                                         const Rect& bounds, uint8_t button);
// A click on a content target "window:<id>:content:<element>".
TextResult<AppEffects> click_content(DesktopState& desktop, std::string_view target, int32_t x,
                                     int32_t y);
// Activation of a content element.
TextResult<AppEffects> double_click_content(DesktopState& desktop, std::string_view target);
AppEffects hover_content(DesktopState& desktop, uint64_t window, std::string_view element,
                         int32_t x, int32_t y);
// "default", "pointer", "crosshair" or "text".
std::string element_cursor(const DesktopState& desktop, uint64_t window, std::string_view element);

// Wheel scroll over a window's content; answers whether it was taken.
TextResult<bool> scroll_window(DesktopState& desktop, uint64_t window, std::string_view content,
                               int32_t x, int32_t y, const WheelDelta& delta);

// Creates the window for an application id, focuses it and answers its id
// with the effects of its first load.
TextResult<std::pair<uint64_t, AppEffects>> open_app_window(DesktopState& desktop,
                                                            std::string_view app_id,
                                                            std::string_view argument);

// Puts text on the text clipboard; above 1,048,576 bytes
// "the selection is too large to copy".
TextResult<> copy_to_clipboard(DesktopState& desktop, std::string_view text);

// Replaces the text of the built-in editor or a Notes window and clears its
// unsaved mark; "window is not an editor", "window not found".
TextResult<> set_editor_text(DesktopState& desktop, uint64_t window, std::string_view text);

// The page record (JSON) a window's content shows.
Result<Json> window_content_page(const DesktopState& desktop, uint64_t window);

// The code editor of a window; "window not found" or
// "window is not the code editor".
TextResult<NativeApp*> code_editor_window(DesktopState& desktop, uint64_t window);

}  // namespace zl::applications
