#include "environment/core/session_digest.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "environment/core/change_report.hpp"

namespace zl::environment::inline core {
namespace {

applications::Editor editor(std::string path) {
  applications::Editor e;
  e.path = std::move(path);
  return e;
}

using applications::AppState;

applications::Window window_of(uint64_t id, AppState state) {
  applications::Window w;
  w.id = id;
  w.title = "window " + std::to_string(id);
  w.app_id = applications::app_id_of(state);
  w.state = std::move(state);
  return w;
}

MachineSession with_windows() {
  MachineSession ms;
  ms.desktop.windows.emplace(1, window_of(1, applications::Terminal{}));
  ms.desktop.windows.emplace(2, window_of(2, editor("/home/ada/a.txt")));
  ms.desktop.stacking = {1, 2};
  ms.desktop.focused = 2;
  return ms;
}

std::vector<std::string> changes(const std::function<void(MachineSession&)>& change) {
  MachineSession ms = with_windows();
  const StateDigest before = environment::state_digest(ms);
  change(ms);
  return build_effect(before, environment::state_digest(ms)).changed;
}

TEST(StateDigest, LabelsFollowTheSessionState) {
  using Names = std::vector<std::string>;
  const auto terminal = [](MachineSession& ms) -> applications::Terminal& {
    return std::get<applications::Terminal>(ms.desktop.windows.at(1).state);
  };
  struct Case {
    const char* name;
    std::function<void(MachineSession&)> change;
    Names expected;
  };
  const std::vector<Case> cases = {
      {"terminal scrolled back", [&](MachineSession& ms) { terminal(ms).scroll = 3; }, {"scroll"}},
      {"terminal input typed", [&](MachineSession& ms) { terminal(ms).input = "ls"; }, {"content"}},
      {"theme, stacking, pointer button",
       [](MachineSession& ms) {
         ms.desktop.theme = 2;
         ms.desktop.stacking = {2, 1};
         ms.desktop.pointer_button = 1;
         ms.viewport = std::pair<uint32_t, uint32_t>(800, 600);
       },
       {}},
      {"focus the focused window", [](MachineSession& ms) { ms.desktop.focused = 2; }, {}},
      {"focus another window",
       [](MachineSession& ms) { ms.desktop.focused = 1; },
       {"window.focused"}},
      {"restore a minimised frame",
       [](MachineSession& ms) { ms.desktop.windows.at(1).minimized = true; },
       {"window.moved"}},
      {"editor opens another file",
       [](MachineSession& ms) {
         std::get<applications::Editor>(ms.desktop.windows.at(2).state).path = "/b";
       },
       {"content", "document"}},
      {"clipboard copy becomes cut",
       [](MachineSession& ms) {
         ms.desktop.clipboard = applications::Clipboard{{"/a"}, true, {}};
       },
       {"clipboard"}},
      {"notice marked seen",
       [](MachineSession& ms) {
         ms.desktop.notifications.push_back({"mail", "t", "b", 1, std::nullopt, true});
       },
       {"notifications"}},
      {"overview select", [](MachineSession& ms) { ms.desktop.overview.select = true; }, {"shell"}},
      {"dark mode", [](MachineSession& ms) { ms.desktop.settings.dark_mode = true; }, {"settings"}},
      {"bookmark",
       [](MachineSession& ms) {
         ms.desktop.bookmarks.push_back({"a", "http://a/"});
       },
       {"library"}},
      {"terminal result",
       [](MachineSession& ms) {
         ms.terminal = Json{{"stdout", "x"}};
       },
       {"terminal"}},
      {"launcher", [](MachineSession& ms) { ms.desktop.launcher_open = true; }, {"focus"}},
      {"window closed",
       [](MachineSession& ms) { (void)ms.desktop.close_window(1); },
       {"window.closed"}},
  };
  for (const Case& c : cases) EXPECT_EQ(changes(c.change), c.expected) << c.name;
}

TEST(StateDigest, WindowDocumentByApplication) {
  applications::Files files;
  EXPECT_EQ(environment::window_document(files), "");
  files.tabs.resize(2);
  files.tabs[0].path = "/home/ada";
  files.tabs[1].path = "/tmp";
  files.active = 1;
  EXPECT_EQ(environment::window_document(files), "/tmp");
  files.active = 5;  // past the last tab: the first tab's folder
  EXPECT_EQ(environment::window_document(files), "/home/ada");
  EXPECT_EQ(environment::window_document(applications::Terminal{}), "");
  EXPECT_EQ(environment::window_document(editor("/e.txt")), "/e.txt");
  EXPECT_EQ(environment::window_document(applications::Browser{"http://x/"}), "http://x/");
}

TEST(StateDigest, EmptyDesktopAndUrlOfTheActiveTab) {
  MachineSession ms;
  StateDigest d = environment::state_digest(ms);
  EXPECT_TRUE(d.windows.empty());
  EXPECT_FALSE(d.focused);
  EXPECT_FALSE(d.url);
  ms.browser.tabs[0].history.push_back({});
  ms.browser.tabs[0].history[0].url = "http://a/";
  EXPECT_EQ(environment::state_digest(ms).url, "http://a/");
  ms.browser.active = 4;  // no such tab: no address, and no failure
  EXPECT_FALSE(environment::state_digest(ms).url);
}

}  // namespace
}  // namespace zl::environment::inline core
