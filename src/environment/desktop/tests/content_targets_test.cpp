#include "environment/desktop/content_targets.hpp"

#include <gtest/gtest.h>

#include "environment/core/session.hpp"

namespace zl::environment::desktop {
namespace {

scene::SceneNode box(uint64_t id, scene::IntRect bounds,
                     std::optional<std::string> interaction = {},
                     std::optional<uint64_t> window = {}) {
  scene::SceneNode node;
  node.id = id;
  node.bounds = bounds;
  node.primitive = scene::Box{};
  node.interaction = std::move(interaction);
  node.window = window;
  return node;
}

scene::SceneNode text(uint64_t id, scene::IntRect bounds, std::string content, uint16_t size,
                      std::optional<uint64_t> window = {}) {
  scene::SceneNode node = box(id, bounds, std::nullopt, window);
  scene::UiText primitive;
  primitive.text = std::move(content);
  primitive.size = size;
  node.primitive = std::move(primitive);
  return node;
}

TEST(ContentTargets, IdsParseBack) {
  const std::string id = content_target_id(12, "pane:main");
  EXPECT_EQ(id, "window:12:content:pane:main");
  EXPECT_EQ(node_content_target(box(1, {1, 2, 3, 4}, id)),
            (ContentTarget{"pane:main", 12, {1, 2, 3, 4}}));
  EXPECT_EQ(content_pane_name(id), "main");
  EXPECT_EQ(content_pane_name("window:1:content:x"), std::nullopt);
  EXPECT_EQ(parse_content_target("+12", "content:"), (std::pair<uint64_t, std::string>(12, "")));
  for (const auto& [window, rest] :
       std::vector<std::pair<std::string, std::string>>{{"-1", "content:x"},
                                                        {"", "content:x"},
                                                        {"+", "content:x"},
                                                        {"1", "contentx"},
                                                        {"99999999999999999999", "content:x"}}) {
    EXPECT_EQ(parse_content_target(window, rest), std::nullopt) << window << rest;
  }
  EXPECT_EQ(node_content_target(box(1, {}, "window::content:x")), std::nullopt);
  EXPECT_EQ(node_content_target(box(1, {}, "window:3:focus")), std::nullopt);
}

TEST(ContentTargets, InputCaretFallsBackInsideTheField) {
  const std::vector<scene::SceneNode> empty_field = {box(1, {10, 20, 100, 30}, "q")};
  const auto caret = input_caret(empty_field, "q", "abc");
  ASSERT_TRUE(caret);
  EXPECT_EQ(*caret, (Caret{0, {18, 24, 8, 22}, 0, 3, 3}));
  const std::vector<scene::SceneNode> flat = {box(1, {10, 20, 100, 4}, "q")};
  EXPECT_EQ(input_caret(flat, "q", "")->bounds.height, 1u);
  EXPECT_EQ(input_caret(flat, "nothing", ""), std::nullopt);
}

TEST(ContentTargets, InputCaretFollowsTheRightmostTextInside) {
  const std::vector<scene::SceneNode> nodes = {
      box(1, {0, 0, 200, 40}, "q"), text(2, {10, 5, 30, 20}, "ab", 20),
      text(3, {50, 5, 30, 20}, "\xe4\xb8\xad", 20),  // one wide character
      text(4, {150, 5, 100, 20}, "outside", 20),     // reaches past the field
  };
  const auto caret = input_caret(nodes, "q", "typed \xc3\xa9");
  ASSERT_TRUE(caret);
  // Width 12 and height 25 for size 20; the wide character counts two cells.
  EXPECT_EQ(*caret, (Caret{3, {74, 5, 12, 25}, 0, 7, 7}));
}

TEST(ContentTargets, EditorCaretByWrappedRowBelowTheTop) {
  scene::Scene scene;
  scene.nodes = {box(1, {100, 50, 400, 200}, "window:7:content:editor-text:5:80", 7),
                 text(2, {100, 50, 300, 16}, "x", 10, 7), text(3, {100, 70, 300, 16}, "y", 10, 7)};
  const std::string content = "one\ntwo\nthr\xc3\xa9";
  // A cursor inside the two-byte character snaps back to its start.
  const auto caret = editor_content(scene, 7, {0, 0, 1000, 1000}, content, content.size() - 1);
  ASSERT_TRUE(caret);
  EXPECT_EQ(caret->node, 1u);
  EXPECT_EQ(caret->line, 2u);
  EXPECT_EQ(caret->column, 3u);
  EXPECT_EQ(caret->offset, 11u);
  // Row 2 is above the first visible row 5: the caret stands at the top.
  EXPECT_EQ(caret->bounds, (scene::IntRect{100 + 6 * 3, 50, 6, 20}));
  EXPECT_EQ(editor_content(scene, 7, {0, 0, 1000, 1000}, content, 999)->offset, 12u);
  scene.nodes[0].interaction = "window:7:content:editor-text:x:80";
  EXPECT_EQ(editor_content(scene, 7, {0, 0, 1000, 1000}, content, 0), std::nullopt);
  scene.nodes[0].interaction = "window:7:content:editor-text:0:wide";
  EXPECT_TRUE(editor_content(scene, 7, {0, 0, 1000, 1000}, content, 0));
}

TEST(ContentTargets, LastLineCaretAndTextNodeOrder) {
  scene::Scene scene;
  scene.nodes = {text(1, {0, 40, 10, 16}, "$ ", 10, 3), text(2, {30, 40, 10, 16}, "ls", 10, 3),
                 text(3, {0, 10, 10, 16}, "old", 10, 3), text(4, {0, 90, 10, 16}, "other", 10, 4),
                 text(5, {0, 500, 10, 16}, "hidden", 10, 3)};
  EXPECT_EQ(text_nodes_in(scene, 3, {0, 0, 100, 100}), (std::vector<size_t>{2, 0, 1}));
  const auto caret = last_line_caret(scene, 3, {0, 0, 100, 100}, "ls");
  ASSERT_TRUE(caret);
  EXPECT_EQ(*caret, (Caret{2, {42, 40, 6, 16}, 0, 2, 2}));
  EXPECT_EQ(last_line_caret(scene, 9, {0, 0, 100, 100}, ""), std::nullopt);
}

TEST(ContentTargets, TextEntryRules) {
  environment::MachineSession session;
  EXPECT_FALSE(text_entry_active(session, false));
  session.desktop.launcher_open = true;
  EXPECT_TRUE(text_entry_active(session, true));
  session.desktop.launcher_open = false;
  session.desktop.panel = "notifications";
  session.desktop.focused = 1;
  session.desktop.windows[1].state = applications::Terminal{};
  EXPECT_FALSE(text_entry_active(session, true));
  EXPECT_TRUE(text_entry_active(session, false));
  session.desktop.panel.reset();
  applications::Files files;
  files.tabs.emplace_back();
  session.desktop.windows[1].state = files;
  EXPECT_FALSE(text_entry_active(session, false));
  files.tabs[0].searching = true;
  session.desktop.windows[1].state = files;
  EXPECT_TRUE(text_entry_active(session, false));
  session.browser_visible = true;
  EXPECT_FALSE(text_entry_active(session, false));
  session.focused_input = "q";
  EXPECT_TRUE(text_entry_active(session, false));
}

TEST(ContentTargets, KeyboardRouteTakesTheMatchingNode) {
  scene::Scene scene;
  scene.nodes = {box(4, {}, "q"), box(5, {}, "q")};
  scene.nodes[0].semantic = scene::Semantic{};
  scene.nodes[0].semantic->role = "textbox";
  scene.nodes[0].semantic->label = "Search";
  scene::SceneFocus focus;
  focus.window = 8;
  set_keyboard_route(scene, focus, "page", "q", true);
  EXPECT_EQ(focus.keyboard, (scene::KeyboardRoute{"page", 8, "q", true}));
  EXPECT_EQ(focus.node, 4u);
  EXPECT_EQ(focus.role, "textbox");
  EXPECT_EQ(focus.label, "Search");
  EXPECT_EQ(focus.interaction, "q");
  set_keyboard_route(scene, focus, "none", std::nullopt, false);
  EXPECT_EQ(focus.node, 4u);
  EXPECT_EQ(focus.interaction, std::nullopt);
}

}  // namespace
}  // namespace zl::environment::desktop
