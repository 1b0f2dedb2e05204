#include "environment/world/observation.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "environment/core/action_errors.hpp"
#include "environment/core/world.hpp"
#include "environment/world/sessions.hpp"
#include "kernel/world.hpp"
#include "tests/support/plain_world.hpp"

namespace zl::environment::inline world {
namespace {

struct Fixture {
  EnvironmentWorld world;
  std::string session;
};

Fixture open_on(std::vector<std::string> observations) {
  // Listed "b" first, with "a" at the lower address.
  Fixture f{environment::testing::plain_world({.machines = {"b", "a"},
                                               .family = "",
                                               .edit =
                                                   [](protocol::ComputerDefinition& c) {
                                                     c.address =
                                                         c.id == "a" ? "10.0.0.2" : "10.0.0.3";
                                                   }}),
            ""};
  EnvironmentConfig config;
  config.actor = "agent";
  config.machines = {"b", "a"};
  config.observations = std::move(observations);
  f.session = *open_session(f.world, config);
  return f;
}

MachineSession& machine(Fixture& f, const char* id) {
  return **environment::require_machine(f.world, f.session, id);
}

TEST(Observe, BuiltInChannelsPerMachineInByteOrder) {
  Fixture f = open_on({"terminal.v1", "pixels.v1", "browser.v1", "filesystem.v1", "terminal.v1"});
  machine(f, "a").terminal = Json{{"stdout", "x"}};
  const auto o = observe(f.world, f.session);
  ASSERT_TRUE(o) << o.error().display();
  EXPECT_EQ(o->tick, f.world.kernel.state->clock.tick);
  std::vector<std::string> names;
  for (const auto& [name, value] : o->channels) names.push_back(name);
  EXPECT_EQ(names,
            (std::vector<std::string>{"browser.v1", "filesystem.v1", "pixels.v1", "terminal.v1"}));
  EXPECT_EQ(o->channels.at("pixels.v1"), Json::object());
  EXPECT_EQ(o->channels.at("terminal.v1"), (Json{{"a", {{"stdout", "x"}}}, {"b", nullptr}}));
  const Json empty_tab = {{"fields", Json::object()}, {"page", nullptr}, {"url", nullptr}};
  EXPECT_EQ(o->channels.at("browser.v1"), (Json{{"a", empty_tab}, {"b", empty_tab}}));
  EXPECT_TRUE(o->channels.at("filesystem.v1").at("a").at("cwd").is_string());
  // Nothing in between: the same observation again.
  EXPECT_EQ(*observe(f.world, f.session), *o);
}

TEST(Observe, BrowserChannelShowsTheEntryAtThePosition) {
  Fixture f = open_on({"browser.v1"});
  browser::Tab& tab = machine(f, "a").browser.tabs[0];
  for (const char* url : {"http://one/", "http://two/"}) {
    browser::HistoryEntry entry;
    entry.url = url;
    entry.page = Json{{"version", 1}, {"title", url}, {"elements", Json::array()}};
    tab.history.push_back(entry);
  }
  tab.position = 0;
  tab.fields["q"] = "typed";
  const Json a = observe(f.world, f.session)->channels.at("browser.v1").at("a");
  EXPECT_EQ(a.at("url"), "http://one/");
  EXPECT_EQ(a.at("page").at("title"), "http://one/");
  EXPECT_EQ(a.at("fields"), (Json{{"q", "typed"}}));
}

TEST(Observe, SemanticPages) {
  Fixture f = open_on({"semantic.v1"});
  machine(f, "a").terminal = Json{{"stdout", "a"}, {"stderr", "b"}, {"exit_code", 0}};
  const Json pages = observe(f.world, f.session)->channels.at("semantic.v1");
  const Json terminal_page = {
      {"version", 1},
      {"title", "Terminal"},
      {"elements", Json::array({{{"kind", "text"}, {"id", "terminal-output"}, {"text", "ab"}}})}};
  EXPECT_EQ(pages.at("a"), terminal_page);
  EXPECT_EQ(pages.at("b"),
            (Json{{"version", 1}, {"title", "Terminal"}, {"elements", Json::array()}}));

  // A visible browser without a current entry shows the empty "Browser" page.
  machine(f, "b").browser_visible = true;
  EXPECT_EQ(observe(f.world, f.session)->channels.at("semantic.v1").at("b").at("title"), "Browser");

  // An active application missing from the registered instances fails the
  // whole observation with the agent-facing error.
  machine(f, "a").active_app = "gone";
  const auto failed = observe(f.world, f.session);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(),
            environment::action_error(SimError::make(ErrorCode::not_found, "app instance")));
}

TEST(Observe, UnknownSessionAndVanishedComputer) {
  Fixture f = open_on({"filesystem.v1"});
  EXPECT_EQ(observe(f.world, "nope").error(),
            SimError::with_reason(ErrorCode::denied, "unknown actor session", "unknown_session"));
  auto& machines = f.world.sessions.mut().at(f.session).machines;
  machines.emplace("ghost", MachineSession{});
  EXPECT_EQ(observe(f.world, f.session).error(),
            SimError::make(ErrorCode::not_found, "computer ghost"));
}

TEST(Observe, ModuleChannelsAnswerThemselves) {
  Fixture f = open_on({});
  InterfaceModule module;
  module.observe = [](const EnvironmentWorld&, const ActorSession& s) -> Result<Json> {
    return Json(s.config.actor);
  };
  f.world.observation_modules["extra.v1"] = module;
  f.world.sessions.mut().at(f.session).config.observations = {"extra.v1"};
  EXPECT_EQ(observe(f.world, f.session)->channels.at("extra.v1"), "agent");
}

}  // namespace
}  // namespace zl::environment::inline world
