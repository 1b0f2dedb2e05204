#include "applications/window_input.hpp"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "applications/app_catalog.hpp"
#include "applications/file_tabs.hpp"
#include "common/ascii.hpp"

namespace zl::applications {
namespace {

constexpr size_t k_max_clipboard = 1'048'576;

TextResult<Window*> focused_window(DesktopState& desktop) {
  if (!desktop.focused) return refuse("no focused window");
  const auto it = desktop.windows.find(*desktop.focused);
  if (it == desktop.windows.end()) return refuse("no focused window");
  return &it->second;
}

// The start of the UTF-8 character before a byte offset.
size_t previous_char(std::string_view text, size_t offset) {
  if (offset == 0) return 0;
  size_t at = offset - 1;
  while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
  return at;
}

// Limits an offset to the text and moves it back onto a character start.
size_t char_boundary(std::string_view text, uint64_t offset) {
  size_t at = static_cast<size_t>(std::min<uint64_t>(offset, text.size()));
  while (at > 0 && at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
  return at;
}

void insert_at(std::string& text, uint64_t& cursor, std::string_view piece) {
  const size_t at = char_boundary(text, cursor);
  text.insert(at, piece);
  cursor = at + piece.size();
}

void backspace_at(std::string& text, uint64_t& cursor) {
  const size_t at = char_boundary(text, cursor);
  if (at == 0) return;
  const size_t from = previous_char(text, at);
  text.erase(from, at - from);
  cursor = from;
}

// The window id and element of "window:<id>:content:<element>".
TextResult<std::pair<uint64_t, std::string>> parse_content_target(std::string_view target) {
  constexpr std::string_view k_prefix = "window:";
  if (!target.starts_with(k_prefix)) return refuse("invalid content target");
  const std::string_view rest = target.substr(k_prefix.size());
  uint64_t id = 0;
  const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), id);
  if (ec != std::errc()) return refuse("invalid content target");
  const std::string_view tail(end, rest.data() + rest.size() - end);
  constexpr std::string_view k_content = ":content:";
  if (!tail.starts_with(k_content)) return refuse("invalid content target");
  return std::pair<uint64_t, std::string>{id, std::string(tail.substr(k_content.size()))};
}

}  // namespace

TextResult<AppEffects> press_key(DesktopState& desktop, std::string_view key) {
  Window* window = ZL_TRY(focused_window(desktop));
  const uint64_t id = window->id;
  AppEffects effects;
  if (auto* term = std::get_if<Terminal>(&window->state)) {
    if (key == "Enter") {
      const std::string command = term->input;
      if (!command.empty()) term->history.push_back(command);
      term->input.clear();
      term->cursor = 0;
      term->scroll = 0;
      effects.push_back(effect::RunInTerminal{command, id});
    } else if (key == "Backspace") {
      backspace_at(term->input, term->cursor);
    }
  } else if (auto* editor = std::get_if<Editor>(&window->state)) {
    if (key == "Enter") {
      insert_at(editor->text, editor->cursor, "\n");
      editor->dirty = true;
    } else if (key == "Backspace") {
      const size_t before = editor->text.size();
      backspace_at(editor->text, editor->cursor);
      if (editor->text.size() != before) editor->dirty = true;
    }
  } else if (auto* browser = std::get_if<Browser>(&window->state)) {
    if (key == "Enter" && !browser->address.empty())
      effects.push_back(effect::OpenUrl{browser->address});
    else if (key == "Backspace" && !browser->address.empty())
      browser->address.erase(previous_char(browser->address, browser->address.size()));
  }
  return effects;
}

TextResult<AppEffects> window_key_press(DesktopState& desktop, std::string_view chord) {
  Window* window = ZL_TRY(focused_window(desktop));
  const std::string lower = ascii_lower(chord);
  if (auto* editor = std::get_if<Editor>(&window->state)) {
    if ((lower == "ctrl+s" || lower == "cmd+s" || lower == "meta+s") && !editor->path.empty())
      return AppEffects{effect::SaveFile{
          editor->path, std::vector<uint8_t>(editor->text.begin(), editor->text.end()),
          window->id}};
  }
  // Every other key edits the window as a plain key press would, so a
  // terminal runs its line on Enter and an editor breaks its line.
  return press_key(desktop, chord);
}

TextResult<AppEffects> type_into_window(DesktopState& desktop, std::string_view text) {
  if (auto done = insert_text_in_window(desktop, text); !done) return std::unexpected(done.error());
  return AppEffects{};
}

TextResult<> insert_text_in_window(DesktopState& desktop, std::string_view text) {
  Window* window = ZL_TRY(focused_window(desktop));
  if (auto* term = std::get_if<Terminal>(&window->state)) {
    insert_at(term->input, term->cursor, text);
  } else if (auto* editor = std::get_if<Editor>(&window->state)) {
    insert_at(editor->text, editor->cursor, text);
    if (!text.empty()) editor->dirty = true;
  } else if (auto* browser = std::get_if<Browser>(&window->state)) {
    browser->address += text;
  } else if (auto* files = std::get_if<Files>(&window->state)) {
    if (FileTab* tab = active_tab(*files)) {
      if (tab->rename) {
        tab->rename->name += text;
      } else {
        tab->query += text;
        tab->searching = true;
      }
    }
  }
  return {};
}

TextResult<> press_content(DesktopState& desktop, std::string_view /*element*/, int32_t /*x*/,
                           int32_t /*y*/) {
  ZL_TRY(focused_window(desktop));
  return {};
}

TextResult<AppEffects> press_app_surface(DesktopState& desktop, uint64_t window,
                                         std::string_view element, int32_t x, int32_t y,
                                         const Rect& bounds, uint8_t /*button*/) {
  if (auto done = desktop.focus_window(window); !done) return std::unexpected(done.error());
  if (desktop.accepts_drag(window, element))
    desktop.pointer_capture =
        PointerCapture{window, "app:" + std::string(element), x, y, bounds, false};
  return AppEffects{};
}

TextResult<AppEffects> click_content(DesktopState& desktop, std::string_view target,
                                     int32_t /*x*/, int32_t /*y*/) {
  auto [id, element] = ZL_TRY(parse_content_target(target));
  if (!desktop.windows.contains(id)) return refuse("window not found");
  if (auto done = desktop.focus_window(id); !done) return std::unexpected(done.error());
  if (element.starts_with("focus:")) {
    uint64_t other = 0;
    const std::string_view digits = std::string_view(element).substr(6);
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), other);
    if (ec != std::errc() || end != digits.data() + digits.size()) return refuse("window not found");
    if (auto done = desktop.focus_window(other); !done) return std::unexpected(done.error());
  }
  return AppEffects{};
}

TextResult<AppEffects> double_click_content(DesktopState& desktop, std::string_view target) {
  auto [id, element] = ZL_TRY(parse_content_target(target));
  const auto it = desktop.windows.find(id);
  if (it == desktop.windows.end()) return refuse("window not found");
  AppEffects effects;
  // Activating an entry of a file manager opens a folder in place and a file
  // in its application.
  if (auto* files = std::get_if<Files>(&it->second.state); files && element.starts_with("file:")) {
    if (FileTab* tab = active_tab(*files)) {
      const std::string name = element.substr(5);
      std::string folder = tab->path;
      while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
      std::string path = (folder == "/" ? "" : folder) + "/" + name;
      if (name.ends_with("/")) {
        path.pop_back();
        tab->history.resize(std::min<size_t>(tab->history.size(), tab->position + 1));
        tab->history.push_back(path);
        tab->position = tab->history.size() - 1;
        tab->path = path;
        tab->selected.reset();
        effects.push_back(effect::ListFolder{path, id, static_cast<uint64_t>(tab - files->tabs.data())});
      } else {
        auto opened = open_app_window(desktop, app_for_file(path), path);
        if (!opened) return std::unexpected(opened.error());
        effects = std::move(opened->second);
      }
    }
  }
  return effects;
}

AppEffects hover_content(DesktopState& /*desktop*/, uint64_t /*window*/,
                         std::string_view /*element*/, int32_t /*x*/, int32_t /*y*/) {
  return {};
}

std::string element_cursor(const DesktopState& /*desktop*/, uint64_t /*window*/,
                           std::string_view element) {
  if (element.ends_with("editor-text") || element.ends_with("terminal-input")) return "text";
  return "default";
}

TextResult<bool> scroll_window(DesktopState& desktop, uint64_t window, std::string_view /*content*/,
                               int32_t /*x*/, int32_t /*y*/, const WheelDelta& delta) {
  const auto it = desktop.windows.find(window);
  if (it == desktop.windows.end()) return refuse("window not found");
  auto* term = std::get_if<Terminal>(&it->second.state);
  if (term == nullptr) return false;
  if (delta.delta_y == 0) return false;
  const int64_t dy = delta.delta_y;
  const int64_t step = std::abs(dy) >= 19 ? dy / 19 : (dy > 0 ? 1 : -1);
  const int64_t next = std::clamp<int64_t>(static_cast<int64_t>(term->scroll) - step, 0, 4096);
  const bool taken = static_cast<uint64_t>(next) != term->scroll;
  term->scroll = static_cast<uint64_t>(next);
  return taken;
}

TextResult<std::pair<uint64_t, AppEffects>> open_app_window(DesktopState& desktop,
                                                            std::string_view app_id,
                                                            std::string_view argument) {
  const uint64_t id = desktop.next_id;
  AppState state;
  AppEffects effects;
  if (app_id == "terminal") {
    Terminal term;
    term.prompt = desktop.prompt.empty() ? "$" : desktop.prompt;
    state = std::move(term);
  } else if (app_id == "editor" || app_id == "text_editor") {
    Editor editor;
    editor.path = std::string(argument);
    if (!argument.empty()) effects.push_back(effect::OpenInEditor{editor.path, id});
    state = std::move(editor);
  } else if (app_id == "files" || app_id == "file_manager") {
    FileTab tab;
    tab.path = argument.empty() ? "/" : std::string(argument);
    tab.history = {tab.path};
    tab.view = desktop.file_view == FileView::grid ? 1 : 0;
    effects.push_back(effect::ListFolder{tab.path, id, 0});
    Files files;
    files.tabs.push_back(std::move(tab));
    state = std::move(files);
  } else if (app_id == "browser") {
    state = Browser{std::string(argument)};
    if (!argument.empty()) effects.push_back(effect::OpenUrl{std::string(argument)});
  } else {
    std::optional<NativeApp> app = NativeApp::first_load(app_id);
    if (!app) return refuse("unknown application: " + std::string(app_id));
    std::string text(argument);
    if (text.empty()) {
      std::string home = desktop.home;
      while (!home.empty() && home.back() == '/') home.pop_back();
      if (app_id == "edakit") text = home + "/Documents/EdaKit";
      if (app_id == "cadkit") text = home + "/Documents/Parts";
      if (app_id == "spreadsheet" || app_id == "cellpro" || app_id == "database")
        text = home + "/Documents";
    }
    if (!text.empty()) app->state["document"] = text;
    state = std::move(*app);
  }
  Window window;
  window.id = id;
  window.title = std::string(app_id);
  window.app_id = std::string(app_id);
  window.state = std::move(state);
  window.workspace = desktop.workspace;
  desktop.next_id = id + 1;
  desktop.windows.insert_or_assign(id, std::move(window));
  (void)desktop.focus_window(id);
  return std::pair<uint64_t, AppEffects>{id, std::move(effects)};
}

TextResult<> copy_to_clipboard(DesktopState& desktop, std::string_view text) {
  if (text.size() > k_max_clipboard) return refuse("the selection is too large to copy");
  desktop.clipboard_text = std::string(text);
  return {};
}

TextResult<> set_editor_text(DesktopState& desktop, uint64_t window, std::string_view text) {
  const auto it = desktop.windows.find(window);
  if (it == desktop.windows.end()) return refuse("window not found");
  if (auto* editor = std::get_if<Editor>(&it->second.state)) {
    editor->text = std::string(text);
    editor->cursor = std::min<uint64_t>(editor->cursor, editor->text.size());
    editor->dirty = false;
    return {};
  }
  if (auto* native = std::get_if<NativeApp>(&it->second.state); native && native->app == "notes") {
    native->state["text"] = std::string(text);
    native->state["dirty"] = false;
    return {};
  }
  return refuse("window is not an editor");
}

Result<Json> window_content_page(const DesktopState& desktop, uint64_t window) {
  const auto it = desktop.windows.find(window);
  if (it == desktop.windows.end()) return std::unexpected(SimError{ErrorCode::not_found, "window", {}});
  const Window& w = it->second;
  Json elements = Json::array();
  const auto text_element = [&](std::string id, std::string text) {
    elements.push_back(Json{{"type", "text"}, {"id", std::move(id)}, {"text", std::move(text)}});
  };
  if (const auto* term = std::get_if<Terminal>(&w.state)) {
    std::string out;
    for (const auto& entry : term->transcript)
      out += entry.prompt + " " + entry.command + "\n" + entry.stdout_text + entry.stderr_text;
    text_element("terminal-output", out);
    text_element("terminal-input", term->prompt + " " + term->input);
  } else if (const auto* editor = std::get_if<Editor>(&w.state)) {
    text_element("editor-text", editor->text);
  } else if (const auto* files = std::get_if<Files>(&w.state)) {
    if (const FileTab* tab = active_tab(*files)) {
      text_element("files-path", tab->path);
      for (const FileRow& row : tab->entries) text_element("file:" + row.entry, row.entry);
    }
  } else if (const auto* browser = std::get_if<Browser>(&w.state)) {
    text_element("address", browser->address);
  } else if (const auto* native = std::get_if<NativeApp>(&w.state)) {
    Json page{{"elements", Json::array()}};
    native->content_elements(page);
    elements = page["elements"];
  }
  return Json{{"version", 1}, {"title", w.title}, {"elements", std::move(elements)}};
}

TextResult<NativeApp*> code_editor_window(DesktopState& desktop, uint64_t window) {
  const auto it = desktop.windows.find(window);
  if (it == desktop.windows.end()) return refuse("window not found");
  auto* native = std::get_if<NativeApp>(&it->second.state);
  if (native == nullptr || native->app != "code") return refuse("window is not the code editor");
  return native;
}

}  // namespace zl::applications
