#include "environment/actions/application_actions.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "applications/app_state.hpp"
#include "tests/support/desktop_fixture.hpp"

namespace zl::environment::actions {
namespace {

TEST(LaunchArgument, RegistryUrlJoinsOrReplacesTheGivenArgument) {
  EXPECT_EQ(launch_argument("", "inbox"), "inbox");
  EXPECT_EQ(launch_argument("https://mail.test/", ""), "https://mail.test/");
  EXPECT_EQ(launch_argument("https://mail.test/", "inbox"), "https://mail.test/#inbox");
  EXPECT_EQ(launch_argument("mail://local", ""), "mail://local");
  EXPECT_EQ(launch_argument("mail://local", "inbox"), "inbox");
}

class ApplicationTest : public environment::testing::DesktopTest {
 protected:
  Result<Json> app(std::string op, Json payload = Json::object()) {
    return application_action(
        {world, session, "pc", "agent"},
        ActionEnvelope{"application.v1", std::move(op), "pc", std::move(payload)});
  }
  void install(std::vector<std::string> apps) {
    for (auto& id : apps) testing::machine(world, "pc").installed_apps.insert(id);
  }
};

TEST_F(ApplicationTest, ShellTargetsByForm) {
  start();
  add_window(5, applications::Terminal{});
  struct Case {
    const char* target;
    SimError expected;
  };
  const std::vector<Case> cases = {
      {"window:", SimError::make(ErrorCode::invalid, "invalid window interaction")},
      {"window:5", SimError::make(ErrorCode::invalid, "invalid window interaction")},
      {"window:x5:close", SimError::make(ErrorCode::invalid, "invalid window id")},
      {"window:-5:close", SimError::make(ErrorCode::invalid, "invalid window id")},
      {"window:9:close", SimError::make(ErrorCode::invalid, "window not found")},
      {"launcher", SimError::with_reason(ErrorCode::invalid, "not a shell interaction target",
                                         "unknown_shell_target")},
  };
  for (const Case& c : cases)
    EXPECT_EQ(app("shell", Json{{"target", c.target}}), std::unexpected(c.expected)) << c.target;
  EXPECT_EQ(app("shell", Json::object()), fail(ErrorCode::invalid, "missing string argument"));
}

TEST_F(ApplicationTest, ShellTargetInsideAWindowFocusesItFirst) {
  start();
  add_window(5, applications::Terminal{});
  add_window(6, applications::Terminal{});
  focus(6);
  (void)app("shell", Json{{"target", "window:5:content:shell:search"}});
  EXPECT_EQ(desktop().focused, 5u);
}

TEST_F(ApplicationTest, FocusAndCloseClearKeyboardRoutingBeforeReadingTheWindow) {
  start();
  add_window(5, applications::Terminal{});
  ms().browser_visible = true;
  ms().active_app = "inst";
  ms().focused_input = "q";
  EXPECT_EQ(app("focus", Json{{"window", "3"}}), fail(ErrorCode::invalid, "window required"));
  EXPECT_FALSE(ms().browser_visible);
  EXPECT_EQ(ms().active_app, std::nullopt);
  EXPECT_EQ(ms().focused_input, std::nullopt);
  EXPECT_EQ(app("focus", Json{{"window", 5.0}}), Json());
  EXPECT_EQ(desktop().focused, 5u);
  EXPECT_EQ(app("close", Json{{"window", 6}}), fail(ErrorCode::invalid, "window not found"));
  EXPECT_EQ(app("close", Json{{"window", 5}}), Json());
  EXPECT_TRUE(desktop().windows.empty());
}

TEST_F(ApplicationTest, ListKeepsInstalledUnlessAskedForAll) {
  start();
  install({"terminal", "calendar"});
  const auto ids = [](const Json& apps) {
    std::vector<std::string> out;
    for (const Json& a : apps) out.push_back(a["id"].get<std::string>());
    return out;
  };
  const std::vector<std::string> installed = {"terminal", "calendar"};
  for (const Json& payload :
       {Json::object(), Json{{"installed", true}}, Json{{"installed", "no"}}}) {
    const Result<Json> listed = app("list", payload);
    ASSERT_TRUE(listed) << payload;
    EXPECT_EQ(ids(*listed), installed) << payload;
  }
  const Result<Json> all = app("list", Json{{"installed", false}});
  ASSERT_TRUE(all);
  EXPECT_GT(all->size(), installed.size());
}

TEST_F(ApplicationTest, LaunchChecksGrantAndInstallationBeforeChangingAnything) {
  start({"application.v1"});
  install({"browser"});
  ms().address_focused = true;
  const Result<Json> browser = app("launch", Json{{"kind", "browser"}});
  ASSERT_FALSE(browser);
  EXPECT_EQ(browser.error().reason, "browser_family_required");
  EXPECT_TRUE(ms().address_focused);

  const Result<Json> calendar = app("launch", Json{{"kind", "calendar"}});
  ASSERT_FALSE(calendar);
  EXPECT_EQ(calendar.error(),
            SimError::with_reason(ErrorCode::not_found, "application is not installed",
                                  "application_not_installed"));
  EXPECT_TRUE(desktop().windows.empty());
  EXPECT_EQ(app("launch", Json::object()), fail(ErrorCode::invalid, "missing string argument"));
}

TEST_F(ApplicationTest, LaunchOpensAWindowWithTheFamilysDefaults) {
  start({"application.v1"}, "ubuntu");
  install({"file_manager"});
  ms().address_focused = true;
  const Result<Json> opened = app("launch", Json{{"kind", "files"}});
  ASSERT_TRUE(opened) << opened.error().display();
  const uint64_t id = (*opened)["window"].get<uint64_t>();
  ASSERT_TRUE(desktop().windows.contains(id));
  EXPECT_FALSE(ms().address_focused);
  EXPECT_EQ(desktop().file_view, applications::FileView::grid);
}

TEST_F(ApplicationTest, ABrowserWithoutAnAddressFocusesItsAddressField) {
  start();
  install({"browser"});
  const Result<Json> blank = app("launch", Json{{"kind", "browser"}});
  ASSERT_TRUE(blank) << blank.error().display();
  EXPECT_TRUE(ms().browser_visible);
  EXPECT_TRUE(ms().address_focused);
}

}  // namespace
}  // namespace zl::environment::actions
