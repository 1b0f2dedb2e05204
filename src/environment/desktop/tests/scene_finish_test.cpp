#include "environment/desktop/scene_finish.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "environment/desktop/node_states.hpp"
#include "environment/desktop/text_buffers.hpp"
#include "environment/desktop/work_area.hpp"

namespace zl::environment::desktop {
namespace {

using scene::IntRect;
using scene::SceneNode;

SceneNode region(uint64_t id, std::optional<std::string> interaction, int32_t z = 0,
                 IntRect bounds = {0, 0, 10, 10}) {
  SceneNode n;
  n.id = id;
  n.interaction = std::move(interaction);
  n.z = z;
  n.bounds = bounds;
  n.primitive = scene::Region{};
  return n;
}

SceneNode text(uint64_t id, std::string s, IntRect bounds, uint64_t window, uint16_t size = 10) {
  SceneNode n;
  n.id = id;
  n.bounds = bounds;
  n.primitive = scene::Text{std::move(s), {}, size};
  n.window = window;
  return n;
}

applications::Window window_of(uint64_t id, applications::AppState state, bool minimized = false) {
  applications::Window w;
  w.id = id;
  w.state = std::move(state);
  w.minimized = minimized;
  return w;
}

scene::SceneWindow entry(uint64_t id, IntRect content = {0, 0, 400, 400}, bool minimized = false) {
  scene::SceneWindow e;
  e.id = id;
  e.bounds = content;
  e.content = content;
  e.minimized = minimized;
  return e;
}

// ---- ids and window attribution -------------------------------------------

TEST(AttributeWindows, NodesFollowTheLastWindowNodeBelowTheTopWindowLayer) {
  std::vector<SceneNode> nodes = {
      region(0, std::nullopt, 0),                                  // before any interaction
      region(1, "window:5:focus", 1), region(2, std::nullopt, 1),  // belongs to 5
      region(3, "shell:launcher", 1),                              // a shell control: none
      region(4, std::nullopt, 1),                                  // still none
      region(5, "window:6:drag", 2),  region(6, std::nullopt, 2),  // belongs to 6
      region(7, std::nullopt, 3),                                  // dock above every window node
  };
  attribute_windows(nodes);
  const std::optional<uint64_t> want[] = {std::nullopt, 5, 5, std::nullopt,
                                          std::nullopt, 6, 6, std::nullopt};
  for (size_t i = 0; i < nodes.size(); ++i) EXPECT_EQ(nodes[i].window, want[i]) << i;

  std::vector<SceneNode> no_windows = {region(0, "shell:launcher"), region(1, std::nullopt)};
  no_windows[1].window = 9;
  attribute_windows(no_windows);
  EXPECT_EQ(no_windows[1].window, 9u);
}

// ---- focus and keyboard -----------------------------------------------------

struct FocusCase {
  const char* name;
  std::function<void(MachineSession&)> setup;
  bool mobile;
  std::string route;
  std::optional<uint64_t> window;
  std::optional<std::string> target;
  bool text_entry;
  std::optional<std::string> value;
};

TEST(ResolveFocus, FirstMatchingRowDecidesTheRoute) {
  using namespace applications;
  const auto terminal = [](MachineSession& ms) {
    Terminal t;
    t.input = "ls";
    ms.desktop.windows[3] = window_of(3, t);
    ms.desktop.focused = 3;
  };
  const auto files = [](MachineSession& ms, std::optional<Rename> rename) {
    FileTab tab;
    tab.path = "/home/a";
    tab.query = "abc";
    tab.searching = true;
    tab.rename = std::move(rename);
    ms.desktop.windows[7] = window_of(7, Files{{tab}, 0});
    ms.desktop.focused = 7;
  };
  const FocusCase cases[] = {
      {"launcher open beats a focused terminal",
       [&](MachineSession& ms) {
         terminal(ms);
         ms.desktop.launcher_open = true;
         ms.desktop.search = "ter";
       },
       false, "panel", std::nullopt, std::nullopt, true, "ter"},
      {"other panel on a phone",
       [&](MachineSession& ms) {
         terminal(ms);
         ms.desktop.panel = "notifications";
       },
       true, "panel", 3, std::nullopt, false, std::nullopt},
      {"other panel on a desktop lets the window decide",
       [&](MachineSession& ms) {
         terminal(ms);
         ms.desktop.panel = "notifications";
       },
       false, "terminal", 3, "window:3:content:terminal-input", true, "ls"},
      {"active application with an input",
       [&](MachineSession& ms) {
         terminal(ms);
         ms.active_app = "app-1";
         ms.focused_input = "name";
       },
       false, "application", k_app_overlay_window, "name", true, std::nullopt},
      {"active application without an input", [&](MachineSession& ms) { ms.active_app = "app-1"; },
       false, "application", k_app_overlay_window, std::nullopt, false, std::nullopt},
      {"minimized focus is no focus",
       [&](MachineSession& ms) {
         terminal(ms);
         ms.desktop.windows[3].minimized = true;
       },
       false, "none", std::nullopt, std::nullopt, false, std::nullopt},
      {"address focus on a terminal window",
       [&](MachineSession& ms) {
         terminal(ms);
         ms.address_focused = true;
       },
       false, "address", 3, "window:3:content:shell:address", true, ""},
      {"editor without a text area node",
       [&](MachineSession& ms) {
         ms.desktop.windows[4] = window_of(4, Editor{"/a.txt", "hi", 1, false});
         ms.desktop.focused = 4;
       },
       false, "editor", 4, std::nullopt, true, std::nullopt},
      {"files searching", [&](MachineSession& ms) { files(ms, std::nullopt); }, false, "files", 7,
       "window:7:content:files-search", true, "abc"},
      {"files renaming",
       [&](MachineSession& ms) {
         files(ms, Rename{"a", "b.txt"});
       },
       false, "files", 7, "window:7:content:files-rename", true, "b.txt"},
      {"browser window types into its address",
       [&](MachineSession& ms) {
         ms.desktop.windows[8] = window_of(8, Browser{"example.test"});
         ms.desktop.focused = 8;
       },
       false, "address", 8, "window:8:content:shell:address", true, "example.test"},
  };
  for (const FocusCase& c : cases) {
    MachineSession ms;
    c.setup(ms);
    std::vector<scene::SceneWindow> windows;
    for (const auto& [id, w] : ms.desktop.windows) windows.push_back(entry(id, {}, w.minimized));
    const scene::Scene scene;
    const scene::SceneFocus focus = resolve_focus(scene, ms, windows, c.mobile);
    EXPECT_EQ(focus.keyboard.route, c.route) << c.name;
    EXPECT_EQ(focus.window, c.window) << c.name;
    EXPECT_EQ(focus.keyboard.window, c.window) << c.name;
    EXPECT_EQ(focus.keyboard.target, c.target) << c.name;
    EXPECT_EQ(focus.interaction, c.target) << c.name;
    EXPECT_EQ(focus.keyboard.text_entry, c.text_entry) << c.name;
    EXPECT_EQ(focus.value, c.value) << c.name;
  }
}

TEST(ResolveFocus, TerminalCaretStandsAfterTheLowestRow) {
  MachineSession ms;
  applications::Terminal t;
  t.input = "ab";
  ms.desktop.windows[3] = window_of(3, t);
  ms.desktop.focused = 3;
  scene::Scene scene;
  scene.nodes = {region(1, "window:3:focus"), text(2, "$ ls", {10, 10, 40, 12}, 3),
                 text(3, "$ ab", {10, 22, 40, 12}, 3)};
  const auto focus = resolve_focus(scene, ms, {entry(3)}, false);
  EXPECT_EQ(focus.node, 3u);
  ASSERT_TRUE(focus.caret);
  // Character width ceil(3 * 10 / 5) = 6, after four columns; height 10 + 3.
  EXPECT_EQ(focus.caret->bounds, (IntRect{10 + 24, 22, 6, 13}));
  EXPECT_EQ(focus.caret->column, 2u);
  EXPECT_EQ(focus.caret->offset, 2u);
}

// ---- text buffers -----------------------------------------------------------

TEST(TextBuffers, TerminalAndEditorLines) {
  applications::Terminal t;
  t.transcript.push_back({"$", "ls", "a\nb\n", "", 2});
  t.transcript.push_back({"$", "true", "", "", 0});
  EXPECT_EQ(terminal_lines(t), (std::vector<std::string>{"$ ls", "a", "b", "[exit 2]", "$ true"}));
  EXPECT_EQ(editor_lines("a\nb\n"), (std::vector<std::string>{"a", "b", ""}));
  EXPECT_EQ(editor_lines(""), (std::vector<std::string>{""}));
}

TEST(TextBuffers, ShownRowsAreMatchedAndMarked) {
  applications::DesktopState desktop;
  applications::Editor editor{"/n.txt", "one\ntwo\nthree\nfour", 0, false};
  desktop.windows[2] = window_of(2, editor);
  applications::Terminal t;
  desktop.windows[5] = window_of(5, t, true);  // minimized: no buffer
  applications::Terminal idle;
  idle.transcript.push_back({"$", "ls", "", "", 0});
  desktop.windows[6] = window_of(6, idle);  // shows nothing inside its content
  scene::Scene scene;
  scene.nodes = {
      text(1, "two", {10, 10, 30, 10}, 2), text(2, "three", {10, 20, 30, 10}, 2),
      text(3, "nope", {10, 30, 30, 10}, 2),  // does not match: dropped from the rows
      text(4, "1", {0, 10, 5, 10}, 2),       // a gutter column, smaller group
  };
  const auto buffers =
      text_buffers(scene, desktop, {entry(2), entry(5, {}, true), entry(6, {500, 500, 10, 10})});
  ASSERT_EQ(buffers.size(), 2u);
  EXPECT_EQ(buffers[0].handle, "window:2:editor");
  EXPECT_EQ(buffers[0].first_visible, 1u);
  EXPECT_EQ(buffers[0].visible, 2u);
  ASSERT_TRUE(scene.nodes[0].line);
  EXPECT_EQ(scene.nodes[0].line->logical, 1u);
  EXPECT_EQ(scene.nodes[0].line->pane, "window:2:editor");
  EXPECT_EQ(scene.nodes[1].line->logical, 2u);
  EXPECT_FALSE(scene.nodes[2].line);
  EXPECT_FALSE(scene.nodes[3].line);
  EXPECT_EQ(buffers[1].handle, "window:6:terminal");
  EXPECT_EQ(buffers[1].lines, std::vector<std::string>{"$ ls"});
  EXPECT_EQ(buffers[1].visible, 0u);
}

TEST(SealScene, DigestRepeatsTheRevision) {
  scene::Scene sealed;
  sealed.nodes = {region(1, "window:1:focus")};
  seal_scene(sealed);
  EXPECT_NE(sealed.revision, 0u);
  EXPECT_EQ(sealed.digest, sealed.revision);
}

// ---- node states -------------------------------------------------------------

TEST(NodeStates, StatesComeFromTheDesktopAndTheFocus) {
  applications::DesktopState desktop;
  desktop.settings.wifi = true;
  desktop.panel = "control";
  desktop.home_page = 5;
  desktop.focused = 7;
  desktop.desktop_selection = "/home/a/notes.txt";
  std::vector<SceneNode> nodes = {
      region(0, "shell:toggle:wifi"),
      region(1, "shell:toggle:nonsense"),
      region(2, "shell:panel:control"),
      region(3, "shell:panel:wifi"),
      region(4, "window:4:content:shell:tab:select:0"),
      region(5, "window:4:content:shell:tab:select:1"),
      region(6, "shell:home-page:0"),
      region(7, "shell:home-page:2"),
      region(8, "window:7:focus"),
      region(9, "window:8:focus"),
      region(10, "shell:open:/home/a/notes.txt"),
      region(11, "window:7:content:field"),  // the keyboard target, with semantics
      region(12, "window:7:content:other"),  // matches nothing: drawn state dropped
  };
  nodes[4].window = nodes[5].window = 4;
  nodes[8].window = 7;
  nodes[9].window = 8;
  nodes[11].semantic.emplace();
  nodes[11].semantic->role = "textbox";
  nodes[12].state = scene::NodeState{true, std::nullopt, std::nullopt, false};
  scene::SceneWindow w4 = entry(4);
  w4.active_tab = 1;
  apply_node_states(nodes, "window:7:content:field", {w4, entry(7), entry(8)}, desktop);

  using S = std::optional<scene::NodeState>;
  const S want[] = {
      scene::NodeState{true, std::nullopt, std::nullopt, false},
      std::nullopt,
      scene::NodeState{std::nullopt, std::nullopt, true, false},
      scene::NodeState{std::nullopt, std::nullopt, false, false},
      scene::NodeState{std::nullopt, false, std::nullopt, false},
      scene::NodeState{std::nullopt, true, std::nullopt, false},
      scene::NodeState{std::nullopt, false, std::nullopt, false},
      scene::NodeState{std::nullopt, true, std::nullopt, false},  // page 5 held to 2
      scene::NodeState{std::nullopt, true, std::nullopt, false},
      scene::NodeState{std::nullopt, false, std::nullopt, false},
      scene::NodeState{std::nullopt, true, std::nullopt, false},
      scene::NodeState{std::nullopt, std::nullopt, std::nullopt, true},
      std::nullopt,
  };
  for (size_t i = 0; i < nodes.size(); ++i) EXPECT_EQ(nodes[i].state, want[i]) << i;
}

}  // namespace
}  // namespace zl::environment::desktop
