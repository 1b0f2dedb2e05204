#include "environment/core/action_errors.hpp"

#include <gtest/gtest.h>

#include <iterator>
#include <limits>

#include "tests/support/action_world.hpp"

namespace zl::environment::inline core {
namespace {

using environment::testing::action_world;
using environment::testing::open;

constexpr uint64_t k_u64_max = std::numeric_limits<uint64_t>::max();
constexpr int64_t k_i64_max = std::numeric_limits<int64_t>::max();
constexpr int64_t k_i64_min = std::numeric_limits<int64_t>::min();

TEST(DenialTable, HoldsTheFixedRefusalsAndEachRowTranslatesToItself) {
  const ActionDenial expected[] = {
      {"action_family_not_granted", ErrorCode::denied,
       "the session was not granted this action family"},
      {"machine_not_granted", ErrorCode::denied, "the session was not granted this machine"},
      {"browser_family_required", ErrorCode::denied,
       "this action also requires the browser.v1 action family"},
      {"application_family_required", ErrorCode::denied,
       "this action also requires the application.v1 action family"},
      {"pixels_not_granted", ErrorCode::denied,
       "this action requires the pixels.v1 observation channel"},
      {"visual_observation_not_granted", ErrorCode::denied,
       "this requires the semantic.v1 or pixels.v1 observation channel"},
      {"unknown_session", ErrorCode::denied, "unknown actor session"},
      {"action_budget_exceeded", ErrorCode::denied,
       "the batch is larger than this session's action budget"},
      {"application_not_installed", ErrorCode::not_found,
       "this machine does not have that application installed"},
      {"unsupported_operation", ErrorCode::invalid,
       "this action family does not support that operation"},
      {"no_desktop_shell", ErrorCode::invalid, "this machine has no desktop shell to drive"},
      {"unknown_shell_target", ErrorCode::invalid,
       "no control on this shell answers to that target"},
  };
  ASSERT_EQ(std::size(expected), k_action_denials.size());
  for (const ActionDenial& row : expected) {
    const ActionDenial* found = find_denial(row.reason);
    ASSERT_NE(found, nullptr) << row.reason;
    EXPECT_EQ(found->klass, row.klass) << row.reason;
    EXPECT_EQ(found->message, row.message) << row.reason;
    // Whatever code the raiser chose, the row's class wins.
    const SimError shown = action_error(
        SimError::with_reason(ErrorCode::action_failed, "internal", std::string(row.reason)));
    EXPECT_EQ(shown,
              SimError::with_reason(row.klass, std::string(row.message), std::string(row.reason)));
  }
  EXPECT_EQ(find_denial("UNKNOWN_SESSION"), nullptr);
}

TEST(ActionError, UnknownReasonsAndCodesFallBackToGenericMessages) {
  const struct {
    SimError in;
    SimError out;
  } cases[] = {
      {SimError::with_reason(ErrorCode::denied, "x", "unknown_shell_target"),
       SimError::with_reason(ErrorCode::invalid, "no control on this shell answers to that target",
                             "unknown_shell_target")},
      {SimError::with_reason(ErrorCode::not_found, "x", "APPLICATION_NOT_INSTALLED"),
       SimError::make(ErrorCode::not_found, "requested resource not found")},
      {SimError::make(ErrorCode::serialization, "bad"),
       SimError::make(ErrorCode::action_failed, "action failed")},
      {SimError::make(ErrorCode::budget, "bad"),
       SimError::make(ErrorCode::action_failed, "action failed")},
      {SimError::make(ErrorCode::denied, "machine unavailable"),
       SimError::make(ErrorCode::denied, "action is not permitted")},
      {SimError::with_reason(ErrorCode::invalid, "missing string argument", "made_up"),
       SimError::make(ErrorCode::invalid, "invalid action")},
      {SimError::make(ErrorCode::computer, "x"),
       SimError::make(ErrorCode::action_failed, "action failed")},
  };
  for (const auto& c : cases) EXPECT_EQ(action_error(c.in), c.out) << c.in.display();
}

TEST(FileSystemRefusals, ReplaceTheUnderlyingError) {
  const computer::VfsError e{computer::VfsError::Kind::PermissionDenied, "/secret"};
  EXPECT_EQ(directory_access_denied(e),
            SimError::make(ErrorCode::denied, "directory access denied"));
  EXPECT_EQ(directory_not_found(e), SimError::make(ErrorCode::not_found, "directory"));
  EXPECT_EQ(path_not_found(e), SimError::make(ErrorCode::not_found, "path"));
}

TEST(StringArgument, OnlyAStringMemberOfAnObjectCounts) {
  const SimError missing = SimError::make(ErrorCode::invalid, "missing string argument");
  EXPECT_EQ(string_argument(Json{{"url", "http://a"}}, "url"), "http://a");
  EXPECT_EQ(string_argument(Json{{"url", ""}}, "url"), "");
  for (const Json& payload : {Json{{"url", 5}}, Json{{"url", nullptr}}, Json{{"other", "x"}},
                              Json::array({"url"}), Json("url"), Json()}) {
    const auto r = string_argument(payload, "url");
    ASSERT_FALSE(r) << json::to_text(payload);
    EXPECT_EQ(r.error(), missing);
  }
}

TEST(NumberReaders, AcceptIntegralNumbersInRangeOnly) {
  const struct {
    Json value;
    std::optional<int64_t> integer;
    std::optional<uint64_t> unsigned_;
  } cases[] = {
      {Json(7), 7, 7u},
      {Json(-1), -1, std::nullopt},
      {Json(uint64_t{k_i64_max}), k_i64_max, uint64_t{k_i64_max}},
      {Json(uint64_t{k_i64_max} + 1), std::nullopt, uint64_t{k_i64_max} + 1},
      {Json(k_u64_max), std::nullopt, k_u64_max},
      {Json(k_i64_min), k_i64_min, std::nullopt},
      {Json(7.0), 7, 7u},
      {Json(-3.0), -3, std::nullopt},
      {Json(-0.0), 0, 0u},
      {Json(7.5), std::nullopt, std::nullopt},
      {Json(-9223372036854775808.0), k_i64_min, std::nullopt},
      {Json(9223372036854775808.0), std::nullopt, uint64_t{1} << 63},
      {Json(18446744073709551616.0), std::nullopt, std::nullopt},
      {Json(std::numeric_limits<double>::infinity()), std::nullopt, std::nullopt},
      {Json(std::numeric_limits<double>::quiet_NaN()), std::nullopt, std::nullopt},
      {Json("10"), std::nullopt, std::nullopt},
      {Json(true), std::nullopt, std::nullopt},
      {Json(), std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(integer_argument(c.value), c.integer) << json::to_text(c.value);
    EXPECT_EQ(unsigned_argument(c.value), c.unsigned_) << json::to_text(c.value);
  }
}

TEST(PointArguments, CoordinatesClampAndRequiredIntegersRefuse) {
  const struct {
    Json payload;
    int32_t coordinate;
    std::optional<int32_t> required;  // none: "x required"
  } cases[] = {
      {Json{{"x", -5}}, 0, -5},
      {Json{{"x", 3000000000u}}, 2147483647, 32768},
      {Json{{"x", 7.0}}, 7, 7},
      {Json{{"x", 7.5}}, 0, std::nullopt},
      {Json{{"x", "10"}}, 0, std::nullopt},
      {Json{{"x", 40000}}, 40000, 32768},
      {Json{{"x", 32768}}, 32768, 32768},
      {Json{{"x", -40000}}, 0, -32768},
      {Json{{"x", uint64_t{1} << 63}}, 0, std::nullopt},  // unreadable, never clamped
      {Json{{"y", 3}}, 0, std::nullopt},
      {Json::array({1, 2}), 0, std::nullopt},
  };
  for (const auto& c : cases) {
    const std::string text = json::to_text(c.payload);
    EXPECT_EQ(coordinate_argument(c.payload, "x"), c.coordinate) << text;
    const auto r = required_integer_argument(c.payload, "x");
    if (c.required) {
      ASSERT_TRUE(r) << text;
      EXPECT_EQ(*r, *c.required) << text;
    } else {
      ASSERT_FALSE(r) << text;
      EXPECT_EQ(r.error(), SimError::make(ErrorCode::invalid, "x required")) << text;
    }
  }
  EXPECT_EQ(required_integer_argument(Json::object(), "y").error().message, "y required");
}

TEST(RequireMachine, RefusesUnknownSessionAndMachineAlikeAndCopiesBeforeWriting) {
  environment::EnvironmentWorld world = action_world();
  const std::string session = open(world, {"terminal.v1"});
  const SimError unavailable = SimError::make(ErrorCode::denied, "machine unavailable");
  EXPECT_EQ(require_machine(world, "session-9", "pc").error(), unavailable);
  EXPECT_EQ(require_machine(world, session, "box").error(), unavailable);
  EXPECT_EQ(require_machine(world, session, "PC").error(), unavailable);

  // A refusal leaves a table shared with a snapshot shared; a success makes
  // the world's own copy, and the snapshot keeps the old state.
  const auto held = world.sessions;
  ASSERT_FALSE(require_machine(world, session, "box"));
  EXPECT_TRUE(world.sessions.shares_with(held));
  auto found = require_machine(world, session, "pc");
  ASSERT_TRUE(found) << found.error().display();
  (*found)->desktop.home = "/elsewhere";
  EXPECT_FALSE(world.sessions.shares_with(held));
  EXPECT_EQ(world.sessions->at(session).machines.at("pc").desktop.home, "/elsewhere");
  EXPECT_EQ(held->at(session).machines.at("pc").desktop.home, "/home/alice");
}

}  // namespace
}  // namespace zl::environment::inline core
