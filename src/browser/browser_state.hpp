#pragma once
// A browser of one session on one machine: its tabs, their history and form
// fields, the per-host zoom and the image cache, and the operations agents
// and the desktop use on it. Pages are page records (JSON: "version",
// "title", "elements", and "theme" and "lang" when set).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/codec_fwd.hpp"
#include "common/error.hpp"
#include "common/json.hpp"
#include "kernel/kernel.hpp"
#include "protocol/http.hpp"

namespace zl::browser {

// A decoded image, RGBA row by row.
struct RgbaImage {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rgba;
  bool operator==(const RgbaImage&) const = default;
};
ZL_JSON_DECLARE(RgbaImage);

// A page's request to be loaded again after a delay.
struct Refresh {
  uint64_t after_ms = 0;
  std::optional<uint64_t> fetched;  // the tick the timer started at
  bool operator==(const Refresh&) const = default;
};
ZL_JSON_DECLARE(Refresh);

struct HistoryEntry {
  std::string url;
  std::string title;
  Json page;  // the page record
  std::optional<Refresh> refresh;
  std::map<std::string, RgbaImage> images;  // the page's images by source
  bool operator==(const HistoryEntry&) const = default;
};
ZL_JSON_DECLARE(HistoryEntry);

struct Tab {
  std::vector<HistoryEntry> history;
  uint64_t position = 0;                      // not below the history length: no current entry
  std::optional<std::string> focused;         // the focused input
  std::map<std::string, std::string> fields;  // form input id → typed value
  int32_t scroll_y = 0;
  std::map<std::string, int32_t> scroll_x;  // row id → horizontal offset
  bool operator==(const Tab&) const = default;

  const HistoryEntry* current() const;
  HistoryEntry* current();
};
ZL_JSON_DECLARE(Tab);

// Who a browser acts for when it reaches the network.
struct BrowseContext {
  kernel::Kernel& kernel;
  std::string machine;
  std::string actor;
};

inline constexpr uint32_t k_max_image_bytes = 0x400000;
inline constexpr uint32_t k_image_cache_budget = 0x1000000;

struct BrowserState {
  std::vector<Tab> tabs;
  uint64_t active = 0;
  std::map<std::string, uint16_t> zoom_levels;  // host → zoom percentage
  std::map<std::string, RgbaImage> image_cache;
  bool operator==(const BrowserState&) const = default;

  // One blank tab (no history), active.
  static BrowserState make();

  const Tab* active_tab() const;
  Tab* active_tab();

  // Loads the URL in the active tab through the kernel and records it in the
  // tab's history (entries after the current one are dropped).
  Result<void> navigate(BrowseContext& context, std::string_view url);
  // {"not_found", "previous history entry"} / "next history entry".
  Result<void> back();
  Result<void> forward();
  Result<void> reload(BrowseContext& context);
  // Performs a page element's action: a link navigates, a button submits its form.
  Result<void> click(BrowseContext& context, std::string_view element);
  // {"not_found", "form"} for an unknown form.
  Result<void> submit(BrowseContext& context, std::string_view form);
  // "Enter" submits the focused input's form; other keys do nothing.
  Result<void> press_key(BrowseContext& context, std::string_view key);
  // {"not_found", "input <id>"} unless the tab's fields hold the id.
  Result<void> fill(std::string_view input, std::string_view text);
  void new_tab();
  // {"not_found", "tab"} for an index not below the tab count.
  Result<void> close_tab(uint64_t index);
  // "in", "out", "reset"; {"invalid", "no page to zoom"},
  // {"invalid", "unknown zoom step <step>"}; answers the new percentage.
  Result<int16_t> zoom(std::string_view step);

  // The compact JSON texts the state digest fingerprints: the contents (tabs'
  // history with pages, focused field, position, fields; the active index)
  // and the tabs' vertical scroll offsets in tab order.
  std::pair<std::string, std::string> fingerprint_texts() const;
};
ZL_JSON_DECLARE(BrowserState);

// Inserts text into the focused input of the active tab;
// {"invalid", "no focused input"}.
Result<void> type_text(BrowserState& browser, std::string_view text);

// Performs a request for the tab's machine and loads the answer into the tab
// as a new current history entry.
Result<void> fetch_page(Tab& tab, BrowseContext& context, const protocol::HttpRequest& request);

// Checks the image cache and every history entry's page and images.
Result<void> validate_checkpoint(const BrowserState& browser);

}  // namespace zl::browser
