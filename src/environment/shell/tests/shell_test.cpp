#include <gtest/gtest.h>

#include "common/decimal.hpp"
#include "environment/shell/interactions.hpp"
#include "environment/shell/power.hpp"
#include "environment/shell/recents.hpp"
#include "environment/shell/sharing.hpp"
#include "environment/shell/targets.hpp"
#include "tests/support/desktop_fixture.hpp"

namespace zl::environment::shell {
namespace {

using applications::Browser;
using applications::Editor;
using applications::Terminal;

class ShellTargets : public testing::DesktopTest {
 protected:
  Result<Json> activate(std::string_view target) {
    return activate_shell_target({world, session, "pc", "agent"}, target);
  }
  SimError refusal(std::string_view target) {
    const auto result = activate(target);
    if (result) {
      ADD_FAILURE() << target << " answered " << json::to_text(*result);
      return {};
    }
    return result.error();
  }
  // Runs the targets in order and answers the last result.
  Result<Json> run(std::initializer_list<std::string_view> targets) {
    Result<Json> last = Json(nullptr);
    for (std::string_view target : targets) last = activate(target);
    return last;
  }
};

TEST_F(ShellTargets, EveryTargetNeedsTheApplicationFamily) {
  start({"browser.v1"});
  for (std::string_view target : {"shell:key:Enter", "shell:noop", "shell:home", "shell:bogus"})
    EXPECT_EQ(refusal(target),
              SimError::with_reason(ErrorCode::denied, "application interaction is not permitted",
                                    "application_family_required"))
        << target;
}

TEST_F(ShellTargets, ValidationRefusals) {
  start();
  const std::string long_text(257, 'a');
  const std::vector<std::pair<std::string, SimError>> cases = {
      {"shell:insert:",
       SimError::make(ErrorCode::invalid, "insertable text must be one short line")},
      {"shell:insert:" + long_text,
       SimError::make(ErrorCode::invalid, "insertable text must be one short line")},
      {"shell:insert:a\tb",
       SimError::make(ErrorCode::invalid, "insertable text must be one short line")},
      {"shell:type:ab", SimError::make(ErrorCode::invalid, "a key types exactly one character")},
      {"shell:type:", SimError::make(ErrorCode::invalid, "a key types exactly one character")},
      {"shell:plane:Letters", SimError::make(ErrorCode::invalid, "unknown keyboard plane")},
      {"shell:tab:close:-1", SimError::make(ErrorCode::invalid, "invalid tab")},
      {"shell:tab:close:", SimError::make(ErrorCode::invalid, "invalid tab")},
      {"shell:tab:select:x", SimError::make(ErrorCode::invalid, "invalid tab")},
      {"shell:tab:close", SimError::make(ErrorCode::invalid, "unknown tab interaction")},
      {"shell:bogus", SimError::with_reason(ErrorCode::invalid, "unknown shell interaction",
                                            "unknown_shell_target")},
      {"shell:launch:mail",
       SimError::with_reason(ErrorCode::not_found, "application is not installed",
                             "application_not_installed")},
      {"shell:launch:mail/inbox",
       SimError::with_reason(ErrorCode::not_found, "application is not installed",
                             "application_not_installed")},
  };
  for (const auto& [target, error] : cases) EXPECT_EQ(refusal(target), error) << target;
  EXPECT_EQ(desktop().keyboard, applications::KeyboardState{});
}

TEST_F(ShellTargets, OnScreenKeyboardShiftAndPlanes) {
  start();
  EXPECT_EQ(activate("shell:key:Shift"), (Json{{"shift", "once"}}));
  EXPECT_EQ(activate("shell:key:Shift"), (Json{{"shift", "lock"}}));
  EXPECT_EQ(activate("shell:key:Shift"), (Json{{"shift", "off"}}));
  desktop().keyboard.shift = applications::Shift::lock;
  EXPECT_EQ(activate("shell:plane:letters"), (Json{{"plane", "letters"}}));
  EXPECT_EQ(desktop().keyboard.shift, applications::Shift::lock);
  EXPECT_EQ(activate("shell:plane:numbers"), (Json{{"plane", "numbers"}}));
  EXPECT_EQ(desktop().keyboard.shift, applications::Shift::off);
}

TEST_F(ShellTargets, OnlyLettersConsumeAOnceShift) {
  start();
  desktop().keyboard.shift = applications::Shift::once;
  (void)activate("shell:type:1");
  EXPECT_EQ(desktop().keyboard.shift, applications::Shift::once);
  // Consumed even when the typing itself then fails.
  (void)activate("shell:type:a");
  EXPECT_EQ(desktop().keyboard.shift, applications::Shift::off);
  desktop().keyboard.shift = applications::Shift::lock;
  (void)activate("shell:type:b");
  EXPECT_EQ(desktop().keyboard.shift, applications::Shift::lock);
}

TEST_F(ShellTargets, ShiftedLettersReachTheFocusedWindow) {
  start();
  add_window(1, Editor{});
  focus(1);
  desktop().keyboard.shift = applications::Shift::once;
  for (std::string_view target : {"shell:type:1", "shell:type:a"}) {
    const auto typed = activate(target);
    ASSERT_TRUE(typed) << target << ": " << typed.error().display();
  }
  desktop().keyboard.shift = applications::Shift::lock;
  ASSERT_TRUE(activate("shell:type:\xc3\x9f"));  // sharp s: two capitals
  EXPECT_EQ(std::get<Editor>(desktop().windows.at(1).state).text, "1ASS");
}

TEST_F(ShellTargets, LaunchFocusesAnOpenWindowOfTheApplication) {
  start();
  environment::testing::machine(world, "pc").installed_apps.insert("terminal");
  add_window(4, Terminal{});
  add_window(2, Terminal{});
  add_window(9, Editor{});
  focus(9);
  EXPECT_EQ(activate("shell:launch:terminal"), (Json{{"window", 2}}));
  EXPECT_EQ(desktop().focused, 2u);
}

TEST_F(ShellTargets, WindowControlsWithoutFocusChangeNothing) {
  start();
  add_window(1, Terminal{});
  const auto before = desktop();
  EXPECT_EQ(activate("shell:maximize"), Json(nullptr));
  EXPECT_EQ(activate("shell:close"), Json(nullptr));
  EXPECT_EQ(desktop().windows, before.windows);
  EXPECT_EQ(activate("shell:launcher"), Json(nullptr));
  EXPECT_TRUE(desktop().launcher_open);
  focus(1);
  ASSERT_TRUE(activate("shell:maximize"));
  EXPECT_EQ(desktop().windows.at(1).frame, (applications::Rect{0, 28, 1024, 660}));
  EXPECT_EQ(activate_shell_target({world, session, "box", "agent"}, "shell:bogus").error().message,
            "machine unavailable");
}

class ShellInteractions : public ShellTargets {};

TEST_F(ShellInteractions, DeclinedTargetsAreLeftToTheShellTargets) {
  start();
  for (std::string_view target : {"shell:menu:file", "shell:home", "shell:back",
                                  "shell:launch:files", "shell:recents:", "shell:settingsx"})
    EXPECT_FALSE(shell_interaction({world, session, "pc", "agent"}, target)) << target;
  const auto handled = shell_interaction({world, session, "pc", "agent"}, "shell:menu:File");
  ASSERT_TRUE(handled);
  EXPECT_EQ(desktop().panel, "file");
}

TEST_F(ShellInteractions, PanelsToggleAndSearchStaysOpen) {
  start();
  ASSERT_TRUE(activate("shell:panel:clock"));
  EXPECT_EQ(desktop().panel, "calendar");
  ASSERT_TRUE(activate("shell:panel:clock"));
  EXPECT_EQ(desktop().panel, std::nullopt);
  ASSERT_TRUE(run({"shell:search", "shell:search"}));
  EXPECT_EQ(desktop().panel, "search");
  desktop().panel.reset();
  ASSERT_TRUE(run({"shell:panel:search", "shell:panel:search"}));
  EXPECT_EQ(desktop().panel, std::nullopt);
  desktop().launcher_open = true;
  desktop().search = "ter";
  ASSERT_TRUE(activate("shell:quicksearch"));
  EXPECT_EQ(desktop().search, "ter");
  EXPECT_FALSE(desktop().launcher_open);
  EXPECT_EQ(refusal("shell:panel:Clock"),
            SimError::make(ErrorCode::invalid, "unknown shell panel"));
}

TEST_F(ShellInteractions, PowerPanelOverTheLauncher) {
  start();
  desktop().launcher_open = true;
  ms().pointer_position = std::pair<int32_t, int32_t>(5, 6);
  ASSERT_TRUE(activate("shell:panel:power"));
  EXPECT_TRUE(desktop().launcher_open);
  EXPECT_TRUE(desktop().panel_over_launcher);
  EXPECT_EQ(desktop().panel_at, (std::pair<int32_t, int32_t>(5, 6)));
  ASSERT_TRUE(activate("shell:dismiss"));
  EXPECT_EQ(desktop().panel, std::nullopt);
  EXPECT_TRUE(desktop().launcher_open);
  ASSERT_TRUE(activate("shell:mobile-back"));
  EXPECT_FALSE(desktop().launcher_open);
}

TEST_F(ShellInteractions, PagesMonthsGroupsAndGestures) {
  start({"application.v1"}, "android");
  EXPECT_EQ(activate("shell:home-page:+3"), (Json{{"page", 3}}));
  for (std::string_view bad :
       {"shell:home-page:-1", "shell:home-page:4294967296", "shell:home-page:"})
    EXPECT_EQ(refusal(bad), SimError::make(ErrorCode::invalid, "invalid home screen page")) << bad;
  for (int i = 0; i < 1300; ++i) ASSERT_TRUE(activate("shell:month:next"));
  EXPECT_EQ(desktop().panel_month, 1200);
  EXPECT_EQ(activate("shell:month:today"), (Json{{"month", 0}}));
  EXPECT_EQ(refusal("shell:month:todayx"),
            SimError::make(ErrorCode::invalid, "unknown month interaction"));
  ASSERT_TRUE(run({"shell:group:work", "shell:group:work"}));
  EXPECT_EQ(desktop().library_group, std::nullopt);
  ASSERT_TRUE(activate("shell:gesture:notifications"));
  EXPECT_EQ(desktop().panel, "notifications");
  ASSERT_TRUE(activate("shell:gesture:notifications"));
  EXPECT_EQ(desktop().panel, "quick");  // android goes on to quick settings
  EXPECT_EQ(refusal("shell:gesture:"), SimError::make(ErrorCode::invalid, "unknown gesture"));
}

TEST_F(ShellInteractions, RecentsControls) {
  start();
  EXPECT_EQ(refusal("shell:recents:whatever"),
            SimError::make(ErrorCode::invalid, "Recents is not open"));
  add_window(1, Terminal{});
  add_window(2, Terminal{});
  add_window(3, Terminal{});
  ASSERT_TRUE(activate("shell:recents"));
  const std::vector<std::pair<std::string, std::string>> refusals = {
      {"shell:recents:slot:3", "no such Recents slot"},
      {"shell:recents:slot:99999999999", "invalid Recents slot"},
      {"shell:recents:slot", "unknown Recents control"},
      {"shell:recents:copy", "Select is not on"},
  };
  for (const auto& [target, message] : refusals)
    EXPECT_EQ(refusal(target), SimError::make(ErrorCode::invalid, message)) << target;
  ASSERT_TRUE(activate("shell:recents:slot:-1"));
  EXPECT_EQ(refusal("shell:recents:copy"),
            SimError::make(ErrorCode::invalid, "no application card is centred"));
  ASSERT_TRUE(activate("shell:recents:clear"));
  EXPECT_TRUE(desktop().windows.empty());
  EXPECT_EQ(desktop().panel, std::nullopt);
  EXPECT_EQ(desktop().overview, applications::Overview{});
}

TEST_F(ShellInteractions, PowerSwitchesLevelsAndWorkspaces) {
  start();
  add_window(1, Browser{});
  ASSERT_TRUE(run({"shell:power:lock"}));
  EXPECT_EQ(desktop().screen, applications::Screen::locked);
  ASSERT_TRUE(run({"shell:power:wake"}));
  EXPECT_EQ(desktop().screen, applications::Screen::active);
  EXPECT_EQ(desktop().windows.size(), 1u);
  desktop().panel = "quick";
  EXPECT_EQ(refusal("shell:power:sleep"),
            SimError::make(ErrorCode::invalid, "unknown power action"));
  EXPECT_EQ(desktop().panel, std::nullopt);
  ASSERT_TRUE(activate("shell:power:restart"));
  EXPECT_TRUE(desktop().windows.empty());
  EXPECT_EQ(desktop().screen, applications::Screen::locked);

  EXPECT_EQ(activate("shell:toggle:airplane_mode"),
            (Json{{"setting", "airplane_mode"}, {"value", true}}));
  EXPECT_FALSE(desktop().settings.wifi);
  ASSERT_TRUE(activate("shell:toggle:wifi"));
  EXPECT_FALSE(desktop().settings.airplane_mode);
  EXPECT_EQ(activate("shell:set:volume:150"), (Json{{"setting", "volume"}, {"value", 100}}));
  const std::vector<std::pair<std::string, std::string>> refusals = {
      {"shell:set:volume:256", "invalid system level"},
      {"shell:set:volume", "system level requires a value"},
      {"shell:set:volume:-1", "invalid system level"},
      {"shell:set:loudness:5", "unknown system level loudness"},
      {"shell:toggle:radio", "unknown system switch radio"},
      {"shell:workspace:close", "the last desktop cannot be closed"},
      {"shell:workspace:move:1", "no window to move"},
      {"shell:workspace:", "invalid desktop"},
      {"shell:terminal:clear", "no terminal"},
  };
  for (const auto& [target, message] : refusals)
    EXPECT_EQ(refusal(target), SimError::make(ErrorCode::invalid, message)) << target;
  for (int i = 1; i < 8; ++i) EXPECT_EQ(activate("shell:workspace:new"), (Json{{"workspace", i}}));
  EXPECT_EQ(refusal("shell:workspace:new"),
            SimError::make(ErrorCode::invalid, "at most 8 desktops"));
}

TEST_F(ShellInteractions, NoticesBookmarksAndTrash) {
  start();
  EXPECT_EQ(refusal("shell:bookmark"),
            SimError::make(ErrorCode::invalid, "an empty page cannot be saved"));
  EXPECT_EQ(refusal("shell:bookmarks"),
            SimError::make(ErrorCode::invalid, "unknown bookmark interaction"));
  EXPECT_EQ(refusal("shell:bookmark:open:0"), SimError::make(ErrorCode::not_found, "bookmark"));
  EXPECT_EQ(refusal("shell:download"),
            SimError::make(ErrorCode::invalid, "there is no page to save"));
  ms().browser = browser_at("http://page.test/");
  EXPECT_EQ(activate("shell:bookmark"), (Json{{"bookmarked", true}}));
  EXPECT_EQ(activate("shell:bookmark:toggle"), (Json{{"bookmarked", false}}));

  desktop().push_notice("mail", "Hello", "body", std::nullopt);
  EXPECT_EQ(refusal("shell:notice:1"), SimError::make(ErrorCode::not_found, "notice"));
  EXPECT_EQ(refusal("shell:notice:-0"), SimError::make(ErrorCode::invalid, "invalid notice"));
  EXPECT_EQ(activate("shell:notice:0"), Json(nullptr));
  EXPECT_TRUE(desktop().notifications[0].seen);

  EXPECT_EQ(refusal("shell:sharenotes"),
            SimError::make(ErrorCode::invalid, "nothing here can receive a share"));
  EXPECT_EQ(refusal("shell:share::mail"),
            SimError::make(ErrorCode::not_found, "no application to share with"));
}

TEST_F(ShellInteractions, FilesWindowsGoUpUnlessAtTheRoot) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"/home/alice", true}, {"/", false}, {"//", false}, {"", false}, {"/tmp/", true}};
  for (const auto& [path, up] : cases) {
    applications::Files files;
    files.tabs.push_back(applications::FileTab{});
    files.tabs[0].path = path;
    files.active = 5;  // past the end: the first tab counts
    EXPECT_EQ(files_window_can_go_up(files), up) << path;
  }
  EXPECT_FALSE(files_window_can_go_up(applications::Files{}));
  EXPECT_FALSE(files_window_can_go_up(Terminal{}));
}

TEST(ShellNumbers, DecimalsTakeAnOptionalPlusAndNoOverflow) {
  EXPECT_EQ(parse_decimal("+3", 10), 3u);
  EXPECT_EQ(parse_decimal("10", 10), 10u);
  for (std::string_view bad : {"", "+", "-1", "11", "1a", "++1", " 1"})
    EXPECT_EQ(parse_decimal(bad, 10), std::nullopt) << bad;
  EXPECT_EQ(parse_decimal("18446744073709551615", UINT64_MAX), UINT64_MAX);
  EXPECT_EQ(parse_decimal("18446744073709551616", UINT64_MAX), std::nullopt);
}

}  // namespace
}  // namespace zl::environment::shell
