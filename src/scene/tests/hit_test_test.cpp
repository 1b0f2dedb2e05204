#include <gtest/gtest.h>

#include "scene/hit_test.hpp"

namespace zl::scene {
namespace {

SceneNode button(uint64_t id, IntRect bounds, int32_t z = 0, std::string interaction = "b") {
  SceneNode n;
  n.id = id;
  n.bounds = bounds;
  n.z = z;
  n.interaction = std::move(interaction);
  return n;
}

Scene screen(std::vector<SceneNode> nodes) {
  Scene s;
  s.width = 100;
  s.height = 100;
  s.nodes = std::move(nodes);
  return s;
}

TEST(HitTest, TopmostEligibleNode) {
  SceneNode label = button(9, {0, 0, 100, 100}, 5);
  label.interaction.reset();  // drawings are transparent to the pointer
  SceneNode disabled = button(3, {0, 0, 50, 50}, 4);
  disabled.semantic = Semantic{"button", "off", std::nullopt, true, false};
  Scene s = screen({button(1, {0, 0, 50, 50}), button(2, {0, 0, 50, 50}), disabled, label});
  const SceneNode* hit = node_at_point(s, 10, 10);
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->id, 2u);  // equal z: the later node
  EXPECT_EQ(node_at_point(s, 50, 10), nullptr);  // right edge is outside
  EXPECT_EQ(node_at_point(s, -1, 10), nullptr);
  EXPECT_EQ(node_at_point(s, 10, 100), nullptr);  // the scene's height
}

TEST(HitTest, TransformsClipsAndRoundedCorners) {
  SceneNode singular = button(1, {0, 0, 100, 100});
  singular.transform.a = 0;
  singular.transform.b = 0;
  EXPECT_FALSE(node_contains(singular, 5, 5));

  SceneNode half = button(2, {10, 10, 10, 10});
  half.transform.a = 512;
  half.transform.d = 512;
  EXPECT_TRUE(node_contains(half, 5, 5));
  EXPECT_FALSE(node_contains(half, 10, 10));

  SceneNode clipped = button(3, {0, 0, 100, 100});
  clipped.clip = IntRect{50, 50, 10, 10};
  EXPECT_FALSE(node_contains(clipped, 5, 5));
  EXPECT_TRUE(node_contains(clipped, 55, 55));

  SceneNode round = button(4, {0, 0, 40, 40});
  round.primitive = RoundedBox{{}, std::nullopt, 0, 8};
  EXPECT_FALSE(node_contains(round, 0, 0));
  EXPECT_TRUE(node_contains(round, 8, 0));
}

TEST(HitTest, ScrollPanesInnermostFirst) {
  Scene s = screen({});
  auto pane = [](std::string target, uint64_t window, IntRect bounds) {
    ScrollArea a;
    a.target = std::move(target);
    a.window = window;
    a.bounds = bounds;
    return a;
  };
  s.scrolls = {pane("outer", 7, {0, 0, 100, 100}), pane("inner", 7, {0, 0, 20, 20}),
               pane("twin", 7, {0, 0, 20, 20}), pane("other", 8, {0, 0, 10, 10})};
  auto panes = scroll_panes_at(s, 7, 5, 5);
  ASSERT_EQ(panes.size(), 3u);
  EXPECT_EQ(panes[0]->target, "twin");
  EXPECT_EQ(panes[1]->target, "inner");
  EXPECT_EQ(panes[2]->target, "outer");
  EXPECT_EQ(scroll_panes_at(s, std::nullopt, 5, 5).front()->target, "other");
  EXPECT_TRUE(scroll_panes_at(s, 7, 100, 5).empty());
}

TEST(HitTest, PaintOrderIsStableByZ) {
  Scene s = screen({button(1, {}, 2), button(2, {}, 1), button(3, {}, 2)});
  auto order = paint_order(s);
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order[0]->id, 2u);
  EXPECT_EQ(order[1]->id, 1u);
  EXPECT_EQ(order[2]->id, 3u);
}

}  // namespace
}  // namespace zl::scene
