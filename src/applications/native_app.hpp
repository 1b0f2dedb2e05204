#pragma once
// The native application a window holds. Each application keeps its own
// fields in `state`; the operations below answer for every application,
// with the plain answer for those that have nothing to say.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/codec_fwd.hpp"
#include "common/json.hpp"

namespace zl::applications {

enum class OsFamily : uint8_t;

// One navigation entry of a phone's window bar.
struct MobileNavigation {
  std::string action;
  std::string label;
  std::string extra;
  bool operator==(const MobileNavigation&) const = default;
};

struct NativeApp {
  std::string app;              // "calendar", "mail", … "video_editor"
  Json state = Json::object();  // the application's own fields
  bool operator==(const NativeApp&) const = default;

  // A native application for an application id, or none when the id names
  // no native application ("videoeditor" gives the "video_editor" variant).
  static std::optional<NativeApp> first_load(std::string_view app_id);

  // The application id of the variant ("video_editor" gives "videoeditor").
  std::string app_id() const;
  // The application's name on a family: the family's launcher title, else
  // the application id.
  std::string display_name(OsFamily family) const;
  // The document the application has open (its "document" text), none when
  // there is none.
  std::optional<std::string> document() const;
  // A short text about what the application shows; empty by default.
  std::string detail_text() const;
  // Whether the application holds unsaved changes (its "dirty" flag).
  bool has_unsaved_changes() const;
  // Key/value pairs that describe the application's view to the shell.
  std::vector<std::pair<std::string, std::string>> view_state() const;
  // Messages gives ("messages:back", "back", "") while a conversation is open
  // (its `listing` flag false); the others give none.
  std::optional<MobileNavigation> mobile_navigation(OsFamily family) const;
  // The id of the application's focused text field (its "focused_field").
  std::optional<std::string> focused_field(bool mobile) const;
  bool has_focused_field(bool phone) const;
  // The named key the Back control sends, or none.
  std::optional<std::string> back_action(OsFamily family) const;
  // Appends the application's content elements to a page's "elements".
  void content_elements(Json& page) const;
  // The application learns that a request failed: the message is kept under
  // "failures" keyed by the request id.
  void request_failed(std::string_view request, std::string_view message);
};
ZL_JSON_DECLARE(NativeApp);

}  // namespace zl::applications
