#include "environment/core/session_digest.hpp"

#include <bit>
#include <cstring>
#include <variant>

#include "common/codec.hpp"
#include "common/json_writer.hpp"

namespace zl::environment::inline core {

namespace {

template <class T>
uint64_t fingerprint_of(const T& value) {
  json::Writer w;
  json::Codec<T>::write(w, value);
  return fingerprint(w.text());
}

WindowDigest window_digest(const applications::Window& window) {
  WindowDigest out;
  out.id = window.id;
  out.title = window.title;
  out.frame = window.frame;
  out.minimized = window.minimized;
  out.maximized = window.maximized;
  out.document = environment::window_document(window.state);
  if (const auto* terminal = std::get_if<applications::Terminal>(&window.state)) {
    // A terminal that only scrolls changes its scroll, not its content.
    applications::AppState copy = *terminal;
    std::get<applications::Terminal>(copy).scroll = 0;
    out.content = fingerprint_of(copy);
    json::Writer scroll;
    scroll.begin_array();
    json::Codec<applications::Scroll>::write(scroll, window.scroll);
    scroll.u64(terminal->scroll);
    scroll.end_array();
    out.scroll = fingerprint(scroll.text());
  } else {
    out.content = fingerprint_of(window.state);
    out.scroll = fingerprint_of(window.scroll);
  }
  return out;
}

// The clipboard picture or paths, and the clipboard text.
uint64_t clipboard_fingerprint(const applications::DesktopState& desktop) {
  json::Writer w;
  w.begin_array();
  if (desktop.clipboard) {
    w.begin_object();
    w.key("paths");
    json::Codec<std::vector<std::string>>::write(w, desktop.clipboard->paths);
    w.key("cut");
    w.boolean(desktop.clipboard->cut);
    if (desktop.clipboard->image) {
      w.key("image");
      json::Codec<applications::ClipboardImage>::write(w, *desktop.clipboard->image);
    }
    w.end_object();
  } else {
    w.null();
  }
  json::Codec<std::optional<std::string>>::write(w, desktop.clipboard_text);
  w.end_array();
  return fingerprint(w.text());
}

uint64_t settings_fingerprint(const applications::DesktopState& desktop) {
  json::Writer w;
  w.begin_array();
  json::Codec<applications::SystemSettings>::write(w, desktop.settings);
  w.string(applications::to_string(desktop.screen));
  w.end_array();
  return fingerprint(w.text());
}

uint64_t shell_fingerprint(const applications::DesktopState& desktop) {
  json::Writer w;
  w.begin_array();
  w.string(desktop.search);
  json::Codec<std::optional<std::string>>::write(w, desktop.desktop_selection);
  w.begin_array();
  w.u64(desktop.workspace);
  w.u64(desktop.workspaces);
  w.end_array();
  json::Codec<std::optional<std::string>>::write(w, desktop.library_group);
  w.begin_object();
  if (desktop.overview.slot) {
    w.key("slot");
    w.i64(*desktop.overview.slot);
  }
  if (desktop.overview.select) {
    w.key("select");
    w.boolean(true);
  }
  w.end_object();
  w.i64(desktop.panel_month);
  w.begin_object();
  w.key("shift");
  w.string(applications::to_string(desktop.keyboard.shift));
  w.key("plane");
  w.string(applications::to_string(desktop.keyboard.plane));
  w.end_object();
  w.string(applications::to_string(desktop.file_view));
  w.end_array();
  return fingerprint(w.text());
}

uint64_t library_fingerprint(const applications::DesktopState& desktop) {
  json::Writer w;
  w.begin_array();
  json::Codec<std::vector<std::string>>::write(w, desktop.recents);
  json::Codec<std::vector<std::string>>::write(w, desktop.starred);
  json::Codec<std::vector<applications::Bookmark>>::write(w, desktop.bookmarks);
  json::Codec<std::vector<applications::Download>>::write(w, desktop.downloads);
  w.end_array();
  return fingerprint(w.text());
}

void write_optional(json::Writer& w, const std::optional<std::string>& text) {
  json::Codec<std::optional<std::string>>::write(w, text);
}

}  // namespace

std::string digest_text(const StateDigest& d) {
  json::Writer w;
  w.begin_object();
  w.key("focused");
  json::Codec<std::optional<uint64_t>>::write(w, d.focused);
  w.key("windows");
  w.begin_array();
  for (const WindowDigest& window : d.windows) {
    w.begin_object();
    w.key("id");
    w.u64(window.id);
    w.key("title");
    w.string(window.title);
    w.key("frame");
    // Rectangles of the digest carry their keys in full.
    if (window.frame) {
      w.begin_object();
      w.key("x");
      w.i64(window.frame->x);
      w.key("y");
      w.i64(window.frame->y);
      w.key("width");
      w.u64(window.frame->width);
      w.key("height");
      w.u64(window.frame->height);
      w.end_object();
    } else {
      w.null();
    }
    w.key("minimized");
    w.boolean(window.minimized);
    w.key("maximized");
    w.boolean(window.maximized);
    w.key("document");
    w.string(window.document);
    w.key("content");
    w.u64(window.content);
    w.key("scroll");
    w.u64(window.scroll);
    w.end_object();
  }
  w.end_array();
  w.key("url");
  write_optional(w, d.url);
  w.key("app");
  write_optional(w, d.app);
  w.key("page");
  w.u64(d.page);
  w.key("panel");
  write_optional(w, d.panel);
  w.key("launcher");
  w.boolean(d.launcher);
  w.key("home_page");
  w.u64(d.home_page);
  w.key("address_focused");
  w.boolean(d.address_focused);
  w.key("focused_input");
  write_optional(w, d.focused_input);
  const std::pair<const char*, uint64_t> tail[] = {{"terminal", d.terminal},
                                                   {"browser", d.browser},
                                                   {"browser_scroll", d.browser_scroll},
                                                   {"clipboard", d.clipboard},
                                                   {"notifications", d.notifications},
                                                   {"settings", d.settings},
                                                   {"shell", d.shell},
                                                   {"library", d.library}};
  for (const auto& [key, value] : tail) {
    w.key(key);
    w.u64(value);
  }
  w.end_object();
  return w.take();
}

}  // namespace zl::environment::inline core

namespace zl::environment::inline core {

using namespace environment;

std::string window_document(const applications::AppState& state) {
  struct Document {
    std::string operator()(const applications::Terminal&) const { return {}; }
    std::string operator()(const applications::Editor& editor) const { return editor.path; }
    std::string operator()(const applications::Files& files) const {
      const applications::FileTab* tab = applications::active_tab(files);
      return tab != nullptr ? tab->path : std::string();
    }
    std::string operator()(const applications::Browser& browser) const { return browser.address; }
    std::string operator()(const applications::NativeApp& app) const {
      return app.document().value_or("");
    }
  };
  return std::visit(Document{}, static_cast<const applications::AppState::variant&>(state));
}

StateDigest state_digest(const MachineSession& session) {
  StateDigest d;
  const applications::DesktopState& desktop = session.desktop;

  json::Writer contents, scrolls;
  contents.begin_array();
  scrolls.begin_array();
  const auto add_browser = [&](const browser::BrowserState& browser) {
    const auto [content, scroll] = browser.fingerprint_texts();
    contents.u64(fingerprint(content));
    scrolls.u64(fingerprint(scroll));
  };
  add_browser(session.browser);
  for (const auto& [id, browser] : session.browser_windows) add_browser(browser);
  contents.end_array();
  scrolls.end_array();

  d.windows.reserve(desktop.windows.size());
  for (const auto& [id, window] : desktop.windows) d.windows.push_back(window_digest(window));
  d.focused = desktop.focused;

  // Only the main browser's active tab gives the address; an index outside
  // the tabs gives none.
  if (session.browser.active < session.browser.tabs.size())
    if (const browser::HistoryEntry* entry = session.browser.tabs[session.browser.active].current())
      d.url = entry->url;
  d.app = session.active_app;
  d.focused_input = session.focused_input;
  d.panel = desktop.panel;
  d.page = session.custom_page ? fingerprint_of(*session.custom_page) : fingerprint("null");
  d.terminal = fingerprint_of(session.terminal);
  d.browser = fingerprint(contents.text());
  d.browser_scroll = fingerprint(scrolls.text());
  d.clipboard = clipboard_fingerprint(desktop);
  json::Writer notices;
  json::Codec<std::vector<applications::Notice>>::write(notices, desktop.notifications);
  d.notifications = fingerprint(notices.text());
  d.settings = settings_fingerprint(desktop);
  d.shell = shell_fingerprint(desktop);
  d.library = library_fingerprint(desktop);
  d.home_page = desktop.home_page;
  d.launcher = desktop.launcher_open;
  d.address_focused = session.address_focused;
  d.scrolled = session.scrolled;
  return d;
}

}  // namespace zl::environment::inline core
