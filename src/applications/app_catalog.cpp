#include "applications/app_catalog.hpp"

#include <array>

#include "common/ascii.hpp"

namespace zl::applications {
namespace {

bool ends_with_nocase(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  return ascii_lower(text.substr(text.size() - suffix.size())) == suffix;
}

std::string_view last_component(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool is_spreadsheet_file(std::string_view path) {
  const size_t dot = path.rfind('.');
  const std::string ext = ascii_lower(dot == std::string_view::npos ? path : path.substr(dot + 1));
  return ext == "ods" || ext == "csv" || ext == "xlsx" || ext == "xlsm";
}

bool is_database_file(std::string_view path) {
  const size_t dot = path.rfind('.');
  if (dot == std::string_view::npos) return false;
  const std::string ext = ascii_lower(path.substr(dot + 1));
  return ext == "db" || ext == "db3" || ext == "sqlbox" || ext == "sqlbox3";
}

bool is_cad_file(std::string_view path) {
  const std::string_view name = last_component(path);
  for (std::string_view s : {".dorov.json", ".step", ".stp", ".stl", ".obj", ".dxf"}) {
    if (ends_with_nocase(name, s)) return true;
  }
  return false;
}

bool is_edakit_file(std::string_view path) {
  const std::string_view name = last_component(path);
  for (std::string_view s : {".edakit_pro", ".edakit_sch", ".edakit_pcb"}) {
    if (ends_with_nocase(name, s)) return true;
  }
  return false;
}

// Launcher titles per family (macos, windows, ubuntu, ios, android); empty: not offered.
struct AppTitles {
  std::string_view id;
  std::array<std::string_view, 5> titles;
};
constexpr AppTitles k_titles[] = {
    {"files", {"Filer", "File Manager", "Files", "Files", "Files"}},
    {"browser", {"WebTrail", "WebPort", "WebRover", "WebTrail", "WebGlobe"}},
    {"terminal", {"Terminal", "Terminal", "Terminal", "Terminal", "Terminal"}},
    {"editor", {"TextDesk", "Scratchpad", "Text Editor", "TextDesk", "Text Editor"}},
    {"calendar", {"Calendar", "Calendar", "Calendar", "Calendar", "Calendar"}},
    {"mail", {"Mail", "Squaremail", "Mailroom Mail", "Mail", "Roundmail"}},
    {"messages", {"Messages", "Phone Chat", "Messages", "Messages", "Messages"}},
    {"docs", {"Pages", "Word", "OfficeKit Writer", "Pages", "Docs"}},
    {"notes", {"Notes", "Sticky Notes", "Notes", "Notes", "Memo Notes"}},
    {"contacts", {"Contacts", "People", "Contacts", "Contacts", "Contacts"}},
    {"settings", {"System Settings", "Settings", "Settings", "Settings", ""}},
    {"calculator", {"Calculator", "Calculator", "Calculator", "Calculator", "Calculator"}},
    {"clock", {"Clock", "Clock", "Clocks", "Clock", "Clock"}},
    {"photos", {"Photos", "Photos", "Image Viewer", "Photos", "Photo Gallery"}},
    {"music", {"Music", "Media Player", "MusicDeck", "Music", "Jukebox"}},
    {"maps", {"Maps", "Maps", "Maps", "Maps", "Maps"}},
    {"weather", {"Weather", "Weather", "Weather", "Weather", "Weather"}},
    {"code", {"CodeDesk", "CodeDesk", "CodeDesk", "", ""}},
    {"cadkit", {"CadKit", "CadKit", "CadKit", "", ""}},
    {"paint", {"", "Paint", "", "", ""}},
    {"preview", {"Preview", "", "", "", ""}},
    {"imagepro", {"ImagePro", "", "", "", ""}},
    {"imagelab", {"", "", "ImageLab Raster Editor", "", ""}},
    {"imagelite", {"", "", "ImageLite", "", ""}},
    {"imagesketch", {"", "", "", "", "ImageSketch"}},
    {"spreadsheet", {"Numbers", "CellPro", "OfficeKit Calc", "Numbers", "Sheets"}},
    {"cellpro", {"CellPro", "", "", "", ""}},
    {"database", {"TableDesk", "Database Browser", "Database Browser", "", ""}},
    {"edakit", {"EdaKit", "EdaKit 8.0", "EdaKit", "", ""}},
    {"videotrim", {"", "VideoTrim", "", "", ""}},
    {"videostory", {"VideoStory", "", "", "VideoStory", ""}},
    {"videolab", {"", "", "VideoLab", "", ""}},
    {"videoeditor", {"", "", "", "", "Video Editor"}},
};

std::optional<std::string> title_for(size_t family, std::string_view app_id) {
  for (const AppTitles& entry : k_titles) {
    if (entry.id == app_id) {
      if (entry.titles[family].empty()) return std::nullopt;
      return std::string(entry.titles[family]);
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<OsFamily> family_from_code(uint8_t code) {
  if (code > 4) return std::nullopt;
  return static_cast<OsFamily>(code);
}

std::string_view to_string(OsFamily family) {
  switch (family) {
    case OsFamily::macos:
      return "macos";
    case OsFamily::windows:
      return "windows";
    case OsFamily::ubuntu:
      return "ubuntu";
    case OsFamily::ios:
      return "ios";
    case OsFamily::android:
      return "android";
  }
  return "";
}

std::optional<OsFamily> os_family_from_name(std::string_view name) {
  const std::string n = ascii_lower(name);
  if (n.find("macos") != std::string::npos || n == "mac") return OsFamily::macos;
  if (n.find("windows") != std::string::npos) return OsFamily::windows;
  if (n.find("ubuntu") != std::string::npos || n == "linux") return OsFamily::ubuntu;
  if (n.find("ios") != std::string::npos) return OsFamily::ios;
  if (n.find("android") != std::string::npos) return OsFamily::android;
  return std::nullopt;
}

std::string app_for_file(std::string_view path) {
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  if (!path.empty() && is_spreadsheet_file(path)) return "spreadsheet";
  if (is_database_file(path)) return "database";
  if (is_cad_file(path)) return "cadkit";
  if (is_edakit_file(path)) return "edakit";
  return "editor";
}

TextResult<uint8_t> parse_modifiers(const std::vector<std::string>& names) {
  uint8_t bits = 0;
  for (const std::string& name : names) {
    const std::string n = ascii_lower(name);
    if (n == "ctrl" || n == "control") {
      bits |= 1;
    } else if (n == "alt" || n == "option") {
      bits |= 2;
    } else if (n == "shift") {
      bits |= 4;
    } else if (n == "meta" || n == "cmd" || n == "super" || n == "command") {
      bits |= 8;
    } else {
      return refuse("unknown modifier " + n);
    }
  }
  return bits;
}

uint8_t cursor_for_target(std::string_view id, bool captured) {
  const size_t resize = id.find("resize:");
  if (resize != std::string_view::npos) {
    const std::string_view edge = id.substr(resize + 7);
    if (edge == "e" || edge == "w") return 4;
    if (edge == "n" || edge == "s") return 3;
    if (edge == "ne" || edge == "sw") return 5;
    if (edge == "nw" || edge == "se") return 6;
    return 0;
  }
  const auto ends_with = [&](std::string_view s) {
    return id.size() >= s.size() && id.substr(id.size() - s.size()) == s;
  };
  if (id == "drag" || ends_with(":drag")) return captured ? 8 : 7;
  if (id.find(":canvas:") != std::string_view::npos) return 9;
  if (ends_with("editor-text") || id.find(":content:editor-text:") != std::string_view::npos ||
      ends_with("terminal-input") || ends_with("shell:address"))
    return 1;
  return 2;
}

std::optional<std::string> app_entry(OsFamily family, std::string_view app_id) {
  return title_for(family_code(family), app_id);
}

}  // namespace zl::applications
