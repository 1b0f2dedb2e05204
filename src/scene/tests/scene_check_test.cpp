// The checks a scene passes before it is rasterised, and their exact texts.

#include "scene/scene_check.hpp"

#include <gtest/gtest.h>

namespace zl::scene {
namespace {

using namespace zl::scene;

SceneNode node(uint64_t id, Primitive primitive = Region{}) {
  SceneNode n;
  n.id = id;
  n.primitive = std::move(primitive);
  return n;
}

Image image(uint32_t w, uint32_t h, size_t bytes) {
  return Image{w, h, std::vector<uint8_t>(bytes)};
}

Path path(std::vector<PathPoint> points) {
  Path p;
  p.points = std::move(points);
  return p;
}

TEST(PrepareScene, Rules) {
  struct Case {
    const char* name;
    uint32_t width, height;
    std::vector<SceneNode> nodes;
    const char* message;  // nullptr: the scene passes
  };
  const Case cases[] = {
      {"4096 x 4096 passes", 4096, 4096, {}, nullptr},
      {"zero width passes", 0, 99, {}, nullptr},
      {"4097 x 4096", 4097, 4096, {}, "scene dimensions exceed raster bounds"},
      {"width negative as i32 with height 0",
       2147483648u,
       0,
       {},
       "scene dimensions exceed raster bounds"},
      {"height negative as i32 with width 0",
       0,
       4294967295u,
       {},
       "scene dimensions exceed raster bounds"},
      {"size checked before any node",
       4097,
       4096,
       {node(1), node(1)},
       "scene dimensions exceed raster bounds"},
      {"distinct ids pass", 10, 10, {node(1), node(2), node(0)}, nullptr},
      {"repeated id", 10, 10, {node(7), node(8), node(7)}, "duplicate node id 7"},
      {"largest id in decimal",
       10,
       10,
       {node(18446744073709551615u), node(18446744073709551615u)},
       "duplicate node id 18446744073709551615"},
      {"duplicate found before a later bad image",
       10,
       10,
       {node(7), node(7), node(8, image(1, 1, 3))},
       "duplicate node id 7"},
      {"a node's id before its own primitive",
       10,
       10,
       {node(7), node(7, image(1, 1, 3))},
       "duplicate node id 7"},
      {"image 2 x 3 with 24 bytes", 10, 10, {node(1, image(2, 3, 24))}, nullptr},
      {"image with 23 bytes", 10, 10, {node(1, image(2, 3, 23))}, "image byte length mismatch"},
      {"image with 25 bytes", 10, 10, {node(1, image(2, 3, 25))}, "image byte length mismatch"},
      {"image 0 x 5 with no bytes", 10, 10, {node(1, image(0, 5, 0))}, nullptr},
      // 2^32-1 squared is above 2^62; times four it would wrap in 64 bits.
      {"image pixel count of 2^62 or more",
       10,
       10,
       {node(1, image(4294967295u, 4294967295u, 0))},
       "image byte length mismatch"},
      {"image whose byte count wraps to 0",
       10,
       10,
       {node(1, image(2147483648u, 2147483648u, 0))},
       "image byte length mismatch"},
      {"path at the range limit", 10, 10, {node(1, path({{16777216, -16777216}}))}, nullptr},
      {"path x past the limit",
       10,
       10,
       {node(1, path({{0, 0}, {16777217, 0}}))},
       "path coordinates exceed fixed-point raster range"},
      {"path y past the limit",
       10,
       10,
       {node(1, path({{0, -16777217}}))},
       "path coordinates exceed fixed-point raster range"},
      {"most negative i32 exceeds",
       10,
       10,
       {node(1, path({{-2147483647 - 1, 0}}))},
       "path coordinates exceed fixed-point raster range"},
      {"first failing node wins",
       10,
       10,
       {node(1, path({{0, 20000000}})), node(1)},
       "path coordinates exceed fixed-point raster range"},
      {"other primitives are not inspected",
       10,
       10,
       {node(1, Box{}), node(2, Text{"x", {}, 0})},
       nullptr},
  };
  for (const Case& c : cases) {
    Scene scene;
    scene.width = c.width;
    scene.height = c.height;
    scene.nodes = c.nodes;
    const std::optional<RenderError> result = prepare_scene(scene);
    if (c.message == nullptr) {
      EXPECT_EQ(result, std::nullopt) << c.name;
    } else {
      ASSERT_TRUE(result.has_value()) << c.name;
      EXPECT_EQ(result->message(), c.message) << c.name;
      // The engine reports a refused scene as a "render" error.
      EXPECT_EQ(SimError(*result), SimError::make(ErrorCode::render, c.message)) << c.name;
    }
  }
}

}  // namespace
}  // namespace zl::scene
