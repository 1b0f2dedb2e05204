#include "environment/desktop/applications.hpp"

#include <gtest/gtest.h>

#include "tests/support/action_world.hpp"

namespace zl::environment::desktop {
namespace {

using environment::testing::action_world;
using environment::testing::machine;
using environment::testing::open;

class DesktopApplications : public ::testing::Test {
 protected:
  environment::EnvironmentWorld world = action_world();

  void set_metadata(Json metadata) { world.kernel.definition.mut().metadata = std::move(metadata); }
  void set_profile(std::string profile) {
    world.kernel.definition.mut().computers[0].profile = std::move(profile);
  }
  const DesktopAppEntry& entry(const std::vector<DesktopAppEntry>& list, std::string_view id) {
    for (const auto& e : list)
      if (e.id == id) return e;
    ADD_FAILURE() << "no entry " << id;
    static const DesktopAppEntry none;
    return none;
  }
};

TEST_F(DesktopApplications, ThemeTextsAndProfilesNameTheFamily) {
  const std::string session = open(world, {"application.v1"});
  const std::vector<std::pair<Json, std::optional<OsFamily>>> cases = {
      {"Windows 11", OsFamily::windows}, {"mac", OsFamily::macos},     {"Linux", OsFamily::ubuntu},
      {"TabletiOS", OsFamily::ios},      {"linux-mint", std::nullopt}, {"plain", std::nullopt},
  };
  set_profile("virtual-macos");
  for (const auto& [theme, family] : cases) {
    set_metadata(Json{{"desktop_themes", Json{{"pc", theme}}}});
    EXPECT_EQ(desktop_theme({world, session, "pc"}), family) << json::to_text(theme);
  }
  // A theme that is not a text leaves the profile to decide.
  set_metadata(Json{{"desktop_themes", Json{{"pc", 5}}}});
  EXPECT_EQ(desktop_theme({world, session, "pc"}), OsFamily::macos);
  set_profile("virtual");
  EXPECT_EQ(desktop_theme({world, session, "pc"}), std::nullopt);
}

TEST_F(DesktopApplications, NoFamilyWithoutTheApplicationGrantOrMachine) {
  set_metadata(Json{{"desktop_themes", Json{{"pc", "android"}, {"box", "android"}}}});
  const std::string plain = open(world, {"browser.v1"});
  const std::string granted = open(world, {"application.v1"});
  EXPECT_EQ(desktop_theme({world, plain, "pc"}), std::nullopt);
  EXPECT_EQ(desktop_theme({world, granted, "nowhere"}), std::nullopt);
  EXPECT_EQ(desktop_theme({world, "session-unknown", "pc"}), std::nullopt);
  EXPECT_EQ(desktop_theme({world, granted, "pc"}), OsFamily::android);
  // Without a family the phone's default size is not used either.
  EXPECT_EQ(machine_viewport({world, plain, "pc"}), (Viewport{1280, 800}));
  EXPECT_EQ(machine_viewport({world, granted, "pc"}), (Viewport{412, 915}));
}

TEST_F(DesktopApplications, DisplayNamesPerFamily) {
  const std::vector<std::tuple<std::optional<OsFamily>, std::string_view, std::string_view>> cases =
      {
          {OsFamily::ubuntu, "mail", "Mailroom"},
          {std::nullopt, "mail", "Mail"},
          {OsFamily::macos, "settings", "System Settings"},
          {OsFamily::android, "settings", "Settings"},
          {OsFamily::macos, "database", "TableDesk"},
          {std::nullopt, "spreadsheet", "Numbers"},
          {OsFamily::windows, "edakit", "EdaKit 8.0"},
          {OsFamily::ubuntu, "Mail", "Application"},
          {std::nullopt, "files", "Application"},
      };
  for (const auto& [family, id, name] : cases) EXPECT_EQ(app_display_name(family, id), name) << id;
  EXPECT_EQ(app_label(std::nullopt, "files", "Files"), "Files");
  EXPECT_EQ(app_label(OsFamily::macos, "files", "Files"), "Filer");
  EXPECT_EQ(app_label(OsFamily::ubuntu, "mail", "x"), "Mailroom Mail");
  EXPECT_EQ(app_label(OsFamily::android, "settings", "x"), "Settings");
  EXPECT_EQ(app_label(std::nullopt, "spreadsheet", "x"), "Numbers");
  EXPECT_EQ(app_label(std::nullopt, "web-only", ""), "");
}

TEST_F(DesktopApplications, CatalogueBlocksByInstallationThenGrants) {
  machine(world, "pc").installed_apps = {"browser", "terminal", "mail", "portal"};
  set_metadata(Json{{"desktop_apps",
                     Json::array({Json{{"id", "files"}, {"kind", "browser"}, {"url", "http://f"}},
                                  Json{{"id", "portal"},
                                       {"kind", "browser"},
                                       {"label", "Portal"},
                                       {"url", "http://portal.test/"}},
                                  Json{{"id", "portal"}, {"kind", "browser"}, {"url", "http://x"}},
                                  Json{{"id", "mail"}, {"kind", "browser"}, {"url", "http://m"}},
                                  Json{{"id", "native-only"}, {"kind", "native"}}, 7})}});
  const std::string no_browser = open(world, {"application.v1"});
  const auto list = builtin_apps({world, no_browser, "pc"});
  ASSERT_EQ(list.size(), 4u + k_native_app_ids.size() + 1u);
  EXPECT_EQ(entry(list, "files").blocked_by, "application_not_installed");
  EXPECT_EQ(entry(list, "browser").blocked_by, "browser_family_required");
  EXPECT_FALSE(entry(list, "browser").launchable);
  EXPECT_TRUE(entry(list, "terminal").launchable);
  EXPECT_EQ(entry(list, "mail").kind, "native");
  EXPECT_TRUE(entry(list, "mail").launchable);
  const DesktopAppEntry& portal = list.back();
  EXPECT_EQ(portal,
            (DesktopAppEntry{"portal", "Portal", "web", "browser_family_required", true, false}));

  const std::string none = open(world, {"browser.v1"});
  EXPECT_EQ(entry(builtin_apps({world, none, "pc"}), "terminal").blocked_by,
            "application_family_required");
  EXPECT_TRUE(builtin_apps({world, none, "nowhere"}).empty());
}

TEST_F(DesktopApplications, AliasResolutionChecksInOrder) {
  machine(world, "pc").installed_apps = {"browser", "mail", "portal", "blank"};
  set_metadata(
      Json{{"desktop_apps",
            Json::array({Json{{"id", "mail"}, {"kind", "browser"}, {"url", "http://m/"}},
                         Json{{"id", "blank"}, {"kind", "browser"}, {"url", ""}},
                         Json{{"id", "odd"}, {"kind", "widget"}},
                         Json{{"id", "calc"}, {"kind", "native"}},
                         Json{{"id", "absent"}, {"kind", "browser"}, {"url", "http://a"}}})}});
  const std::string both = open(world, {"application.v1", "browser.v1"});
  const std::string apps_only = open(world, {"application.v1"});

  const auto mail = resolve_app_alias({world, both, "pc"}, "mail");
  ASSERT_TRUE(mail && *mail);
  EXPECT_EQ(**mail, (WebApp{"mail", "mail", "http://m/"}));
  for (std::string_view alias : {"calc", "unknown"}) {
    const auto none = resolve_app_alias({world, both, "pc"}, alias);
    ASSERT_TRUE(none) << alias;
    EXPECT_FALSE(none->has_value()) << alias;
  }

  const std::vector<std::tuple<std::string, std::string, SimError>> refusals = {
      {both, "odd", SimError::make(ErrorCode::invalid, "unsupported desktop application alias")},
      {both, "absent",
       SimError::with_reason(ErrorCode::not_found, "application is not installed",
                             "application_not_installed")},
      {apps_only, "blank",
       SimError::with_reason(ErrorCode::denied, "browser application interaction is not permitted",
                             "browser_family_required")},
      {both, "blank", SimError::make(ErrorCode::invalid, "desktop application URL required")},
  };
  for (const auto& [session, alias, error] : refusals) {
    const auto resolved = resolve_app_alias({world, session, "pc"}, alias);
    ASSERT_FALSE(resolved) << alias;
    EXPECT_EQ(resolved.error(), error) << alias;
  }
}

TEST_F(DesktopApplications, RegistryUrlPerFamily) {
  set_metadata(
      Json{{"desktop_themes", Json{{"pc", "ubuntu"}}},
           {"desktop_apps",
            Json::array({Json{{"id", "mail"},
                              {"url", "http://m/"},
                              {"urls", Json{{"ubuntu", ""}, {"macos", "http://mac/"}}}}})}});
  const std::string granted = open(world, {"application.v1"});
  const std::string plain = open(world, {"terminal.v1"});
  EXPECT_EQ(os_app_aliases({world, granted, "pc"}, "mail"), "");
  EXPECT_EQ(os_app_aliases({world, plain, "pc"}, "mail"), "http://m/");
  EXPECT_EQ(os_app_aliases({world, granted, "pc"}, "notes"), "");
}

TEST_F(DesktopApplications, ViewportArgumentReplacesAndCaps) {
  const std::string session = open(world, {"application.v1"});
  const std::vector<std::pair<Json, Viewport>> cases = {
      {Json{{"width", 9000}}, {8192, 800}},          {Json{{"width", -1}}, {1280, 800}},
      {Json{{"width", 100.5}}, {1280, 800}},         {Json{{"width", "640"}}, {1280, 800}},
      {Json{{"width", 0}, {"height", 2.0}}, {0, 2}}, {Json(nullptr), {1280, 800}},
  };
  for (const auto& [payload, viewport] : cases)
    EXPECT_EQ(viewport_argument({world, session, "pc"}, payload), viewport)
        << json::to_text(payload);
  const auto unknown = viewport_argument({world, "session-unknown", "pc"}, Json(nullptr));
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().message, "unknown actor session");
}

}  // namespace
}  // namespace zl::environment::desktop
