#pragma once
// What a desktop window shows: a terminal, the built-in editor, the file
// manager, a browser or a native application.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "applications/native_app.hpp"
#include "applications/terminal.hpp"
#include "common/codec_fwd.hpp"

namespace zl::applications {

struct Terminal {
  std::string input;  // the command line being typed
  std::string prompt;
  std::vector<TerminalEntry> transcript;  // at most 200, oldest dropped first
  std::vector<std::string> history;
  uint64_t cursor = 0;  // byte offset into `input`
  uint64_t scroll = 0;  // lines scrolled back from the bottom, 0 to 4096
  bool operator==(const Terminal&) const = default;
};
ZL_JSON_DECLARE(Terminal);

struct Editor {
  std::string path;  // empty for an unsaved buffer
  std::string text;
  uint64_t cursor = 0;  // byte offset into `text`
  bool dirty = false;
  bool operator==(const Editor&) const = default;
};
ZL_JSON_DECLARE(Editor);

enum class FileKind : uint8_t { file, directory, symlink };
std::string_view to_string(FileKind kind);  // "file", "directory", "symlink"
bool json_read(json::Reader& r, FileKind& out);
void json_write(json::Writer& w, const FileKind& v);
std::string_view json_expecting(const FileKind*);

// One row of a folder listing.
struct FileRow {
  std::string entry;  // the name, with "/" after directories
  FileKind kind = FileKind::file;
  std::optional<uint64_t> size;
  std::optional<uint16_t> mode;
  std::optional<uint64_t> modified;     // world microseconds
  std::optional<std::string> original;  // where a trashed entry came from
  bool operator==(const FileRow&) const = default;
};
ZL_JSON_DECLARE(FileRow);

enum class FileSort : uint8_t { name, kind, size, modified };
std::string_view to_string(FileSort sort);  // "Name", "Kind", "Size", "Modified"
bool json_read(json::Reader& r, FileSort& out);
void json_write(json::Writer& w, const FileSort& v);
std::string_view json_expecting(const FileSort*);

struct Rename {
  std::string from;
  std::string name;
  bool operator==(const Rename&) const = default;
};
ZL_JSON_DECLARE(Rename);

// One tab of a file-manager window.
struct FileTab {
  std::string path;  // the folder
  std::vector<std::string> history;
  uint64_t position = 0;  // index into `history`
  uint8_t view = 0;       // 0 list, 1 grid
  FileSort sort = FileSort::name;
  std::string query;
  bool searching = false;
  std::optional<Rename> rename;
  std::string scope = "folder";  // "folder", "recents", "starred", "quick_access", "gallery"
  std::vector<FileRow> entries;
  std::optional<std::string> selected;  // name of the selected entry
  bool operator==(const FileTab&) const = default;
};
ZL_JSON_DECLARE(FileTab);

struct Files {
  std::vector<FileTab> tabs;
  uint64_t active = 0;
  bool operator==(const Files&) const = default;
};
ZL_JSON_DECLARE(Files);

struct Browser {
  std::string address;  // the address being typed
  bool operator==(const Browser&) const = default;
};
ZL_JSON_DECLARE(Browser);

// Tagged by "type": "terminal", "editor", "files", "browser", "native".
struct AppState : std::variant<Terminal, Editor, Files, Browser, NativeApp> {
  using variant::variant;
  bool operator==(const AppState&) const = default;
};

// The application id a window's state stands for: "terminal", "editor",
// "files", "browser", or the native application's id.
std::string app_id_of(const AppState& state);

// The tab a files window works on: the one at `active`, else the first, else none.
const FileTab* active_tab(const Files& files);
FileTab* active_tab(Files& files);

// Tagged by "type"; the fields of the variant follow the tag.
bool json_read(json::Reader& r, AppState& out);
void json_write(json::Writer& w, const AppState& v);
std::string_view json_expecting(const AppState*);

}  // namespace zl::applications
