#pragma once
// The digest of one machine session that the step takes before and after an
// action: the values a change report shows as they are (titles, focus, the
// address, documents) and 64-bit fingerprints of everything else.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "applications/app_state.hpp"
#include "applications/window.hpp"
#include "common/json.hpp"
#include "common/state_hasher.hpp"
#include "environment/core/session.hpp"

namespace zl::environment::inline core {

struct WindowDigest {
  uint64_t id = 0;
  std::string title;
  std::optional<applications::Rect> frame;
  bool minimized = false;
  bool maximized = false;
  std::string document;  // empty when the window shows none
  uint64_t content = 0;
  uint64_t scroll = 0;
};

struct StateDigest {
  std::optional<uint64_t> focused;
  std::vector<WindowDigest> windows;  // ascending id
  std::optional<std::string> url;
  std::optional<std::string> app;
  uint64_t page = 0;
  std::optional<std::string> panel;
  bool launcher = false;
  uint32_t home_page = 0;
  bool address_focused = false;
  std::optional<std::string> focused_input;
  uint64_t terminal = 0;
  uint64_t browser = 0;
  uint64_t browser_scroll = 0;
  uint64_t clipboard = 0;
  uint64_t notifications = 0;
  uint64_t settings = 0;
  uint64_t shell = 0;
  uint64_t library = 0;
  bool scrolled = false;  // not part of the state fingerprint
};

// The compact JSON text of a digest as the state fingerprint reads it
// (everything but `scrolled`).
std::string digest_text(const StateDigest& digest);

}  // namespace zl::environment::inline core

namespace zl::environment::inline core {

// Never fails; copies only short texts and fingerprints the rest.
environment::StateDigest state_digest(const environment::MachineSession& session);

// The document a window shows, by its application state: the editor's file,
// the file manager's active folder, the browser's address, a native
// application's document; empty for a terminal or when there is none.
std::string window_document(const applications::AppState& state);

}  // namespace zl::environment::inline core
