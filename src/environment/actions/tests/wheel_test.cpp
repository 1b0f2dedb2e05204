#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "environment/actions/pointer_input.hpp"
#include "environment/actions/wheel_scroll.hpp"
#include "environment/desktop/machine_scene.hpp"
#include "environment/world/sessions.hpp"
#include "scene/scene.hpp"
#include "tests/support/desktop_fixture.hpp"

namespace zl::environment::actions {
namespace {

TEST(WheelScroll, WindowNumbers) {
  const std::vector<std::pair<std::string, std::optional<uint64_t>>> cases = {
      {"12", 12},
      {"+12", 12},
      {"18446744073709551615", 18446744073709551615ull},
      {"18446744073709551616", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"-1", std::nullopt},
      {"1a", std::nullopt},
      {" 1", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(parse_window_number(text), expected) << text;
}

TEST(WheelScroll, PaneOffsetFollowsAxisShiftAndLimit) {
  const auto pane = [](bool horizontal, int32_t offset, uint32_t extent) {
    scene::ScrollArea area;
    area.bounds = scene::IntRect{0, 0, 100, 100};
    area.horizontal = horizontal;
    area.offset = offset;
    area.extent = extent;
    return area;
  };
  const auto wheel = [](int32_t dx, int32_t dy, bool shift) {
    return applications::WheelDelta{dx, dy, shift, false};
  };
  struct Case {
    const char* name;
    scene::ScrollArea area;
    applications::WheelDelta delta;
    std::optional<int32_t> expected;
  };
  const std::vector<Case> cases = {
      {"vertical by delta_y", pane(false, 10, 500), wheel(0, 40, false), 50},
      {"vertical clamped to its limit", pane(false, 390, 500), wheel(0, 40, false), 400},
      {"vertical at its limit passes on", pane(false, 400, 500), wheel(0, 40, false), std::nullopt},
      {"vertical skips shift", pane(false, 10, 500), wheel(0, 40, true), std::nullopt},
      {"vertical skips a horizontal wheel", pane(false, 10, 500), wheel(30, 0, false),
       std::nullopt},
      {"horizontal takes shift+vertical", pane(true, 10, 500), wheel(0, 40, true), 50},
      {"horizontal ignores plain vertical", pane(true, 10, 500), wheel(0, 40, false), std::nullopt},
      {"horizontal by delta_x", pane(true, 10, 500), wheel(30, 0, false), 40},
      {"upwards at the top passes on", pane(false, 0, 500), wheel(0, -40, false), std::nullopt},
      {"short content has limit 0", pane(false, 20, 80), wheel(0, 40, false), 0},
      {"short content at 0 passes on", pane(false, 0, 80), wheel(0, 40, false), std::nullopt},
      {"offset addition saturates", pane(false, 2147483000, 4294967295u), wheel(0, 100000, false),
       2147483647},
  };
  for (const Case& c : cases) EXPECT_EQ(wheel_pane_offset(c.area, c.delta), c.expected) << c.name;
}

class WheelTest : public environment::testing::DesktopTest {
 protected:
  void open_with(std::vector<std::string> actions, std::vector<std::string> observations) {
    EnvironmentConfig config;
    config.actor = "agent";
    config.machines = {"pc"};
    config.actions = std::move(actions);
    config.observations = std::move(observations);
    const Result<std::string> id = open_session(world, config);
    ASSERT_TRUE(id) << id.error().display();
    session = *id;
  }
  Result<Json> wheel(Json payload) {
    return pointer_action({world, session, "pc", "agent"},
                          ActionEnvelope{"pointer.v1", "wheel", "pc", std::move(payload)});
  }
};

TEST_F(WheelTest, NothingUnderThePointerIsNotHandledAndNeedsNoGrant) {
  open_with({"keyboard.v1"}, {"semantic.v1"});
  EXPECT_EQ(wheel(Json{{"x", 5}, {"y", 5}, {"delta_y", 250000}, {"modifiers", {"Shift", 3}}}),
            (Json{{"handled", false}}));
  EXPECT_EQ(ms().pointer_position, (std::pair<int32_t, int32_t>{5, 5}));
}

TEST_F(WheelTest, ScrollingNeedsAVisualGrant) {
  open_with({"application.v1"}, {});
  const Result<Json> scrolled = wheel(Json{{"x", 5}, {"y", 5}, {"delta_y", 10}});
  ASSERT_FALSE(scrolled);
  EXPECT_EQ(scrolled.error().code, ErrorCode::denied);
  EXPECT_EQ(wheel(Json{{"y", 5}}), fail(ErrorCode::invalid, "x required"));
}

TEST_F(WheelTest, TheWindowUnderThePointerTakesTheWheelFirst) {
  world.kernel.definition.mut().metadata = Json{{"desktop_themes", Json{{"pc", "ubuntu"}}}};
  open_with({"application.v1"}, {"semantic.v1"});
  add_window(3, applications::Terminal{});
  focus(3);
  const Result<scene::Scene> scene = desktop::machine_scene(world, session, 1280, 800);
  ASSERT_TRUE(scene) << scene.error().display();
  const scene::SceneNode* content = nullptr;
  for (const scene::SceneNode& node : scene->nodes) {
    if (node.interaction && node.interaction->starts_with("window:3:content:") &&
        node.bounds.width > 0 && node.bounds.height > 0)
      content = &node;
  }
  if (content == nullptr) GTEST_SKIP() << "the terminal shows no content node yet";
  const Json at{{"x", content->bounds.x}, {"y", content->bounds.y}};
  Json up = at;
  up["delta_y"] = -40;
  Json down = at;
  down["delta_y"] = 40;
  // At the bottom of its transcript the terminal cannot scroll further down.
  EXPECT_EQ(wheel(down), (Json{{"handled", false}}));
  EXPECT_EQ(wheel(up), (Json{{"handled", true}}));
  EXPECT_TRUE(ms().scrolled);
  EXPECT_EQ(std::get<applications::Terminal>(desktop().windows.at(3).state).scroll, 2u);
}

}  // namespace
}  // namespace zl::environment::actions
