#pragma once
// One desktop window and the rectangles and scroll record it carries.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "applications/app_state.hpp"
#include "common/codec_fwd.hpp"

namespace zl::applications {

// Screen pixels: x, y signed, width and height unsigned. Written with the
// keys "x", "y", "w", "h".
struct Rect {
  int32_t x = 0;
  int32_t y = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  bool operator==(const Rect&) const = default;
};
ZL_JSON_DECLARE(Rect);

// A window's scroll panes: saved offsets per pane, an active scroll-bar grab,
// an overscroll stretch and the pane whose caret must stay in view.
struct Scroll {
  std::optional<std::pair<std::string, int32_t>> grab;
  std::map<std::string, int32_t> offsets;
  std::optional<std::string> reveal;
  std::optional<std::pair<std::string, int32_t>> stretch;
  bool operator==(const Scroll&) const = default;

  bool empty() const { return !grab && offsets.empty() && !reveal && !stretch; }
  // Drops `reveal` when it names the pane, stores max(offset, 0) and answers
  // whether the stored value changed.
  bool set_offset(std::string_view pane, int32_t offset);
};
ZL_JSON_DECLARE(Scroll);

enum class SnapZone : uint8_t { left, right, full };
std::string_view to_string(SnapZone zone);
bool json_read(json::Reader& r, SnapZone& out);
void json_write(json::Writer& w, const SnapZone& v);
std::string_view json_expecting(const SnapZone*);

struct Window {
  uint64_t id = 0;
  std::string title;
  std::string app_id;
  AppState state;
  bool minimized = false;
  std::optional<Rect> frame;  // none: the cascade position
  std::optional<Rect> restored_frame;
  bool maximized = false;
  std::optional<SnapZone> snapped;
  uint32_t workspace = 0;
  Scroll scroll;
  bool operator==(const Window&) const = default;
};
ZL_JSON_DECLARE(Window);

}  // namespace zl::applications
