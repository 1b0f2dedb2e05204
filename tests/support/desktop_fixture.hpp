#pragma once
// A session on the action world's "pc" with desktop windows placed directly
// on its machine session, for the desktop-layer tests.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "environment/core/action_errors.hpp"
#include "tests/support/action_world.hpp"

namespace zl::environment::testing {

class DesktopTest : public ::testing::Test {
 protected:
  environment::EnvironmentWorld world = environment::testing::action_world();
  std::string session;

  void start(std::vector<std::string> actions = {"application.v1", "browser.v1"},
             std::string theme = "ubuntu") {
    if (!theme.empty())
      world.kernel.definition.mut().metadata = Json{{"desktop_themes", Json{{"pc", theme}}}};
    session = environment::testing::open(world, std::move(actions));
  }
  environment::MachineSession& ms() { return *require_machine(world, session, "pc").value(); }
  applications::DesktopState& desktop() { return ms().desktop; }

  // Adds a window on top of the stack, without focusing it.
  uint64_t add_window(uint64_t id, applications::AppState state, std::string app_id = "") {
    applications::Window window;
    window.id = id;
    window.title = "window " + std::to_string(id);
    window.app_id = std::move(app_id);
    window.state = std::move(state);
    desktop().windows[id] = std::move(window);
    desktop().stacking.push_back(id);
    desktop().next_id = std::max(desktop().next_id, id + 1);
    return id;
  }
  void focus(uint64_t id) { ASSERT_TRUE(desktop().focus_window(id)); }

  static browser::BrowserState browser_at(std::string url) {
    browser::BrowserState b = browser::BrowserState::make();
    browser::HistoryEntry entry;
    entry.url = std::move(url);
    entry.title = "Page";
    entry.page = Json{{"version", 1}, {"title", "Page"}, {"elements", Json::array()}};
    b.tabs[0].history.push_back(std::move(entry));
    return b;
  }
};

}  // namespace zl::environment::testing
