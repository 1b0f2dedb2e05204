#include "computer/debug_replay.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "computer/offline_host.hpp"

namespace zl::debugger {
namespace {

TEST(ReplayAdapter, KindsByteForByte) {
  EXPECT_EQ(replay_adapter("python"), ReplayAdapter::Python);
  EXPECT_EQ(replay_adapter("node"), ReplayAdapter::Node);
  const std::vector<std::pair<std::string, std::string>> refused = {
      {"ruby", "no debug adapter for ruby is installed on this machine"},
      {"", "no debug adapter for this program is installed on this machine"},
      {"Python", "no debug adapter for Python is installed on this machine"},
  };
  for (const auto& [kind, message] : refused) {
    EXPECT_EQ(replay_adapter(kind).error(), SimError::make(ErrorCode::invalid, message));
  }
}

// Reference r > 0 lists `width` variables; variable i of reference r has the
// child reference r * 1000 + i + 1 until `levels` levels exist.
VariableLister tree(size_t width, uint64_t levels, int* calls = nullptr) {
  return [=](uint64_t reference) -> std::optional<std::vector<Variable>> {
    if (calls != nullptr) ++*calls;
    if (reference == 999) return std::nullopt;
    uint64_t level = 0;
    for (uint64_t r = reference; r >= 1000; r /= 1000) ++level;
    std::vector<Variable> out;
    for (size_t i = 0; i < width; ++i) {
      const uint64_t child = level + 1 < levels ? reference * 1000 + i + 1 : 0;
      out.push_back(Variable{"v" + std::to_string(i), std::to_string(reference), "int", child});
    }
    return out;
  };
}

TEST(CollectVariables, DepthAndOrder) {
  std::vector<std::vector<Variable>> groups;
  // Five levels nested one wide: four are captured, the fourth points nowhere.
  EXPECT_EQ(collect_variables(tree(1, 5), 1, 0, groups), 1u);
  ASSERT_EQ(groups.size(), 4u);
  EXPECT_EQ(groups[0][0].reference, 2u);
  EXPECT_EQ(groups[2][0].reference, 4u);
  EXPECT_EQ(groups[3][0].reference, 0u);

  // Parents' groups come before their children's, children depth first.
  std::vector<std::vector<Variable>> wide;
  EXPECT_EQ(collect_variables(tree(2, 2), 1, 0, wide), 1u);
  ASSERT_EQ(wide.size(), 3u);
  EXPECT_EQ(wide[0][0].reference, 2u);
  EXPECT_EQ(wide[0][1].reference, 3u);
  EXPECT_EQ(wide[1][0].value, "1001");
  EXPECT_EQ(wide[2][0].value, "1002");
}

TEST(CollectVariables, Bounds) {
  std::vector<std::vector<Variable>> groups;
  EXPECT_EQ(collect_variables(tree(250, 1), 1, 0, groups), 1u);
  EXPECT_EQ(groups[0].size(), 200u);
  EXPECT_EQ(groups[0].back().name, "v199");

  std::vector<std::vector<Variable>> none;
  int calls = 0;
  EXPECT_EQ(collect_variables(tree(1, 1, &calls), 0, 0, none), 0u);
  EXPECT_EQ(collect_variables(tree(1, 1, &calls), 1, 4, none), 0u);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(collect_variables(tree(1, 1), 999, 0, none), 0u);  // a refused listing
  EXPECT_TRUE(none.empty());

  // Once 2,000 groups exist, further variables keep reference 0.
  std::vector<std::vector<Variable>> full(1999);
  EXPECT_EQ(collect_variables(tree(3, 2), 1, 0, full), 2000u);
  ASSERT_EQ(full.size(), 2000u);
  for (const Variable& v : full.back()) EXPECT_EQ(v.reference, 0u);
}

// Requests an act gives, as the engine sees them.
using R = EngineRequest;

TEST(ActRequests, EveryActKind) {
  const std::vector<std::pair<Act, std::vector<R>>> cases = {
      {{Act::Breakpoints{"/home/u/a.py", {{3, std::nullopt}, {9, "x > 1"}}}},
       {{R::SetBreakpoints{"/home/u/a.py",
                           {{3, std::nullopt, std::nullopt, std::nullopt},
                            {9, "x > 1", std::nullopt, std::nullopt}}}}}},
      {{Act::Breakpoints{"/a.py", {}}}, {{R::SetBreakpoints{"/a.py", {}}}}},
      {{Act::Exceptions{false, false}}, {{R::SetExceptionFilters{{}}}}},
      {{Act::Exceptions{true, false}}, {{R::SetExceptionFilters{{"raised"}}}}},
      {{Act::Exceptions{false, true}}, {{R::SetExceptionFilters{{"uncaught"}}}}},
      {{Act::Exceptions{true, true}}, {{R::SetExceptionFilters{{"raised", "uncaught"}}}}},
      {{Act::Launch{true}}, {{R::StopOnEntry{true}}, {R::Start{}}}},
      {{Act::Launch{false}}, {{R::StopOnEntry{false}}, {R::Start{}}}},
      {{Act::Resume{StepMode::Continue}}, {{R::Continue{}}}},
      {{Act::Resume{StepMode::Over}}, {{R::StepOver{}}}},
      {{Act::Resume{StepMode::Into}}, {{R::StepInto{}}}},
      {{Act::Resume{StepMode::Out}}, {{R::StepOut{}}}},
      {{Act::Console{2, "len(xs)"}}, {{R::Evaluate{2, "len(xs)"}}}},
      {{Act::Pause{}}, {{R::Pause{}}}},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(act_requests(cases[i].first), cases[i].second) << "case " << i;
  }
}

// Records what it was made with and every request it got. It refuses Pause,
// answers Start with a stop, lists reference 7, answers reference 8 with
// something that is not a listing and refuses other listings.
class FakeEngine final : public DebugEngine {
 public:
  FakeEngine(ReplayAdapter adapter, uint64_t budget) : adapter(adapter), budget(budget) {}
  ReplayAdapter adapter;
  uint64_t budget;
  std::vector<EngineRequest> got;

  std::expected<EngineAnswer, std::string> handle(const EngineRequest& request,
                                                  ReplayHost&) override {
    got.push_back(request);
    if (std::holds_alternative<R::Pause>(request.value)) return std::unexpected("not running");
    if (std::holds_alternative<R::Start>(request.value)) {
      return EngineAnswer{EngineAnswer::Stopped{Stop{Json::object(), false}}};
    }
    if (const auto* v = std::get_if<R::Variables>(&request.value)) {
      if (v->reference == 7) {
        return EngineAnswer{
            EngineAnswer::Variables{{{"a", "1", "int", 0}, {"b", "[]", "list", 0}}}};
      }
      if (v->reference == 8) return EngineAnswer{EngineAnswer::Done{}};
      return std::unexpected("unknown reference");
    }
    return EngineAnswer{EngineAnswer::Done{}};
  }
};

int g_engines_made = 0;

std::unique_ptr<DebugEngine> make_fake(ReplayAdapter adapter, uint64_t budget) {
  ++g_engines_made;
  return std::make_unique<FakeEngine>(adapter, budget);
}

// Installs an engine factory for one test and restores the previous one.
class ReplaySessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = std::exchange(engine_factory(), &make_fake);
    g_engines_made = 0;
  }
  void TearDown() override { engine_factory() = saved_; }

  Result<LiveSession> replay(const Replay& r) { return replay_session(machine, kernel, 5, r); }
  static FakeEngine& fake(LiveSession& session) {
    return dynamic_cast<FakeEngine&>(*session.engine);
  }

  computer::Computer machine;
  computer::OfflineKernelHost kernel;

 private:
  EngineFactory saved_ = nullptr;
};

TEST_F(ReplaySessionTest, RefusedKindsStartNoEngine) {
  const std::vector<std::pair<std::string, std::string>> refused = {
      {"ruby", "no debug adapter for ruby is installed on this machine"},
      {"", "no debug adapter for this program is installed on this machine"},
      {"Python", "no debug adapter for Python is installed on this machine"},
  };
  for (const auto& [kind, message] : refused) {
    auto session = replay(Replay{kind, {}, "/", {{Act::Pause{}}}, ""});
    ASSERT_FALSE(session.has_value()) << kind;
    EXPECT_EQ(session.error(), SimError::make(ErrorCode::invalid, message));
  }
  EXPECT_EQ(g_engines_made, 0);

  // No engine installed at all: the adapter is missing too.
  engine_factory() = nullptr;
  EXPECT_EQ(replay(Replay{"python", {}, "/", {}, ""}).error().message,
            "no debug adapter for python is installed on this machine");
}

TEST_F(ReplaySessionTest, JournalDecodesOrReplaysEmpty) {
  const std::vector<std::pair<std::string, computer::Bytes>> cases = {
      {"00fF7a", {0x00, 0xff, 0x7a}},
      {"", {}},
      {"abc", {}},  // odd length
      {"0g", {}},   // not a hexadecimal digit
  };
  for (const auto& [text, bytes] : cases) {
    auto session = replay(Replay{"node", {}, "/", {}, text});
    ASSERT_TRUE(session.has_value()) << text;
    EXPECT_EQ(session->host.journal.bytes, bytes) << text;
  }
}

TEST_F(ReplaySessionTest, AppliesEveryActInOrderAndDropsAnswers) {
  const Replay recorded{"node",
                        {"app.js", "--fast"},
                        "/home/u/work",
                        {{Act::Breakpoints{"/home/u/work/app.js", {{4, std::nullopt}}}},
                         {Act::Launch{true}},
                         {Act::Pause{}},  // refused by the engine: the replay goes on
                         {Act::Resume{StepMode::Over}},
                         {Act::Console{1, "x"}}},
                        ""};
  auto session = replay(recorded);
  ASSERT_TRUE(session.has_value()) << session.error().display();
  FakeEngine& engine = fake(*session);
  EXPECT_EQ(engine.adapter, ReplayAdapter::Node);
  EXPECT_EQ(engine.budget, 1000000u);

  std::vector<EngineRequest> expected = {{R::Initialise{}}};
  for (const Act& act : recorded.acts) {
    for (EngineRequest& r : act_requests(act)) expected.push_back(std::move(r));
  }
  EXPECT_EQ(engine.got, expected);

  EXPECT_EQ(&session->host.machine, &machine);
  EXPECT_EQ(session->host.args, recorded.args);
  EXPECT_EQ(session->host.cwd, "/home/u/work");
  EXPECT_EQ(session->host.adapter, ReplayAdapter::Node);
}

TEST_F(ReplaySessionTest, CollectsThroughTheEngine) {
  auto session = replay(Replay{"python", {}, "/", {}, ""});
  ASSERT_TRUE(session.has_value());
  std::vector<std::vector<Variable>> groups;
  EXPECT_EQ(collect_variables(*session, 7, 0, groups), 1u);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0], (std::vector<Variable>{{"a", "1", "int", 0}, {"b", "[]", "list", 0}}));
  EXPECT_EQ(collect_variables(*session, 8, 0, groups), 0u);  // not a listing
  EXPECT_EQ(collect_variables(*session, 9, 0, groups), 0u);  // refused
  EXPECT_EQ(groups.size(), 1u);
}

}  // namespace
}  // namespace zl::debugger
