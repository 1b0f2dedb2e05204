#include "environment/core/change_report.hpp"

#include <set>
#include <string_view>

namespace zl::environment::inline core {

ActionEffect build_effect(const StateDigest& before, const StateDigest& after) {
  std::set<std::string_view> changed;
  const auto add_if = [&](bool condition, std::string_view name) {
    if (condition) changed.insert(name);
  };

  ActionEffect effect;
  // Both window lists are in ascending id: one merge pass matches windows
  // present in both and collects the ones on one side only.
  auto b = before.windows.begin();
  auto a = after.windows.begin();
  while (b != before.windows.end() || a != after.windows.end()) {
    if (a == after.windows.end() || (b != before.windows.end() && b->id < a->id)) {
      effect.windows_closed.push_back((b++)->id);
    } else if (b == before.windows.end() || a->id < b->id) {
      effect.windows_opened.push_back((a++)->id);
    } else {
      add_if(b->title != a->title, "window.title");
      add_if(b->frame != a->frame || b->minimized != a->minimized || b->maximized != a->maximized,
             "window.moved");
      add_if(b->document != a->document, "document");
      add_if(b->content != a->content, "content");
      add_if(b->scroll != a->scroll, "scroll");
      ++b;
      ++a;
    }
  }
  add_if(!effect.windows_opened.empty(), "window.opened");
  add_if(!effect.windows_closed.empty(), "window.closed");
  add_if(before.browser != after.browser, "content");
  add_if(before.focused != after.focused, "window.focused");
  add_if(before.url != after.url, "navigate");
  add_if(before.panel != after.panel || before.launcher != after.launcher ||
             before.home_page != after.home_page ||
             before.address_focused != after.address_focused ||
             before.focused_input != after.focused_input,
         "focus");
  add_if(before.app != after.app || before.page != after.page, "application");
  add_if(before.terminal != after.terminal, "terminal");
  add_if(before.browser_scroll != after.browser_scroll || after.scrolled, "scroll");
  add_if(before.clipboard != after.clipboard, "clipboard");
  add_if(before.notifications != after.notifications, "notifications");
  add_if(before.settings != after.settings, "settings");
  add_if(before.shell != after.shell, "shell");
  add_if(before.library != after.library, "library");

  effect.changed.assign(changed.begin(), changed.end());
  effect.focused_window = after.focused;
  effect.url = after.url;
  effect.state = fingerprint(digest_text(after));
  return effect;
}

}  // namespace zl::environment::inline core
