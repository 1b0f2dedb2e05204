#include "kernel/checkpoint.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "kernel/checkpoint_json.hpp"
#include "kernel/digest.hpp"
#include "kernel/http.hpp"
#include "kernel/inspect.hpp"
#include "kernel/run.hpp"
#include "tests/support/service_world.hpp"
#include "kernel/topology.hpp"
#include "kernel/world.hpp"

namespace zl::kernel {
namespace {

using testing::get;
using testing::service_world;
using testing::service_world_definition;

// A world with some of everything a checkpoint carries: a queued request, a
// queued timer callback, an answered and a refused request, journal records,
// network traces and a file with every byte value at its ends.
Kernel busy_world() {
  Kernel k = service_world();
  auto waited = request_and_wait(k, "pc", "agent", get("http://api.test/", {{"x-timer", "500"}}));
  EXPECT_TRUE(waited) << waited.error().display();
  EXPECT_TRUE(submit_request(k, "pc", "agent", get("http://web.test/a", {{"x-fail", "nope"}})));
  EXPECT_TRUE(run_next_event(k, 300));
  EXPECT_TRUE(submit_request(k, "pc", "agent", get("http://api.test/b")));
  computer::Computer* pc = find_computer_mut(k, "pc").value();
  EXPECT_TRUE(pc->vfs.put_file("/tmp/bytes", {0, 1, 254, 255}, "alice", k.state->clock.tick));
  return k;
}

std::string text_of(const Snapshot& s) { return json::write_text(s); }

Result<Snapshot> read_checkpoint(std::string_view text) {
  auto read = json::read_text<Snapshot>(text);
  if (!read) return fail(ErrorCode::serialization, read.error().display());
  return std::move(*read);
}

TEST(Checkpoint, SharesWhatItCaptures) {
  Kernel k = busy_world();
  k.external_pending["host:1"] = PendingHostEffect{"pc", "agent"};
  const Snapshot s = checkpoint(k);
  EXPECT_EQ(s.version, 1u);
  EXPECT_EQ(s.engine, "zephyrlattice/0.1.2");
  EXPECT_TRUE(s.definition.shares_with(k.definition));
  ASSERT_TRUE(s.baseline.has_value());
  EXPECT_TRUE(s.baseline->shares_with(k.baseline));
  EXPECT_TRUE(s.state.shares_with(k.state));
  EXPECT_EQ(s.modules, k.modules);
  EXPECT_TRUE(s.external_pending);
  k.external_pending.clear();
  EXPECT_FALSE(checkpoint(k).external_pending);

  // later changes to the kernel never reach the capture
  const size_t events = s.state->events->size();
  journal_append(k, "agent.action", std::nullopt, std::nullopt, Json(nullptr));
  EXPECT_EQ(s.state->events->size(), events);
  EXPECT_FALSE(s.state.shares_with(k.state));
}

TEST(Checkpoint, AcceptsCapturesOfTheSameWorld) {
  const Kernel k = busy_world();
  EXPECT_TRUE(check_checkpoint(k, checkpoint(k)));

  // another seed, same definition: the baselines agree
  protocol::ServiceRegistry registry = k.registry;
  Kernel other = build_world(service_world_definition(), 99, registry).value();
  EXPECT_TRUE(check_checkpoint(k, checkpoint(other)));
  EXPECT_TRUE(check_checkpoint(other, checkpoint(k)));

  // the current definition changed by an edit; the baseline did not
  Kernel grown = service_world();
  protocol::ComputerDefinition laptop = grown.definition->computers[0];
  laptop.id = "laptop";
  laptop.address = "10.0.0.7";
  ASSERT_TRUE(add_computer(grown, laptop, protocol::NetworkNode{"laptop", "10.0.0.7", {}}, {}));
  EXPECT_TRUE(check_checkpoint(service_world(), checkpoint(grown)));

  // without a baseline the definition stands in for it
  Snapshot bare = checkpoint(k);
  bare.baseline.reset();
  EXPECT_TRUE(check_checkpoint(k, bare));
}

// Changes made to a capture of busy_world() and the refusal each earns. The
// order of the checks matters: several cases break two things at once and
// expect the earlier check to answer.
TEST(Checkpoint, RefusalsInOrder) {
  using Edit = std::function<void(Snapshot&)>;
  struct Case {
    const char* name;
    Edit edit;
    ErrorCode code;
    const char* message;
  };
  auto state = [](Snapshot& s) -> State& { return s.state.mut(); };
  auto definition = [](Snapshot& s) -> protocol::WorldDefinition& { return s.definition.mut(); };
  auto queue_entry = [](Snapshot& s, uint64_t due, uint16_t phase, uint64_t sequence, Task task) {
    State& st = s.state.mut();
    st.scheduler.queue[due].push_back(Scheduled{due, phase, sequence, std::move(task)});
    st.scheduler.next_sequence = std::max(st.scheduler.next_sequence, sequence + 1);
  };
  auto callback = [](std::string service) {
    return Task{task::Callback{std::move(service), "agent", "cloud", "t",
                               protocol::effect_result::Timer{Json(nullptr)}}};
  };
  auto http_to = [](std::string service) {
    PendingHttp p;
    p.id = "http:99";
    p.resolved.service_id = std::move(service);
    return Task{task::Http{p}};
  };
  const Case cases[] = {
      {"live host effects come first",
       [](Snapshot& s) {
         s.external_pending = true;
         s.engine = "other";
       },
       ErrorCode::external_effect_pending, "checkpoint contains live host effects"},
      {"engine one character off, before the definition",
       [&](Snapshot& s) {
         s.engine = "zephyrlattice/0.1.3";
         definition(s).schema_version = 2;
       },
       ErrorCode::invalid, "incompatible kernel checkpoint version"},
      {"version", [](Snapshot& s) { s.version = 2; }, ErrorCode::invalid,
       "incompatible kernel checkpoint version"},
      {"definition fails validation", [&](Snapshot& s) { definition(s).schema_version = 2; },
       ErrorCode::invalid, "unsupported world schema version"},
      {"baseline of another world",
       [](Snapshot& s) {
         protocol::WorldDefinition other = service_world_definition();
         other.id = "elsewhere";
         s.baseline = Cow<protocol::WorldDefinition>(other);
       },
       ErrorCode::invalid, "checkpoint belongs to a different world definition"},
      {"no baseline and another definition",
       [&](Snapshot& s) {
         s.baseline.reset();
         definition(s).metadata = Json{{"note", 1}};
       },
       ErrorCode::invalid, "checkpoint belongs to a different world definition"},
      {"module versions", [](Snapshot& s) { s.modules["scripted"] = "2"; }, ErrorCode::invalid,
       "checkpoint service module versions differ"},
      {"extra module kind", [](Snapshot& s) { s.modules["mail"] = "1"; }, ErrorCode::invalid,
       "checkpoint service module versions differ"},
      {"phases out of order",
       [&](Snapshot& s) {
         const uint64_t due = s.state->clock.tick + 1000;
         queue_entry(s, due, 1, 900, callback("web"));
         queue_entry(s, due, 0, 901, callback("web"));
       },
       ErrorCode::determinism, "invalid scheduler order or sequence"},
      {"bucket before the clock",
       [&](Snapshot& s) {
         const uint64_t tick = s.state->clock.tick;
         queue_entry(s, tick - 1, 3, 900, callback("web"));
       },
       ErrorCode::determinism, "invalid scheduler deadline or empty bucket"},
      {"sleeper due before the clock",
       [&](Snapshot& s) {
         State& st = state(s);
         computer::ProcessTable& table = st.computers.at("pc").mut().processes;
         ASSERT_TRUE(table.sleep_until(1, st.clock.tick - 1));
       },
       ErrorCode::invalid, "checkpoint process deadline is in the past"},
      {"request for a missing service",
       [&](Snapshot& s) { queue_entry(s, s.state->clock.tick + 5000, 1, 900, http_to("gone")); },
       ErrorCode::invalid, "checkpoint continuation service missing"},
      {"callback for a missing service",
       [&](Snapshot& s) { queue_entry(s, s.state->clock.tick + 5000, 3, 900, callback("gone")); },
       ErrorCode::invalid, "checkpoint callback service missing"},
      {"extra machine",
       [&](Snapshot& s) {
         State& st = state(s);
         st.computers.emplace("spare", st.computers.at("pc"));
       },
       ErrorCode::invalid, "checkpoint instance set differs"},
      {"missing service instance", [&](Snapshot& s) { state(s).services.erase("web"); }, ErrorCode::invalid,
       "checkpoint instance set differs"},
      {"machine fails its own check",
       [&](Snapshot& s) { state(s).computers.at("pc").mut().cwd = "/home/alice/../alice"; },
       ErrorCode::invalid, "computer cwd is not canonical"},
      {"machine under another id",
       [&](Snapshot& s) {
         State& st = state(s);
         auto machine = st.computers.at("pc");
         st.computers.erase("pc");
         st.computers.emplace("pc2", machine);
       },
       ErrorCode::invalid, "checkpoint missing computer"},
      {"service of another kind", [&](Snapshot& s) { state(s).services.at("web").kind = "other"; },
       ErrorCode::invalid, "checkpoint missing service or wrong kind"},
  };
  const Kernel k = busy_world();
  ASSERT_GT(k.state->clock.tick, 0u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Snapshot s = checkpoint(k);
    c.edit(s);
    auto checked = check_checkpoint(k, s);
    ASSERT_FALSE(checked);
    EXPECT_EQ(checked.error(), SimError::make(c.code, c.message));
  }
}

TEST(Checkpoint, QueueOrderWithinOneDueTime) {
  const Kernel k = service_world();
  Snapshot s = checkpoint(k);
  State& st = s.state.mut();
  for (uint16_t phase : {0, 1}) {
    st.scheduler.queue[50].push_back(Scheduled{
        50, phase, st.scheduler.next_sequence++,
        task::Callback{"web", "a", "cloud", "t", protocol::effect_result::Timer{Json(nullptr)}}});
  }
  EXPECT_TRUE(check_checkpoint(k, s));
}

TEST(Checkpoint, RefusedRestoreChangesNothing) {
  Kernel k = busy_world();
  const std::string before = write_state_json(k).value();
  const uint64_t generation = k.host_generation;
  Snapshot s = checkpoint(k);
  s.state.mut().services.at("web").kind = "other";
  journal_append(k, "agent.action", std::nullopt, std::nullopt, Json(nullptr));
  const std::string current = write_state_json(k).value();
  ASSERT_NE(current, before);
  EXPECT_FALSE(restore(k, s));
  EXPECT_EQ(write_state_json(k).value(), current);
  EXPECT_EQ(k.host_generation, generation);
}

TEST(Checkpoint, ForkStartsFreshAndLeavesTheSourceAlone) {
  Kernel k = busy_world();
  k.host_generation = 41;
  const Snapshot s = checkpoint(k);
  k.external_pending["host:7"] = PendingHostEffect{"pc", "agent"};
  const std::string digest = write_state_json(k).value();

  Kernel fork = from_checkpoint(k, s).value();
  EXPECT_EQ(fork.host_generation, 0u);
  EXPECT_TRUE(fork.external_pending.empty());
  EXPECT_TRUE(fork.state.shares_with(s.state));
  EXPECT_TRUE(fork.definition.shares_with(s.definition));
  EXPECT_TRUE(fork.baseline.shares_with(k.baseline));
  EXPECT_TRUE(fork.baseline_state.shares_with(k.baseline_state));
  EXPECT_EQ(fork.modules, k.modules);
  EXPECT_EQ(fork.registry.services, k.registry.services);
  EXPECT_EQ(write_state_json(fork).value(), digest);

  // the two evolve independently
  ASSERT_TRUE(run_next_event(fork, 10000));
  EXPECT_NE(write_state_json(fork).value(), digest);
  EXPECT_EQ(write_state_json(k).value(), digest);
  EXPECT_EQ(k.host_generation, 41u);
  EXPECT_EQ(k.external_pending.size(), 1u);

  Snapshot refused = s;
  refused.external_pending = true;
  EXPECT_EQ(from_checkpoint(k, refused).error().code, ErrorCode::external_effect_pending);
}

TEST(CheckpointJson, RoundTripIntoAFreshWorld) {
  Kernel k = busy_world();
  const State& st = *k.state;
  ASSERT_FALSE(st.scheduler.queue.empty());
  ASSERT_FALSE(st.responses.empty());
  ASSERT_FALSE(st.network->traces.empty());

  const std::string text = text_of(checkpoint(k));
  EXPECT_TRUE(text.starts_with(
      R"({"version":1,"engine":"zephyrlattice/0.1.2","definition":{"schema_version":1,)"));
  EXPECT_TRUE(text.ends_with(R"(,"external_pending":false})"));
  EXPECT_NE(text.find(R"("state":{"clock":{"tick":)"), std::string::npos);

  Snapshot read = read_checkpoint(text).value();
  EXPECT_EQ(text_of(read), text);
  EXPECT_EQ(*read.state->network, *st.network);
  EXPECT_EQ(read.state->determinism, st.determinism);

  // adopted by a world built afresh from the same definition
  Kernel fresh = service_world();
  ASSERT_TRUE(check_checkpoint(fresh, read));
  Kernel imported = from_checkpoint(fresh, read).value();
  EXPECT_EQ(write_state_json(imported).value(), write_state_json(k).value());
  EXPECT_EQ(inspect(imported), inspect(k));
  ASSERT_TRUE(restore(fresh, read));
  EXPECT_EQ(write_state_json(fresh).value(), write_state_json(k).value());

  // and runs on exactly like the original
  ASSERT_TRUE(run_next_event(k, 2000));
  ASSERT_TRUE(run_next_event(imported, 2000));
  EXPECT_EQ(write_state_json(imported).value(), write_state_json(k).value());
}

// Reading judges only the form; the kernel refuses the content on adoption
// and stays as it was.
TEST(CheckpointJson, ForeignTextIsReadThenRefused) {
  protocol::WorldDefinition elsewhere = service_world_definition();
  elsewhere.id = "elsewhere";
  Kernel other = build_world(elsewhere, 7, service_world().registry).value();
  std::string engine_changed = text_of(checkpoint(service_world()));
  engine_changed.replace(engine_changed.find("0.1.2"), 5, "0.1.3");
  struct Case {
    const char* name;
    std::string text;
    const char* message;
  };
  const Case cases[] = {
      {"another world", text_of(checkpoint(other)),
       "checkpoint belongs to a different world definition"},
      {"another engine", engine_changed, "incompatible kernel checkpoint version"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Kernel k = busy_world();
    const std::string before = write_state_json(k).value();
    const Snapshot read = read_checkpoint(c.text).value();
    EXPECT_EQ(restore(k, read).error(), SimError::make(ErrorCode::invalid, c.message));
    EXPECT_EQ(from_checkpoint(k, read).error(), SimError::make(ErrorCode::invalid, c.message));
    EXPECT_EQ(write_state_json(k).value(), before);
    EXPECT_EQ(k.host_generation, 0u);
  }
}

TEST(CheckpointJson, ArrayFormAndAbsentBaseline) {
  const Kernel k = service_world();
  Snapshot s = checkpoint(k);
  s.baseline.reset();
  const std::string text = text_of(s);
  EXPECT_NE(text.find(R"("baseline":null)"), std::string::npos);
  Snapshot read = read_checkpoint(text).value();
  EXPECT_FALSE(read.baseline.has_value());

  // the seven members as an array, in declared order
  Json object = json::parse(text).value();
  Json array = Json::array();
  for (const char* key :
       {"version", "engine", "definition", "baseline", "modules", "state", "external_pending"})
    array.push_back(object[key]);
  EXPECT_EQ(text_of(read_checkpoint(json::to_text(array)).value()), text);
}

TEST(CheckpointJson, MalformedTextIsRefusedWithItsPosition) {
  const std::string good = text_of(checkpoint(busy_world()));
  auto replaced = [&](std::string_view from, std::string_view to) {
    std::string t = good;
    const size_t at = t.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) t.replace(at, from.size(), to);
    return t;
  };
  struct Case {
    const char* name;
    std::string text;
    const char* message;  // up to " at line"
  };
  const Case cases[] = {
      {"empty", "", "EOF while parsing a value"},
      {"no members", "{}", "missing field `version`"},
      {"engine not text", replaced(R"("engine":"zephyrlattice/0.1.2")", R"("engine":5)"),
       "invalid type: integer `5`, expected a string"},
      {"repeated member", replaced(R"("version":1,)", R"("version":1,"version":1,)"),
       "duplicate field `version`"},
      {"state without its clock", replaced(R"("state":{"clock":)", R"("state":{"clocks":)"),
       "missing field `clock`"},
      {"queue key not a number", replaced(R"("queue":{")", R"("queue":{"x)"),
       "invalid number key `x"},
      {"unknown task", replaced(R"({"Http":)", R"({"Fetch":)"),
       "unknown variant `Fetch`, expected one of `Http`, `Delivery`, `Callback`"},
      {"unknown exchange", replaced(R"({"Err":)", R"({"Fail":)"),
       "unknown variant `Fail`, expected `Ok` or `Err`"},
      {"byte out of range", replaced("[0,1,254,255]", "[0,1,254,256]"),
       "invalid value: integer `256`, expected u8"},
      {"trailing text", good + "x", "trailing characters"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto read = json::read_text<Snapshot>(c.text);
    ASSERT_FALSE(read);
    EXPECT_TRUE(read.error().message.starts_with(c.message)) << read.error().message;
  }
  auto empty = json::read_text<Snapshot>("");
  EXPECT_EQ(empty.error().display(), "EOF while parsing a value at line 1 column 0");
  auto bare = json::read_text<Snapshot>("{}");
  EXPECT_EQ(bare.error().display(), "missing field `version` at line 1 column 2");
}

}  // namespace
}  // namespace zl::kernel
