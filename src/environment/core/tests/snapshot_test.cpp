#include "environment/core/snapshot.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "environment/core/state_hash.hpp"
#include "environment/core/world.hpp"
#include "environment/world/sessions.hpp"
#include "kernel/world.hpp"
#include "tests/support/plain_world.hpp"

namespace zl::environment::inline core {
namespace {

class FakeApp : public protocol::ApplicationModule {
 public:
  std::string_view kind() const override { return "notes"; }
  uint32_t version() const override { return 2; }
};

class FakeService : public protocol::Service {
 public:
  std::string_view kind() const override { return "echo"; }
  uint32_t version() const override { return 4; }
  Result<Json> init(Json state, const protocol::ServiceContext&) const override { return state; }
  Result<protocol::HttpResponse> handle(Json&, const protocol::ServiceContext&,
                                        const protocol::HttpRequest&) const override {
    return protocol::HttpResponse{};
  }
};

// Two machines, a registered application and service, and one session on m1.
EnvironmentWorld make_world(std::string id = "w") {
  EnvironmentWorld world =
      environment::testing::plain_world({.id = std::move(id), .machines = {"m1", "m2"}});
  world.registry.applications["notes"] = std::make_shared<FakeApp>();
  world.registry.services["echo"] = std::make_shared<FakeService>();
  auto opened = open_session(world, EnvironmentConfig{"agent", {"m1"}, {}, {}, 8});
  if (!opened) ADD_FAILURE() << opened.error().display();
  return world;
}

std::string hash_of(const EnvironmentWorld& world) { return state_hash(world).value(); }

using applications::AppInstance;
using applications::Rect;
using browser::BrowserState;

applications::Window window(uint64_t id, applications::AppState state) {
  applications::Window w;
  w.id = id;
  w.frame = Rect{0, 0, 100, 100};
  w.state = std::move(state);
  return w;
}
const applications::AppState k_terminal = applications::Terminal{};
const applications::AppState k_editor = applications::Editor{};
const applications::AppState k_browser = applications::Browser{};

TEST(Snapshot, RecordsTheWorldAndItsModuleVersions) {
  EnvironmentWorld world = make_world();
  world.verify_steps = true;
  world.observation_modules["extra.v1"].version = 3;
  const std::string before = hash_of(world);
  const Snapshot s = snapshot(world);
  EXPECT_EQ(s.version, 1u);
  EXPECT_TRUE(s.sessions.shares_with(world.sessions));
  EXPECT_TRUE(s.journal.shares_with(world.journal));
  EXPECT_TRUE(s.kernel.state.shares_with(world.kernel.state));
  EXPECT_EQ(s.next_session, 1u);
  EXPECT_TRUE(s.verify_steps);
  EXPECT_FALSE(s.kernel.external_pending);
  const std::map<std::string, uint32_t> apps{{"app:notes", 2}, {"service:echo", 4}};
  EXPECT_EQ(s.app_modules, apps);
  EXPECT_EQ(s.interface_modules, (std::map<std::string, uint32_t>{{"observation:extra.v1", 3}}));
  EXPECT_EQ(hash_of(world), before);
}

TEST(Snapshot, LaterChangesLeaveItAsItWas) {
  EnvironmentWorld world = make_world();
  const std::string before = hash_of(world);
  const Snapshot s = snapshot(world);
  ASSERT_TRUE(open_session(world, EnvironmentConfig{"other", {"m2"}, {}, {}, 8}));
  world.sessions.mut().at("session-0").machines.at("m1").desktop.windows[7] = window(7, k_terminal);
  record_step(world.journal.mut(), RecordedStep{"session-0", {}, ""});
  EXPECT_EQ(s.sessions->size(), 1u);
  EXPECT_TRUE(s.journal->entries.empty());

  ASSERT_TRUE(restore(world, s));
  EXPECT_EQ(hash_of(world), before);
  EXPECT_EQ(world.next_session, 1u);
  EXPECT_TRUE(world.journal->entries.empty());
  EXPECT_TRUE(world.sessions.shares_with(s.sessions));
  EXPECT_EQ(find_session(world, "session-1").error().message, "unknown actor session");
}

using Sessions = std::map<std::string, ActorSession>;
MachineSession& m1(Sessions& t) { return t.at("session-0").machines.at("m1"); }

// Window 1 exists; the capture names `target`.
void capture(MachineSession& state, uint64_t target, std::string operation) {
  state.desktop.windows[1] = window(1, k_terminal);
  auto& captured = state.desktop.pointer_capture.emplace();
  captured.window = target;
  captured.operation = std::move(operation);
}

struct RestoreCase {
  const char* name;
  std::function<void(Snapshot&, Sessions&)> edit;
  std::optional<SimError> expected;  // none: the snapshot is accepted
};

SimError invalid(const char* message) { return SimError::make(ErrorCode::invalid, message); }

const std::vector<RestoreCase>& restore_cases() {
  static const std::vector<RestoreCase> cases = {
      {"version first, whatever else is wrong",
       [](Snapshot& s, Sessions& t) {
         s.version = 2;
         t.at("session-0").machines.clear();
         s.app_modules.clear();
       },
       invalid("unsupported environment snapshot")},
      {"interface modules", [](Snapshot& s, Sessions&) { s.interface_modules["action:x.v1"] = 1; },
       invalid("interface module versions differ")},
      {"application module version", [](Snapshot& s, Sessions&) { s.app_modules["app:notes"] = 1; },
       invalid("application module versions differ")},
      {"no machine sessions", [](Snapshot&, Sessions& t) { t.at("session-0").machines.clear(); },
       invalid("invalid actor snapshot")},
      {"focus without state",
       [](Snapshot&, Sessions& t) { t.at("session-0").focused_machine = "m2"; },
       invalid("invalid actor snapshot")},
      // Opening a session accepts a repeated grant, so restoring must too.
      {"machine listed twice passes",
       [](Snapshot&, Sessions& t) {
         t.at("session-0").config.machines = {"m1", "m1"};
       },
       {}},
      {"state for an ungranted machine",
       [](Snapshot&, Sessions& t) {
         auto& s = t.at("session-0");
         s.config.machines = {"m1", "m3"};
         s.machines["m2"] = s.machines.at("m1");
       },
       invalid("invalid machine grant")},
      {"granted machine the checkpoint lacks",
       [](Snapshot&, Sessions& t) {
         auto& s = t.at("session-0");
         s.config.machines = {"m1", "m9"};
         s.machines["m9"] = s.machines.at("m1");
       },
       invalid("invalid machine grant")},
      {"browser without tabs", [](Snapshot&, Sessions& t) { m1(t).browser.tabs.clear(); },
       invalid("invalid browser checkpoint")},
      {"active tab past the end", [](Snapshot&, Sessions& t) { m1(t).browser.active = 1; },
       invalid("invalid browser checkpoint")},
      {"position past the history",
       [](Snapshot&, Sessions& t) {
         browser::Tab& tab = m1(t).browser.tabs[0];
         tab.history.resize(3);
         tab.position = 3;
       },
       invalid("invalid browser checkpoint")},
      {"empty history with any position passes",
       [](Snapshot&, Sessions& t) { m1(t).browser.tabs[0].position = 7; },
       {}},
      {"parked browser of a missing window",
       [](Snapshot&, Sessions& t) { m1(t).browser_windows[5] = BrowserState::make(); },
       invalid("invalid background browser checkpoint")},
      {"parked browser of a terminal window",
       [](Snapshot&, Sessions& t) {
         m1(t).desktop.windows[5] = window(5, k_terminal);
         m1(t).browser_windows[5] = BrowserState::make();
       },
       invalid("invalid background browser checkpoint")},
      {"parked browser without tabs",
       [](Snapshot&, Sessions& t) {
         m1(t).desktop.windows[5] = window(5, k_browser);
         m1(t).browser_windows[5] = BrowserState{};
       },
       invalid("invalid background browser checkpoint")},
      {"parked browser of a browser window passes",
       [](Snapshot&, Sessions& t) {
         m1(t).desktop.windows[5] = window(5, k_browser);
         m1(t).browser_windows[5] = BrowserState::make();
       },
       {}},
      {"window stacked twice",
       [](Snapshot&, Sessions& t) {
         m1(t).desktop.windows[4] = window(4, k_terminal);
         m1(t).desktop.stacking = {4, 4};
       },
       invalid("invalid window stacking")},
      {"unknown window stacked", [](Snapshot&, Sessions& t) { m1(t).desktop.stacking = {9}; },
       invalid("invalid window stacking")},
      {"empty stacking with windows passes",
       [](Snapshot&, Sessions& t) {
         m1(t).desktop.windows[1] = window(1, k_terminal);
         m1(t).desktop.windows[2] = window(2, k_editor);
         m1(t).desktop.stacking.clear();
       },
       {}},
      {"focused window minimized",
       [](Snapshot&, Sessions& t) {
         m1(t).desktop.windows[1] = window(1, k_terminal);
         m1(t).desktop.windows[1].minimized = true;
         m1(t).desktop.focused = 1;
       },
       invalid("invalid window focus")},
      {"focused window missing", [](Snapshot&, Sessions& t) { m1(t).desktop.focused = 3; },
       invalid("invalid window focus")},
      {"frame of width 0",
       [](Snapshot&, Sessions& t) {
         m1(t).desktop.windows[1] = window(1, k_terminal);
         m1(t).desktop.windows[1].frame->width = 0;
       },
       invalid("invalid window geometry")},
      {"frame of width 32769",
       [](Snapshot&, Sessions& t) {
         m1(t).desktop.windows[1] = window(1, k_terminal);
         m1(t).desktop.windows[1].frame->width = 32769;
       },
       invalid("invalid window geometry")},
      {"frame at x -32769",
       [](Snapshot&, Sessions& t) {
         m1(t).desktop.windows[1] = window(1, k_terminal);
         m1(t).desktop.windows[1].frame->x = -32769;
       },
       invalid("invalid window geometry")},
      {"frame at the most negative y",
       [](Snapshot&, Sessions& t) {
         m1(t).desktop.windows[1] = window(1, k_terminal);
         m1(t).desktop.windows[1].frame->y = std::numeric_limits<int32_t>::min();
       },
       invalid("invalid window geometry")},
      {"frame at the bounds passes",
       [](Snapshot&, Sessions& t) {
         m1(t).desktop.windows[1] = window(1, k_terminal);
         m1(t).desktop.windows[1].frame = Rect{-32768, 32768, 32768, 1};
       },
       {}},
      {"window without a frame passes",
       [](Snapshot&, Sessions& t) {
         m1(t).desktop.windows[1] = window(1, k_terminal);
         m1(t).desktop.windows[1].frame.reset();
       },
       {}},
      {"restored frame out of bounds",
       [](Snapshot&, Sessions& t) {
         m1(t).desktop.windows[1] = window(1, k_terminal);
         m1(t).desktop.windows[1].restored_frame = Rect{0, 0, 10, 32769};
       },
       invalid("invalid window geometry")},
      {"capture of a resize edge passes",
       [](Snapshot&, Sessions& t) { capture(m1(t), 1, "resize:nw"); },
       {}},
      {"capture of an application drag passes",
       [](Snapshot&, Sessions& t) { capture(m1(t), 1, "app:canvas"); },
       {}},
      {"capture of an edge with more appended",
       [](Snapshot&, Sessions& t) { capture(m1(t), 1, "resize:nwx"); },
       invalid("invalid pointer capture")},
      {"capture of an unknown operation",
       [](Snapshot&, Sessions& t) { capture(m1(t), 1, "resize"); },
       invalid("invalid pointer capture")},
      {"capture of a missing window", [](Snapshot&, Sessions& t) { capture(m1(t), 2, "drag"); },
       invalid("invalid pointer capture")},
      {"unregistered application",
       [](Snapshot&, Sessions& t) {
         m1(t).registered.instances["a"] = AppInstance{"ghost", 1, Json()};
       },
       SimError::make(ErrorCode::unknown_application, "unregistered application ghost")},
      {"application version mismatch",
       [](Snapshot&, Sessions& t) {
         m1(t).registered.instances["a"] = AppInstance{"notes", 1, Json()};
       },
       invalid("application version mismatch")},
      {"registered application at its version passes",
       [](Snapshot&, Sessions& t) {
         m1(t).registered.instances["a"] = AppInstance{"notes", 2, Json()};
       },
       {}},
      {"checkpoint with live host effects",
       [](Snapshot& s, Sessions&) { s.kernel.external_pending = true; },
       SimError::make(ErrorCode::external_effect_pending, "checkpoint contains live host effects")},
  };
  return cases;
}

Snapshot edited(const Snapshot& base, const RestoreCase& c) {
  Snapshot s = base;
  Sessions table = *base.sessions;
  c.edit(s, table);
  s.sessions = Cow<Sessions>(std::move(table));
  return s;
}

TEST(Restore, ChecksEverySessionBeforeChangingAnything) {
  const EnvironmentWorld source = make_world();
  const Snapshot base = snapshot(source);
  for (const RestoreCase& c : restore_cases()) {
    SCOPED_TRACE(c.name);
    const Snapshot s = edited(base, c);
    // The world that restores has moved on, so a refusal must leave the
    // later state, not the snapshot's.
    EnvironmentWorld world = make_world();
    ASSERT_TRUE(open_session(world, EnvironmentConfig{"other", {"m2"}, {}, {}, 8}));
    const std::string before = hash_of(world);
    const uint64_t generation = world.kernel.host_generation;
    const auto restored = restore(world, s);
    if (!c.expected) {
      ASSERT_TRUE(restored) << restored.error().display();
      EXPECT_EQ(world.kernel.host_generation, generation + 1);
      EXPECT_EQ(*world.sessions, *s.sessions);
      continue;
    }
    ASSERT_FALSE(restored);
    EXPECT_EQ(restored.error(), *c.expected);
    EXPECT_EQ(hash_of(world), before);
    EXPECT_EQ(world.kernel.host_generation, generation);
    EXPECT_EQ(world.next_session, 2u);
  }
}

TEST(Fork, RefusesWhatRestoreRefusesAndLeavesTheCallerAlone) {
  const EnvironmentWorld world = make_world();
  const Snapshot base = snapshot(world);
  const std::string before = hash_of(world);
  for (const RestoreCase& c : restore_cases()) {
    SCOPED_TRACE(c.name);
    const auto forked = fork(world, edited(base, c));
    if (!c.expected) {
      EXPECT_TRUE(forked) << forked.error().display();
    } else {
      ASSERT_FALSE(forked);
      EXPECT_EQ(forked.error(), *c.expected);
    }
    EXPECT_EQ(hash_of(world), before);
  }
}

TEST(Fork, GoesItsOwnWay) {
  EnvironmentWorld world = make_world();
  world.graphics = nullptr;
  const Snapshot s = snapshot(world);
  const std::string before = hash_of(world);
  EnvironmentWorld forked = fork(world, s).value();
  EXPECT_EQ(hash_of(forked), before);
  EXPECT_EQ(forked.kernel.host_generation, 1u);
  EXPECT_EQ(forked.registry.applications, world.registry.applications);
  EXPECT_EQ(registry::module_versions(forked.registry), s.app_modules);

  ASSERT_TRUE(open_session(forked, EnvironmentConfig{"other", {"m2"}, {}, {}, 8}));
  record_step(forked.journal.mut(), RecordedStep{"session-1", {}, ""});
  EXPECT_EQ(hash_of(world), before);
  EXPECT_TRUE(world.journal->entries.empty());
  ASSERT_TRUE(open_session(world, EnvironmentConfig{"third", {"m1"}, {}, {}, 8}));
  EXPECT_EQ(forked.sessions->at("session-1").config.actor, "other");
  EXPECT_EQ(snapshot(world).sessions->size(), 2u);
  EXPECT_EQ(s.sessions->size(), 1u);
}

// ---- portable text -------------------------------------------------------------

void replace_once(std::string& text, std::string_view from, std::string_view to) {
  const size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

TEST(PortableSnapshot, RoundTripsThroughAFreshWorld) {
  EnvironmentWorld world = make_world();
  auto& state = world.sessions.mut().at("session-0").machines.at("m1");
  state.desktop.windows[3] = window(3, k_browser);
  state.browser_windows[3] = BrowserState::make();
  state.registered.instances["a"] = AppInstance{"notes", 2, Json::array({1.5, -0.0, 1e300})};
  Json payload = Json::object();
  payload["z"] = Json::array({0.1, 1e-7, -3, 18446744073709551615ull});
  payload["a"] = "\x01\"\\é";
  record_step(world.journal.mut(),
              RecordedStep{"session-0", {ActionEnvelope{"terminal.v1", "run", "m1", payload}}, ""});
  const std::string text = export_snapshot(world).value();

  EnvironmentWorld fresh = make_world();
  ASSERT_TRUE(import_snapshot(fresh, text));
  EXPECT_EQ(hash_of(fresh), hash_of(world));
  EXPECT_EQ(export_snapshot(fresh).value(), text);
  EXPECT_EQ(*fresh.journal, *world.journal);
}

Json nested_lists(int depth) {
  Json value = 0;
  for (int i = 0; i < depth; ++i) value = Json::array({std::move(value)});
  return value;
}

TEST(PortableSnapshot, ValuesAsDeepAsAStepAdmitsRoundTripButNoDeeper) {
  // 125 lists is the deepest payload a step's own text admits (its list and
  // envelope add two levels); the journal wraps it five levels deeper.
  const auto journalled = [](int depth) {
    EnvironmentWorld world = make_world();
    record_step(world.journal.mut(),
                RecordedStep{"session-0",
                             {ActionEnvelope{"terminal.v1", "execute", "m1", nested_lists(depth)}},
                             ""});
    return world;
  };
  const EnvironmentWorld deep = journalled(125);
  const std::string text = export_snapshot(deep).value();
  EnvironmentWorld fresh = make_world();
  ASSERT_TRUE(import_snapshot(fresh, text));
  EXPECT_EQ(hash_of(fresh), hash_of(deep));
  EXPECT_EQ(export_snapshot(fresh).value(), text);

  // The reader keeps a limit all the same.
  const auto refused = import_snapshot(fresh, export_snapshot(journalled(400)).value());
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().display().find("recursion limit exceeded"), std::string::npos);
}

TEST(PortableSnapshot, ChainIsCheckedBeforeTheSnapshotIsRestored) {
  EnvironmentWorld world = make_world();
  record_step(world.journal.mut(), RecordedStep{"session-0", {}, ""});
  const std::string text = export_snapshot(world).value();
  const std::string before = hash_of(world);

  std::string bad = text;
  replace_once(bad, R"({"version":1,"kernel")", R"({"version":2,"kernel")");
  replace_once(bad, R"("state_hash":"")", R"("state_hash":"0")");
  EXPECT_EQ(import_snapshot(world, bad).error(), invalid("invalid action journal"));

  bad = text;
  replace_once(bad, R"({"version":1,"kernel")", R"({"version":2,"kernel")");
  EXPECT_EQ(import_snapshot(world, bad).error(), invalid("unsupported environment snapshot"));

  // A world with another application version refuses after the chain passed.
  EnvironmentWorld other = make_world();
  other.registry.applications.clear();
  EXPECT_EQ(import_snapshot(other, text).error(), invalid("application module versions differ"));
  EXPECT_EQ(hash_of(world), before);
}

TEST(PortableSnapshot, ReadingErrorsAreSerializationErrors) {
  EnvironmentWorld world = make_world();
  const std::string text = export_snapshot(world).value();
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "serialization: EOF while parsing a value at line 1 column 0"},
      {text + " x", "serialization: trailing characters at line 1 column "},
      {"{}", "serialization: missing field `version` at line 1 column 2"},
      {"[1]", "serialization: invalid length 1, expected struct Snapshot with 8 elements"},
  };
  for (const auto& [input, expected] : cases) {
    const auto imported = import_snapshot(world, input);
    ASSERT_FALSE(imported) << input.substr(0, 20);
    EXPECT_EQ(imported.error().display().substr(0, expected.size()), expected);
    EXPECT_FALSE(imported.error().reason);
  }
  // White space around the value is allowed.
  EXPECT_TRUE(import_snapshot(world, " \n\t" + text + "\r\n "));
}

TEST(PortableSnapshot, ExportWaitsForLiveHostEffects) {
  EnvironmentWorld world = make_world();
  world.kernel.external_pending["req-1"] = kernel::PendingHostEffect{"m1", "agent"};
  EXPECT_EQ(export_snapshot(world).error(),
            SimError::make(ErrorCode::external_effect_pending,
                           "complete live host effects before portable snapshot or fork"));
  const Snapshot s = snapshot(world);
  EXPECT_TRUE(s.kernel.external_pending);
  world.kernel.external_pending.clear();
  EXPECT_EQ(restore(world, s).error().message, "checkpoint contains live host effects");
  EXPECT_EQ(fork(world, s).error().code, ErrorCode::external_effect_pending);
}

TEST(Restore, HostGenerationExhaustedChangesNothing) {
  EnvironmentWorld world = make_world();
  const Snapshot s = snapshot(world);
  ASSERT_TRUE(open_session(world, EnvironmentConfig{"other", {"m2"}, {}, {}, 8}));
  world.kernel.host_generation = std::numeric_limits<uint64_t>::max();
  const std::string before = hash_of(world);
  EXPECT_EQ(restore(world, s).error(), invalid("host generation exhausted"));
  EXPECT_EQ(hash_of(world), before);
  EXPECT_EQ(world.next_session, 2u);
}

}  // namespace
}  // namespace zl::environment::inline core
