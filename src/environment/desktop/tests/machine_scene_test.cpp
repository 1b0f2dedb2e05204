#include "environment/desktop/machine_scene.hpp"

#include <gtest/gtest.h>

#include "environment/core/world.hpp"
#include "environment/desktop/composition.hpp"
#include "environment/desktop/work_area.hpp"
#include "environment/world/sessions.hpp"
#include "kernel/world.hpp"
#include "tests/support/plain_world.hpp"

namespace zl::environment::desktop {
namespace {

// One computer "m1" whose profile names macOS, with an optional presentation
// and world metadata.
EnvironmentWorld scene_world(std::optional<std::string> presentation = std::nullopt,
                             Json metadata = Json(), std::string profile_id = "virtual-macos-14") {
  return environment::testing::plain_world(
      {.profile = std::move(profile_id),
       .family = "",
       .edit = [&](protocol::ComputerDefinition& c) { c.presentation = presentation; },
       .metadata = std::move(metadata)});
}

ActorSession session_with(std::vector<std::string> actions, std::vector<std::string> observations) {
  ActorSession s;
  s.config.actor = "a";
  s.config.machines = {"m1"};
  s.config.actions = std::move(actions);
  s.config.observations = std::move(observations);
  s.machines["m1"].desktop.home = "/home/ada";
  s.focused_machine = "m1";
  return s;
}

TEST(MachineScene, EntryChecksComeInOrder) {
  EnvironmentWorld world = scene_world();
  auto& sessions = world.sessions.mut();
  sessions["s-ok"] = session_with({}, {"pixels.v1"});
  sessions["s-semantic"] = session_with({}, {"semantic.v1"});
  sessions["s-blind"] = session_with({"application.v1"}, {"terminal.v1", "browser.v1"});
  sessions["s-lost"] = session_with({}, {"pixels.v1"});
  sessions["s-lost"].focused_machine = "m2";
  struct Case {
    const char* session;
    uint32_t width, height;
    std::optional<SimError> want;
  };
  const SimError viewport = SimError::make(ErrorCode::invalid, "invalid viewport");
  const Case cases[] = {
      {"s-ok", 4096, 4096, std::nullopt},
      {"s-semantic", 1, 1, std::nullopt},
      {"s-ok", 4097, 4096, viewport},
      {"s-ok", 0, 768, viewport},
      {"s-ok", 1024, 0, viewport},
      {"nobody", 0, 768, viewport},  // the session is not looked up first
      {"nobody", 800, 600,
       SimError::with_reason(ErrorCode::denied, "unknown actor session", "unknown_session")},
      {"s-blind", 800, 600,
       SimError::with_reason(ErrorCode::denied, "visual observation is not permitted",
                             "visual_observation_not_granted")},
      {"s-lost", 800, 600, SimError::make(ErrorCode::denied, "machine unavailable")},
  };
  for (const Case& c : cases) {
    const auto scene = machine_scene(world, c.session, c.width, c.height);
    if (c.want) {
      ASSERT_FALSE(scene) << c.session << " " << c.width << "x" << c.height;
      EXPECT_EQ(scene.error(), *c.want) << c.session;
    } else {
      ASSERT_TRUE(scene) << c.session << ": " << scene.error().display();
      EXPECT_EQ(scene->width, c.width);
      EXPECT_NE(scene->digest, 0u);
    }
  }
}

TEST(MachineScene, DesktopOnlyForSessionsThatMayUseApplications) {
  EnvironmentWorld world = scene_world();
  auto& sessions = world.sessions.mut();
  sessions["page"] = session_with({"terminal.v1"}, {"pixels.v1"});
  sessions["desk"] = session_with({"application.v1"}, {"pixels.v1"});
  for (auto* s : {&sessions["page"], &sessions["desk"]}) {
    applications::Terminal terminal;
    applications::Window w;
    w.id = 1;
    w.state = terminal;
    s->machines["m1"].desktop.windows[1] = w;
    s->machines["m1"].desktop.focused = 1;
  }
  const auto page = machine_scene(world, "page", 800, 600);
  ASSERT_TRUE(page) << page.error().display();
  EXPECT_TRUE(page->windows.empty());
  ASSERT_TRUE(page->focus);
  EXPECT_EQ(page->focus->keyboard.route, "none");

  const auto desk = machine_scene(world, "desk", 800, 600);
  ASSERT_TRUE(desk) << desk.error().display();
  ASSERT_EQ(desk->windows.size(), 1u);
  EXPECT_EQ(desk->windows[0].app, "terminal");
  ASSERT_TRUE(desk->focus);
  EXPECT_EQ(desk->focus->keyboard.route, "terminal");
  EXPECT_EQ(desk->focus->keyboard.target, "window:1:content:terminal-input");
  ASSERT_EQ(desk->buffers.size(), 1u);
  // Nothing is cached or changed: the same state gives the same scene.
  EXPECT_EQ(*machine_scene(world, "desk", 800, 600), *desk);
}

TEST(MachineScene, PageOnlyInputThePageDoesNotHoldStillRoutesToThePage) {
  EnvironmentWorld world = scene_world();
  ActorSession s = session_with({}, {"pixels.v1"});
  s.machines["m1"].focused_input = "missing";
  world.sessions.mut()["s"] = std::move(s);
  const auto scene = machine_scene(world, "s", 800, 600);
  ASSERT_TRUE(scene) << scene.error().display();
  const scene::SceneFocus& focus = *scene->focus;
  EXPECT_EQ(focus.keyboard.route, "page");
  EXPECT_TRUE(focus.keyboard.text_entry);
  EXPECT_EQ(focus.keyboard.target, "missing");
  EXPECT_EQ(focus.interaction, "missing");
  EXPECT_FALSE(focus.window);
  EXPECT_FALSE(focus.node);
  EXPECT_FALSE(focus.caret);
}

// ---- window views -------------------------------------------------------------

applications::Window window_of(uint64_t id, applications::AppState state, uint32_t workspace = 0) {
  applications::Window w;
  w.id = id;
  w.title = "t" + std::to_string(id);
  w.state = std::move(state);
  w.workspace = workspace;
  return w;
}

TEST(WindowViews, ShownWindowsInStackingOrderWithWhatTheShellShows) {
  using namespace applications;
  const EnvironmentWorld world = scene_world();
  ActorSession session = session_with({"application.v1"}, {"pixels.v1"});
  MachineSession& ms = session.machines["m1"];
  FileTab trash;
  trash.path = "/home/ada/.local/share/Trash/files/";
  ms.desktop.windows[1] = window_of(1, Files{{trash}, 0});
  ms.desktop.windows[2] = window_of(2, Browser{"typed.test"});
  ms.desktop.windows[3] = window_of(3, Terminal{}, 2);  // another workspace
  ms.desktop.windows[4] = window_of(4, Editor{"/home/ada/a.txt", "", 0, true});
  ms.desktop.stacking = {4, 1};  // 2 is missing from the stacking list: it ends on top
  ms.desktop.focused = 2;
  ms.address_focused = true;
  ms.browser = browser::BrowserState::make();

  const auto views = window_views(world, session, "m1", ms, OsFamily::macos, 1280, 800);
  ASSERT_TRUE(views) << views.error().display();
  EXPECT_EQ(views->work_area, (applications::Rect{0, 28, 1280, 694}));
  ASSERT_EQ(views->views.size(), 3u);
  const WindowView& editor = views->views[0];
  const WindowView& files = views->views[1];
  const WindowView& web = views->views[2];
  EXPECT_EQ(editor.window, 4u);
  EXPECT_EQ(editor.document, "/home/ada/a.txt");
  EXPECT_TRUE(editor.dirty);
  EXPECT_EQ(files.window, 1u);
  EXPECT_EQ(files.state_pairs, (std::vector<std::pair<std::string, std::string>>{{"trash", "1"}}));
  EXPECT_FALSE(files.detail.empty());  // the family's name for the trash
  EXPECT_EQ(files.tabs, std::vector<std::string>{files.detail});
  EXPECT_EQ(web.window, 2u);
  EXPECT_EQ(web.app, "browser");
  EXPECT_EQ(web.title, "t2 \u2014 typed.test");
  EXPECT_EQ(web.document, "typed.test");  // no history entry: the typed address
  EXPECT_EQ(web.detail, "");
  EXPECT_EQ(web.tabs, std::vector<std::string>{"New tab"});
  EXPECT_TRUE(web.focused);
  EXPECT_TRUE(web.input_focus);
  EXPECT_EQ(web.zoom, 100u);
}

TEST(WindowViews, PhoneWindowsFillTheWorkAreaAndCarryTheirNavigation) {
  const EnvironmentWorld world = scene_world(std::nullopt, Json(), "virtual-android-14");
  ActorSession session = session_with({"application.v1"}, {"pixels.v1"});
  MachineSession& ms = session.machines["m1"];
  applications::NativeApp messages = *applications::NativeApp::first_load("messages");
  messages.state["listing"] = false;  // a conversation is open
  ms.desktop.windows[1] = window_of(1, messages);
  const auto views = window_views(world, session, "m1", ms, OsFamily::android, 412, 915);
  ASSERT_TRUE(views) << views.error().display();
  ASSERT_EQ(views->views.size(), 1u);
  const WindowView& view = views->views[0];
  EXPECT_EQ(view.frame, views->work_area);
  EXPECT_EQ(view.app, "messages");
  ASSERT_FALSE(view.state_pairs.empty());
  EXPECT_EQ(view.state_pairs.back(),
            (std::pair<std::string, std::string>{"nav", "back\tmessages:back\t"}));
}

// ---- desktop context ---------------------------------------------------------

TEST(TypedText, TheCurrentEntryCutToItsLast64Characters) {
  using namespace applications;
  const auto with_window = [](AppState state) {
    MachineSession ms;
    Window w;
    w.id = 1;
    w.state = std::move(state);
    ms.desktop.windows[1] = std::move(w);
    ms.desktop.focused = 1;
    return ms;
  };
  const auto terminal = [](std::string input) {
    Terminal t;
    t.input = std::move(input);
    return t;
  };
  std::string accents;  // 64 two-byte characters
  for (int i = 0; i < 64; ++i) accents += "\xC3\xA9";
  const std::string hundred = std::string(36, 'a') + std::string(64, 'b');
  struct Case {
    const char* name;
    MachineSession ms;
    std::string want;
  };
  Case cases[] = {
      {"terminal of 100 characters", with_window(terminal(hundred)), std::string(64, 'b')},
      {"terminal of 64 characters", with_window(terminal(std::string(64, 'c'))),
       std::string(64, 'c')},
      {"counts characters, not bytes", with_window(terminal("x" + accents)), accents},
      {"editor cursor inside a two-byte character", with_window(Editor{"", "a\xC3\xA9z", 2, false}),
       "a"},
      {"launcher search beats the window", with_window(terminal("ls")), "abc"},
      {"search panel beats the active application", with_window(terminal("ls")), "q"},
      {"active application types nowhere here", with_window(terminal("ls")), ""},
  };
  cases[4].ms.desktop.launcher_open = true;
  cases[4].ms.desktop.search = "abc";
  cases[5].ms.desktop.panel = "search";
  cases[5].ms.desktop.search = "q";
  cases[5].ms.active_app = "app-1";
  cases[6].ms.active_app = "app-1";
  cases[6].ms.focused_input = "name";
  for (const Case& c : cases) EXPECT_EQ(typed_text(c.ms, false), c.want) << c.name;
}

TEST(DevicePresentation, ComputerFirstThenMetadataElseDesktop) {
  const Json laptop_entry = Json{{"device_presentations", Json{{"m1", "laptop"}}}};
  const Json number_entry = Json{{"device_presentations", Json{{"m1", 7}}}};
  struct Case {
    const char* name;
    std::optional<std::string> presentation;
    Json metadata;
    std::string want;
  };
  const Case cases[] = {
      {"computer says laptop", "laptop", Json(), "laptop"},
      {"an unknown name is a desktop, metadata not consulted", "tablet", laptop_entry, "desktop"},
      {"metadata when the computer says nothing", std::nullopt, laptop_entry, "laptop"},
      {"a metadata entry that is no text is ignored", std::nullopt, number_entry, "desktop"},
      {"server", "server", Json(), "server"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(device_presentation(scene_world(c.presentation, c.metadata), "m1"), c.want) << c.name;
  // A machine the definition does not list still has its metadata entry.
  const Json unlisted = Json{{"device_presentations", Json{{"m9", "laptop"}}}};
  EXPECT_EQ(device_presentation(scene_world(std::nullopt, unlisted), "m9"), "laptop");
  EXPECT_EQ(device_presentation(scene_world(), "m9"), "desktop");
}

}  // namespace
}  // namespace zl::environment::desktop
