#include "environment/actions/keyboard.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "applications/app_state.hpp"
#include "environment/shell/keys.hpp"
#include "tests/support/desktop_fixture.hpp"

namespace zl::environment::actions {
namespace {

class KeyboardTest : public environment::testing::DesktopTest {
 protected:
  Result<Json> key(std::string chord) {
    return keyboard_action({world, session, "pc", "agent"},
                           ActionEnvelope{"keyboard.v1", "key", "pc", Json{{"key", chord}}});
  }
  Result<Json> type(std::string text) {
    return keyboard_action({world, session, "pc", "agent"},
                           ActionEnvelope{"keyboard.v1", "type", "pc", Json{{"text", text}}});
  }
};

TEST_F(KeyboardTest, MissingArgumentsFailFirst) {
  start();
  for (const char* op : {"key", "type"}) {
    for (const Json& payload : {Json(), Json{{"key", 1}, {"text", 1}}}) {
      EXPECT_EQ(keyboard_action({world, session, "pc", "agent"},
                                ActionEnvelope{"keyboard.v1", op, "pc", payload}),
                fail(ErrorCode::invalid, "missing string argument"))
          << op << payload;
    }
  }
}

TEST_F(KeyboardTest, LauncherSearchTakesKeysAndText) {
  start();
  desktop().launcher_open = true;
  EXPECT_EQ(type("ab\tc"), Json());
  EXPECT_EQ(desktop().search, "abc");
  EXPECT_EQ(key("Backspace"), Json());
  EXPECT_EQ(key("x"), Json());  // swallowed while searching
  EXPECT_EQ(desktop().search, "ab");
  EXPECT_EQ(key("Escape"), Json());
  EXPECT_FALSE(desktop().launcher_open);
  EXPECT_EQ(desktop().search, "");

  // A query nothing matches consumes Enter and stays.
  desktop().panel = "search";
  desktop().search = "zzz-nothing";
  EXPECT_EQ(key("Enter"), Json());
  EXPECT_EQ(desktop().panel, "search");
  EXPECT_EQ(desktop().search, "zzz-nothing");
}

TEST_F(KeyboardTest, ShellChordsNeedADesktopFamily) {
  start({"application.v1", "keyboard.v1"}, "ubuntu");
  ASSERT_TRUE(key("Meta"));
  EXPECT_TRUE(desktop().launcher_open);

  // A theme that names no family: the chord is an ordinary key.
  world.kernel.definition.mut().metadata = Json{{"desktop_themes", Json{{"pc", "plain"}}}};
  desktop().launcher_open = false;
  (void)key("Meta");
  EXPECT_FALSE(desktop().launcher_open);
}

TEST_F(KeyboardTest, EnterInTheAddressFieldNeedsTheBrowserGrant) {
  start({"application.v1", "keyboard.v1"});
  ms().address_focused = true;
  EXPECT_EQ(key("Enter"), fail(ErrorCode::denied, "browser navigation is not permitted"));
  EXPECT_TRUE(ms().address_focused);
}

TEST_F(KeyboardTest, EnterRunsTheFocusedTerminalLineAndBreaksTheEditorLine) {
  start({"application.v1", "keyboard.v1"});
  add_window(2, applications::Terminal{});
  focus(2);
  ASSERT_EQ(type("echo hi"), Json());
  ASSERT_EQ(key("Enter"), Json());
  const auto& term = std::get<applications::Terminal>(desktop().windows.at(2).state);
  EXPECT_EQ(term.input, "");
  EXPECT_EQ(term.history, std::vector<std::string>{"echo hi"});
  ASSERT_EQ(term.transcript.size(), 1u);  // the line ran, not just left the prompt
  EXPECT_EQ(term.transcript[0].command, "echo hi");
  EXPECT_EQ(term.transcript[0].stdout_text, "hi\n");

  applications::Editor editor;
  editor.text = "ab";
  editor.cursor = 1;
  add_window(3, editor);
  focus(3);
  ASSERT_EQ(key("Enter"), Json());
  ASSERT_EQ(key("Backspace"), Json());
  ASSERT_EQ(key("Backspace"), Json());
  const auto& edited = std::get<applications::Editor>(desktop().windows.at(3).state);
  EXPECT_EQ(edited.text, "b");
  EXPECT_EQ(edited.cursor, 0u);
  EXPECT_TRUE(edited.dirty);
}

TEST_F(KeyboardTest, AnActiveApplicationTakesKeysAndTextBeforeTheAddressFieldAndZoom) {
  start();
  ms().active_app = "inst";
  ms().address_focused = true;
  // No instance is registered under that id: the refusal shows where the input went.
  EXPECT_EQ(type("hello"), fail(ErrorCode::not_found, "app instance"));
  ms().address_focused = false;
  ms().browser_visible = true;
  EXPECT_EQ(key("Ctrl+="), fail(ErrorCode::not_found, "app instance"));
}

TEST_F(KeyboardTest, TypingIntoTheFocusedBrowserPageNeedsAFocusedInput) {
  start();
  ms().browser_visible = true;
  EXPECT_EQ(type("x"), fail(ErrorCode::invalid, "no focused input"));
}

TEST_F(KeyboardTest, PhonesSwallowInputThatHasNowhereToGo) {
  using shell::shell_key_input;
  using shell::shell_text_input;
  start({"application.v1"}, "android");
  desktop().panel = "notifications";
  EXPECT_EQ(shell_key_input({world, session, "pc", "agent"}, "a"), true);
  EXPECT_EQ(shell_text_input({world, session, "pc", "agent"}, "a"), true);
  EXPECT_EQ(desktop().search, "");  // swallowed, not typed

  desktop().panel.reset();
  add_window(2, applications::Terminal{});
  focus(2);
  EXPECT_EQ(shell_key_input({world, session, "pc", "agent"}, "a"), false);
  EXPECT_EQ(shell_text_input({world, session, "pc", "agent"}, "a"), false);

  applications::NativeApp calendar;
  calendar.app = "calendar";
  add_window(3, calendar);
  focus(3);
  EXPECT_EQ(shell_text_input({world, session, "pc", "agent"}, "a"), true);
  EXPECT_EQ(shell_key_input({world, session, "pc", "agent"}, "a"), false);
}

TEST_F(KeyboardTest, DesktopsLeaveKeysToTheWindowsWhenNothingIsOpen) {
  start({"application.v1"}, "ubuntu");
  EXPECT_EQ(shell::shell_key_input({world, session, "pc", "agent"}, "Escape"), false);
  EXPECT_EQ(shell::shell_text_input({world, session, "pc", "agent"}, "a"), false);
  EXPECT_EQ(shell::shell_key_input({world, "nobody", "pc", "agent"}, "a"),
            fail(ErrorCode::denied, "machine unavailable"));
}

}  // namespace
}  // namespace zl::environment::actions
