#include "environment/desktop/app_instances.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "environment/actions/app_events.hpp"
#include "environment/core/action_errors.hpp"
#include "kernel/files.hpp"
#include "tests/support/action_world.hpp"

namespace zl::environment::actions {
namespace {

using namespace testing;
using applications::AppContext;
using applications::AppEvent;
using applications::ModuleEffect;
namespace me = applications::module_effect;

// A module scripted by its state: it remembers every event it saw under
// "seen", refuses to render while "broken" is set, and answers an event
// with the effects listed under the event's data "effects" (or, for result
// events, under the state's "answer").
class ScriptedModule : public applications::AppModule {
 public:
  std::string_view kind() const override { return "counter"; }
  uint32_t version() const override { return version_; }
  Result<Json> init(const Json& initial, const AppContext&) const override {
    return Json{{"initial", initial}, {"seen", Json::array()}};
  }
  Result<std::vector<ModuleEffect>> handle_event(Json& state, const AppContext& context,
                                                 const AppEvent& event) const override {
    state["seen"].push_back(Json{{"kind", event.kind},
                                 {"target", event.target ? Json(*event.target) : Json()},
                                 {"data", event.data},
                                 {"instance", context.instance}});
    const bool asked = event.kind != "effect_result" && event.data.is_object();
    const Json plan = asked ? event.data.value("effects", Json()) : state.value("answer", Json());
    if (asked && event.data.contains("answer")) state["answer"] = event.data["answer"];
    std::vector<ModuleEffect> effects;
    if (!plan.is_array()) return effects;
    for (const Json& e : plan) {
      const std::string op = e[0];
      if (op == "read") effects.push_back(me::ReadFile{e[1]});
      if (op == "write") effects.push_back(me::WriteFile{e[1], {'w'}});
      if (op == "launch") effects.push_back(me::Launch{e[1]});
      if (op == "journal")
        for (int i = 0; i < e[2].get<int>(); ++i)
          effects.push_back(me::JournalAppend{e[1], Json{{"i", i}}});
    }
    return effects;
  }
  Result<Json> render(const Json& state, const AppContext& context) const override {
    if (state.value("initial", Json()) == "broken") return fail(ErrorCode::invalid, "page refused");
    return Json{{"version", 1},
                {"title", context.instance},
                {"elements", Json::array()},
                {"seen", state["seen"].size()}};
  }
  uint32_t version_ = 1;
};

// An event whose module answers with the listed effects, each an array
// such as ["read", path].
Json go(const std::vector<Json>& effects) {
  Json data = Json::object();
  data["effects"] = effects;
  return Json{{"kind", "go"}, {"data", std::move(data)}};
}

class AppInstances : public ::testing::Test {
 protected:
  EnvironmentWorld world = [] {
    EnvironmentWorld w = action_world();
    w.registry.applications["counter"] = std::make_shared<ScriptedModule>();
    return w;
  }();
  std::string session = open(world, {"application.v1"}, {"pc", "box"});

  Result<Json> launch(Json payload, std::string on = "pc") {
    return desktop::launch_application_instance({world, session, on, "agent"}, payload);
  }
  Result<Json> event(Json payload) {
    return apply_application_effects({world, session, "pc", "agent"}, payload);
  }
  MachineSession& ms(std::string on = "pc") {
    return *environment::require_machine(world, session, on).value();
  }
  const Json& state(const std::string& id) { return ms().registered.instances.at(id).state; }
};

TEST_F(AppInstances, LaunchRegistersUnderTheKindOrTheGivenId) {
  ms().browser_visible = true;
  ms().focused_input = "q";
  EXPECT_EQ(launch(Json{{"kind", "counter"}}), (Json{{"instance", "counter"}}));
  EXPECT_EQ(ms().active_app, "counter");
  EXPECT_FALSE(ms().browser_visible);
  EXPECT_FALSE(ms().focused_input);
  EXPECT_EQ(state("counter")["initial"], Json());
  const Json page = *ms().custom_page;

  const struct {
    Json payload;
    Result<Json> expected;
  } cases[] = {
      {Json{{"kind", "counter"}}, fail(ErrorCode::invalid, "empty or duplicate app instance")},
      {Json{{"kind", "counter"}, {"instance", 5}},
       fail(ErrorCode::invalid, "empty or duplicate app instance")},
      {Json{{"kind", "counter"}, {"instance", nullptr}},
       fail(ErrorCode::invalid, "empty or duplicate app instance")},
      {Json{{"kind", "counter"}, {"instance", ""}},
       fail(ErrorCode::invalid, "empty or duplicate app instance")},
      {Json{{"kind", 3}}, fail(ErrorCode::invalid, "missing string argument")},
      {Json::array(), fail(ErrorCode::invalid, "missing string argument")},
      {Json{{"kind", "clock"}, {"instance", "c2"}},
       fail(ErrorCode::unknown_application, "unregistered application clock")},
  };
  for (const auto& c : cases) EXPECT_EQ(launch(c.payload), c.expected) << json::to_text(c.payload);
  EXPECT_EQ(ms().active_app, "counter");
  EXPECT_EQ(ms().custom_page, page);

  ASSERT_TRUE(launch(Json{{"kind", "counter"}, {"instance", "two"}, {"initial", {1, 2}}}));
  EXPECT_EQ(state("two")["initial"], (Json{1, 2}));
  EXPECT_EQ(ms().active_app, "two");
  // Ids are unique per machine only.
  EXPECT_TRUE(launch(Json{{"kind", "counter"}}, "box"));
}

TEST_F(AppInstances, AFailedFirstPageLeavesNoInstance) {
  EXPECT_EQ(launch(Json{{"kind", "counter"}, {"initial", "broken"}}),
            fail(ErrorCode::invalid, "page refused"));
  EXPECT_TRUE(ms().registered.instances.empty());
  EXPECT_TRUE(launch(Json{{"kind", "counter"}}));
}

TEST_F(AppInstances, EventsReachTheNamedOrTheActiveInstance) {
  EXPECT_EQ(event(Json{{"kind", "key"}}),
            fail(ErrorCode::invalid, "application instance required"));
  EXPECT_EQ(event(Json::array()), fail(ErrorCode::invalid, "application instance required"));
  ASSERT_TRUE(launch(Json{{"kind", "counter"}, {"instance", "a"}}));
  ASSERT_TRUE(launch(Json{{"kind", "counter"}, {"instance", "b"}}));

  const auto page =
      event(Json{{"instance", "a"}, {"event", {{"kind", "click"}, {"target", "ok"}}}});
  ASSERT_TRUE(page) << page.error().display();
  EXPECT_EQ((*page)["title"], "a");
  EXPECT_EQ(ms().custom_page, *page);
  EXPECT_EQ(ms().active_app, "b");
  EXPECT_EQ(state("a")["seen"][0]["target"], "ok");

  ASSERT_TRUE(event(Json{{"kind", "key"}, {"instance", 7}}));
  EXPECT_EQ(state("b")["seen"][0],
            (Json{{"kind", "key"}, {"target", nullptr}, {"data", nullptr}, {"instance", "b"}}));
  EXPECT_EQ(event(Json{{"instance", "zzz"}, {"event", {"key"}}}),
            fail(ErrorCode::not_found, "app instance"));
}

TEST_F(AppInstances, EventsAreReadFromObjectsAndShortArrays) {
  ASSERT_TRUE(launch(Json{{"kind", "counter"}}));
  EXPECT_TRUE(event(Json{{"event", {"key"}}}));
  EXPECT_TRUE(event(Json{{"event", {"key", nullptr, 5}}}));
  EXPECT_EQ(state("counter")["seen"][1]["data"], 5);

  const Json bad[] = {
      Json::array(),         Json{"a", "b", "c", "d"}, Json{{"kind", "key"}, {"target", 4}},
      Json{{"target", "x"}}, Json{{"kind", 1}},        Json("key"),
  };
  for (const Json& b : bad) {
    const auto result = event(Json{{"event", b}});
    ASSERT_FALSE(result) << json::to_text(b);
    EXPECT_EQ(result.error().code, ErrorCode::serialization) << json::to_text(b);
  }
  EXPECT_TRUE(
      read_app_event(Json::array())
          .error()
          .message.starts_with("invalid length 0, expected struct AppEvent with 3 elements"));
  EXPECT_TRUE(read_app_event(Json{"a", "b", "c", "d"})
                  .error()
                  .message.starts_with("invalid length 4, expected fewer elements in array"));
  EXPECT_EQ(state("counter")["seen"].size(), 2u);
}

TEST_F(AppInstances, EffectsAreCarriedOutAndAnsweredInOrder) {
  ASSERT_TRUE(launch(Json{{"kind", "counter"}}));
  ASSERT_TRUE(kernel::write_file(world.kernel, "pc", "t", "/tmp/in", {'h', 'i'}));
  const size_t before = world.kernel.state->events->size();
  ASSERT_TRUE(event(go({Json::array({"read", "/tmp/in"}), Json::array({"journal", "app.note", 1}),
                        Json::array({"write", "/tmp/out"})})));
  const Json& seen = state("counter")["seen"];
  ASSERT_EQ(seen.size(), 3u);  // the event and two results; journal records answer nothing
  EXPECT_EQ(seen[1]["data"],
            (Json{{"operation", "read_file"}, {"path", "/tmp/in"}, {"bytes", {104, 105}}}));
  EXPECT_EQ(seen[2]["data"], (Json{{"operation", "write_file"}, {"path", "/tmp/out"}}));
  const auto& events = *world.kernel.state->events;
  ASSERT_GT(events.size(), before);
  const kernel::EventRecord& note = events[before];
  EXPECT_EQ(note.kind, "app.note");
  EXPECT_EQ(note.machine, "pc");
  EXPECT_EQ(note.actor, "agent");
  EXPECT_EQ(note.data, (Json{{"i", 0}}));

  const auto missing = event(go({Json::array({"read", "/tmp/none"})}));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().code, ErrorCode::computer);
  EXPECT_EQ(state("counter")["seen"].size(), 4u);  // no result event for the failed read
}

TEST_F(AppInstances, ModuleEffectsStopAfter1024) {
  ASSERT_TRUE(launch(Json{{"kind", "counter"}}));
  const size_t before = world.kernel.state->events->size();
  EXPECT_EQ(event(go({Json::array({"journal", "app.n", 1025})})),
            fail(ErrorCode::invalid, "application effect budget exceeded"));
  EXPECT_EQ(world.kernel.state->events->size() - before, 1024u);

  // Result events count too: every write is answered with one more write.
  const Json write = Json::array({Json{"write", "/tmp/loop"}});
  EXPECT_EQ(event(Json{{"kind", "go"}, {"data", {{"effects", write}, {"answer", write}}}}),
            fail(ErrorCode::invalid, "application effect budget exceeded"));
  EXPECT_EQ(state("counter")["seen"].size(), 1u + 1u + 1024u);
}

TEST_F(AppInstances, NestedLaunchFailuresEndTheCall) {
  machine(world, "pc").installed_apps.insert("counter");
  ASSERT_TRUE(launch(Json{{"kind", "counter"}}));
  const Json page = *ms().custom_page;
  const auto nested = event(go({Json::array({"launch", "counter"})}));
  EXPECT_EQ(nested, fail(ErrorCode::invalid, "empty or duplicate app instance"))
      << (nested ? "" : nested.error().display());
  EXPECT_EQ(ms().custom_page, page);
}

TEST_F(AppInstances, VersionMismatchRefusesEveryEvent) {
  ASSERT_TRUE(launch(Json{{"kind", "counter"}}));
  ms().registered.instances.at("counter").version = 9;
  EXPECT_EQ(event(Json{{"kind", "key"}}), fail(ErrorCode::invalid, "app module version mismatch"));
}

}  // namespace
}  // namespace zl::environment::actions
