#include "applications/native_app.hpp"

#include <array>

#include "applications/app_catalog.hpp"

namespace zl::applications {
namespace {

// Variant tags in variant order; the application id equals the tag except
// for the last one.
constexpr std::array<std::string_view, 29> k_tags = {
    "calendar", "mail",      "messages",  "docs",       "notes",       "contacts",
    "settings", "calculator", "clock",    "photos",     "music",       "maps",
    "weather",  "code",      "cadkit",    "paint",      "preview",     "imagepro",
    "imagelab", "imagelite", "imagesketch", "spreadsheet", "cellpro",  "database",
    "edakit",   "videotrim", "videostory", "videolab",  "video_editor"};

const Json* member(const Json& state, std::string_view key) {
  if (!state.is_object()) return nullptr;
  const auto it = state.find(std::string(key));
  return it == state.end() ? nullptr : &*it;
}

std::optional<std::string> text_member(const Json& state, std::string_view key) {
  const Json* v = member(state, key);
  if (v == nullptr || !v->is_string()) return std::nullopt;
  return v->get<std::string>();
}

bool flag_member(const Json& state, std::string_view key, bool fallback) {
  const Json* v = member(state, key);
  return v != nullptr && v->is_boolean() ? v->get<bool>() : fallback;
}

}  // namespace

std::optional<NativeApp> NativeApp::first_load(std::string_view app_id) {
  if (app_id == "video_editor") return std::nullopt;  // the tag, not an application id
  const std::string_view tag = app_id == "videoeditor" ? std::string_view("video_editor") : app_id;
  for (std::string_view known : k_tags) {
    if (known == tag) return NativeApp{std::string(tag), Json::object()};
  }
  return std::nullopt;
}

std::string NativeApp::app_id() const { return app == "video_editor" ? "videoeditor" : app; }

std::string NativeApp::display_name(OsFamily family) const {
  const std::string id = app_id();
  if (auto title = app_entry(family, id)) return *title;
  return id;
}

std::optional<std::string> NativeApp::document() const {
  auto doc = text_member(state, "document");
  if (doc && doc->empty()) return std::nullopt;
  return doc;
}

std::string NativeApp::detail_text() const { return text_member(state, "detail").value_or(""); }

bool NativeApp::has_unsaved_changes() const { return flag_member(state, "dirty", false); }

std::vector<std::pair<std::string, std::string>> NativeApp::view_state() const { return {}; }

std::optional<MobileNavigation> NativeApp::mobile_navigation(OsFamily /*family*/) const {
  if (app == "messages" && !flag_member(state, "listing", true))
    return MobileNavigation{"messages:back", "back", ""};
  return std::nullopt;
}

std::optional<std::string> NativeApp::focused_field(bool /*mobile*/) const {
  return text_member(state, "focused_field");
}

bool NativeApp::has_focused_field(bool phone) const { return focused_field(phone).has_value(); }

std::optional<std::string> NativeApp::back_action(OsFamily /*family*/) const {
  if (app == "messages" && !flag_member(state, "listing", true)) return "messages:back";
  return std::nullopt;
}

void NativeApp::content_elements(Json& /*page*/) const {}

void NativeApp::request_failed(std::string_view request, std::string_view message) {
  if (!state.is_object()) state = Json::object();
  Json& failures = state["failures"];
  if (!failures.is_object()) failures = Json::object();
  failures[std::string(request)] = std::string(message);
}

}  // namespace zl::applications
