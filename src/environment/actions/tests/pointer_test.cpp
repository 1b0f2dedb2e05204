#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "applications/app_state.hpp"
#include "environment/actions/pointer_gestures.hpp"
#include "environment/actions/pointer_input.hpp"
#include "environment/actions/pointer_routing.hpp"
#include "environment/world/sessions.hpp"
#include "tests/support/desktop_fixture.hpp"

namespace zl::environment::actions {
namespace {

using environment::testing::DesktopTest;

TEST(PointerInput, ModifierListsAndButtons) {
  struct Case {
    Json payload;
    Result<uint8_t> expected;
  };
  const std::vector<Case> cases = {
      {Json::object(), uint8_t{0}},
      {Json{{"modifiers", nullptr}}, uint8_t{0}},
      {Json{{"modifiers", {"CMD"}}}, uint8_t{8}},
      {Json{{"modifiers", {"Control", "option", "Shift"}}}, uint8_t{7}},
      {Json{{"modifiers", {"Shift", 3}}}, fail(ErrorCode::invalid, "modifiers are key names")},
      {Json{{"modifiers", "shift"}}, fail(ErrorCode::invalid, "modifiers are a list of key names")},
      {Json{{"modifiers", {"Hyper"}}}, fail(ErrorCode::invalid, "unknown modifier hyper")},
  };
  for (const Case& c : cases) EXPECT_EQ(pointer_modifiers(c.payload), c.expected) << c.payload;

  EXPECT_EQ(pointer_button(Json{{"button", 7}}), 2);
  EXPECT_EQ(pointer_button(Json{{"button", -1}}), 0);
  EXPECT_EQ(pointer_button(Json{{"button", 1.0}}), 1);
  EXPECT_EQ(pointer_button(Json::object()), 0);
}

TEST(PointerInput, CursorNamesAndWindowParts) {
  EXPECT_EQ(cursor_name(0), "default");
  EXPECT_EQ(cursor_name(3), "ns-resize");
  EXPECT_EQ(cursor_name(9), "crosshair");
  EXPECT_EQ(cursor_name(10), "default");
  EXPECT_EQ(window_part("window:12:content:x"),
            (std::pair<uint64_t, std::string_view>{12, "content:x"}));
  EXPECT_EQ(window_part("window:+7:drag"), (std::pair<uint64_t, std::string_view>{7, "drag"}));
  EXPECT_EQ(window_part("window:12"), std::nullopt);
  EXPECT_EQ(window_part("window:-1:close"), std::nullopt);
  EXPECT_EQ(window_part("shell:launcher"), std::nullopt);
}

class PointerTest : public DesktopTest {
 protected:
  void open_session_with(std::vector<std::string> actions, std::string theme = "ubuntu",
                         std::vector<std::string> observations = {"semantic.v1"}) {
    if (!theme.empty())
      world.kernel.definition.mut().metadata = Json{{"desktop_themes", Json{{"pc", theme}}}};
    EnvironmentConfig config;
    config.actor = "agent";
    config.machines = {"pc"};
    config.actions = std::move(actions);
    config.observations = std::move(observations);
    const Result<std::string> id = open_session(world, config);
    ASSERT_TRUE(id) << id.error().display();
    session = *id;
  }
  Result<Json> pointer(std::string op, Json payload) {
    return pointer_action({world, session, "pc", "agent"},
                          ActionEnvelope{"pointer.v1", std::move(op), "pc", std::move(payload)});
  }
  // Routes an action against a scene of one node, as the stages before would.
  Result<Json> route(
      std::string_view op, std::string interaction, int32_t x = 10, int32_t y = 10,
      std::optional<applications::OsFamily> family = applications::OsFamily::ubuntu) {
    payload = Json{{"x", x}, {"y", y}};
    PointerAction action;
    action.op = op;
    action.payload = &payload;
    action.x = x;
    action.y = y;
    action.width = 1280;
    action.height = 800;
    action.family = family;
    action.work_area = applications::Rect{68, 32, 1212, 768};
    if (op == "up") {
      action.press = std::move(ms().pointer_press);
      ms().pointer_press.reset();
    }
    scene::Scene scene;
    scene.width = 1280;
    scene.height = 800;
    scene::SceneNode node;
    node.bounds = scene::IntRect{0, 0, 20, 20};
    node.interaction = std::move(interaction);
    scene.nodes.push_back(node);
    action.scene = std::move(scene);
    return route_pointer_target({world, session, "pc", "agent"}, action);
  }
  Json payload;
};

TEST_F(PointerTest, InputIsClampedAndStoredBeforeAnythingElse) {
  open_session_with({"application.v1"});
  ASSERT_TRUE(pointer("move", Json{{"x", 40000}, {"y", -40000}}));
  EXPECT_EQ(ms().pointer_position, (std::pair<int32_t, int32_t>{32768, -32768}));
  ASSERT_TRUE(pointer("move", Json{{"x", 12.0}, {"y", 3}}));
  EXPECT_EQ(ms().pointer_position, (std::pair<int32_t, int32_t>{12, 3}));
  for (const Json& x : {Json(12.5), Json("12"), Json()}) {
    Json p{{"y", 1}};
    if (!x.is_null()) p["x"] = x;
    EXPECT_EQ(pointer("click", p), fail(ErrorCode::invalid, "x required")) << p;
  }

  ASSERT_TRUE(pointer("move", Json{{"x", 1}, {"y", 1}, {"width", 10000}}));
  EXPECT_EQ(ms().viewport, std::nullopt);  // one side alone is for this action only
  ASSERT_TRUE(pointer("move", Json{{"x", 1}, {"y", 1}, {"width", 10000}, {"height", 600}}));
  EXPECT_EQ(ms().viewport, (std::pair<uint32_t, uint32_t>{8192, 600}));

  // A refused modifier list keeps the position but not the modifiers.
  desktop().pointer_modifiers = 4;
  EXPECT_EQ(pointer("click", Json{{"x", 5}, {"y", 6}, {"modifiers", {"shift", 3}}}),
            fail(ErrorCode::invalid, "modifiers are key names"));
  EXPECT_EQ(ms().pointer_position, (std::pair<int32_t, int32_t>{5, 6}));
  EXPECT_EQ(desktop().pointer_modifiers, 4);
  ASSERT_TRUE(pointer("cancel", Json{{"x", 5}, {"y", 6}, {"modifiers", {"CMD"}}, {"button", 7}}));
  EXPECT_EQ(desktop().pointer_modifiers, 8);
  EXPECT_EQ(desktop().pointer_button, 2);
}

TEST_F(PointerTest, SceneStagesNeedAVisualGrant) {
  open_session_with({"application.v1"}, "ubuntu", {});
  const Result<Json> clicked = pointer("click", Json{{"x", 5}, {"y", 6}});
  ASSERT_FALSE(clicked);
  EXPECT_EQ(clicked.error().code, ErrorCode::denied);
  EXPECT_EQ(ms().pointer_position, (std::pair<int32_t, int32_t>{5, 6}));
}

TEST_F(PointerTest, CancelEndsAWindowDragAndTheReleaseFindsNoPress) {
  open_session_with({"application.v1"});
  add_window(3, applications::Terminal{});
  applications::PointerCapture drag;
  drag.window = 3;
  drag.operation = "drag";
  desktop().pointer_capture = drag;
  ms().pointer_press = std::pair{std::string("window:3:close"), Rect{0, 0, 20, 20}};
  EXPECT_EQ(pointer("cancel", Json{{"x", 5}, {"y", 5}}), Json());
  EXPECT_FALSE(desktop().pointer_capture);
  EXPECT_FALSE(ms().pointer_press);
  EXPECT_EQ(pointer("up", Json{{"x", 5}, {"y", 5}}), Json());
  EXPECT_TRUE(desktop().windows.contains(3));
}

TEST_F(PointerTest, APhoneSwipeWithoutAGestureScrollsAndEndsTheTouch) {
  open_session_with({"application.v1"}, "ios");
  EXPECT_EQ(pointer("down", Json{{"x", 100}, {"y", 500}}), Json());
  EXPECT_EQ(ms().touch_start, (std::pair<int32_t, int32_t>{100, 500}));
  EXPECT_EQ(pointer("up", Json{{"x", 102}, {"y", 300}}), Json());
  EXPECT_EQ(ms().touch_start, std::nullopt);
}

TEST_F(PointerTest, OnlyTheSecondaryButtonOpensTheContextPanel) {
  open_session_with({"application.v1"});
  ASSERT_TRUE(pointer("down", Json{{"x", 600}, {"y", 400}, {"button", 7}}));
  EXPECT_EQ(desktop().pointer_button, 2);
  EXPECT_NE(desktop().panel, "context");
  (void)pointer("down", Json{{"x", 600}, {"y", 400}, {"button", 2}});
  EXPECT_EQ(desktop().panel, "context");
}

TEST_F(PointerTest, MoveReportsTheCursor) {
  open_session_with({"application.v1"});
  EXPECT_EQ(pointer("move", Json{{"x", 600}, {"y", 400}}), (Json{{"cursor", "default"}}));
  add_window(3, applications::Terminal{});
  focus(3);
  ASSERT_TRUE(desktop().begin_window_capture(3, "resize:n", 600, 400,
                                             applications::Rect{68, 32, 1212, 768}));
  EXPECT_EQ(pointer("move", Json{{"x", 600}, {"y", 380}}), (Json{{"cursor", "ns-resize"}}));
  EXPECT_EQ(pointer("up", Json{{"x", 600}, {"y", 380}}), (Json{{"cursor", "default"}}));
  EXPECT_FALSE(desktop().pointer_capture);
}

TEST_F(PointerTest, TheCodeEditorKeepsSecondaryPressesOnItsTreeAndText) {
  open_session_with({"application.v1"});
  const std::optional<applications::NativeApp> code = applications::NativeApp::first_load("code");
  ASSERT_TRUE(code);
  add_window(3, *code);
  add_window(4, applications::Terminal{});
  using actions::window_handles_context_menu;
  EXPECT_TRUE(
      window_handles_context_menu({world, session, "pc", "agent"}, 3, "content:code:tree:src"));
  EXPECT_TRUE(
      window_handles_context_menu({world, session, "pc", "agent"}, 3, "content:code:editor:0"));
  EXPECT_FALSE(window_handles_context_menu({world, session, "pc", "agent"}, 3, "content:code:run"));
  EXPECT_FALSE(window_handles_context_menu({world, session, "pc", "agent"}, 3, "drag"));
  EXPECT_FALSE(
      window_handles_context_menu({world, session, "pc", "agent"}, 4, "content:code:tree:src"));
  EXPECT_FALSE(
      window_handles_context_menu({world, session, "pc", "agent"}, 9, "content:code:tree:src"));
}

TEST_F(PointerTest, WindowPartsPressReleaseAndClick) {
  open_session_with({"application.v1"});
  add_window(5, applications::Terminal{});
  add_window(6, applications::Terminal{});

  // A press on close focuses; a release outside the pressed node does nothing.
  EXPECT_EQ(route("down", "window:5:close"), Json());
  EXPECT_EQ(desktop().focused, 5u);
  EXPECT_EQ(route("up", "", 30, 30), Json());
  EXPECT_TRUE(desktop().windows.contains(5));
  // Pressed again and released inside, the window closes.
  ASSERT_TRUE(route("down", "window:5:close"));
  EXPECT_EQ(route("up", "", 19, 19), Json());
  EXPECT_FALSE(desktop().windows.contains(5));

  // A click closes without a press; an unknown part fails after focusing.
  EXPECT_EQ(route("click", "window:6:bogus"),
            fail(ErrorCode::invalid, "unknown window interaction"));
  EXPECT_EQ(desktop().focused, 6u);
  EXPECT_EQ(route("click", "window:6:close"), Json());
  EXPECT_TRUE(desktop().windows.empty());

  EXPECT_EQ(route("click", "window:6"), fail(ErrorCode::invalid, "invalid window interaction"));
  EXPECT_EQ(route("click", "window:six:close"), fail(ErrorCode::invalid, "invalid window id"));
  EXPECT_EQ(route("click", "window:9:close"), fail(ErrorCode::invalid, "window not found"));
}

TEST_F(PointerTest, WindowPartsNeedTheApplicationGrant) {
  open_session_with({"browser.v1"});
  add_window(5, applications::Terminal{});
  const Result<Json> clicked = route("click", "window:5:focus");
  ASSERT_FALSE(clicked);
  EXPECT_EQ(clicked.error().reason, "application_family_required");
  EXPECT_EQ(desktop().focused, std::nullopt);
}

TEST_F(PointerTest, DesktopIconsSelectOnClickAndOpenOnActivation) {
  open_session_with({"application.v1"});
  EXPECT_EQ(route("click", "shell:open:notes"), Json());
  EXPECT_EQ(desktop().desktop_selection, "notes");
  // Activation runs the launch target; what it answers belongs to the shell.
  (void)route("double_click", "shell:open:notes");
  EXPECT_EQ(desktop().desktop_selection, std::nullopt);
  desktop().desktop_selection = "notes";
  (void)route("click", "shell:open:notes", 10, 10,
              applications::OsFamily::ios);  // a tap on a phone
  EXPECT_EQ(desktop().desktop_selection, std::nullopt);
}

TEST_F(PointerTest, ContentTargetsByOpAndOwner) {
  open_session_with({"application.v1"});
  // A double click on plain content does not reach the window.
  EXPECT_EQ(route("double_click", "files-row"), Json());
  // With an application module active, its page gets the click; a press does not.
  ms().active_app = "inst";
  ms().address_focused = true;
  const std::string surface = std::string(k_app_surface_prefix) + "save";
  EXPECT_EQ(route("down", surface), Json());
  const Result<Json> clicked = route("click", surface);
  ASSERT_FALSE(clicked);
  EXPECT_EQ(clicked.error(), SimError::make(ErrorCode::not_found, "app instance"));
  // Closing the module's window hands the desktop back.
  EXPECT_EQ(route("click", std::string(k_app_window_prefix) + "close"), Json());
  EXPECT_EQ(ms().active_app, std::nullopt);
}

TEST_F(PointerTest, OpeningAFileNeedsItsApplication) {
  open_session_with({"application.v1"});
  applications::Files files;
  applications::FileTab tab;
  tab.path = "/home/alice";
  for (const char* name : {"docs/", "notes.txt", "budget.xlsx"}) {
    applications::FileRow row;
    row.entry = name;
    tab.entries.push_back(row);
  }
  files.tabs.push_back(tab);
  add_window(4, files);
  focus(4);
  EXPECT_EQ(route("double_click", "open:2"),
            fail(ErrorCode::not_found, "application is not installed"));
}

}  // namespace
}  // namespace zl::environment::actions
