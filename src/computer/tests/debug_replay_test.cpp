#include "computer/debug_replay.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
  for (const auto& [kind, message] : refused) EXPECT_EQ(replay_adapter(kind).error(), message);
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

}  // namespace
}  // namespace zl::debugger
