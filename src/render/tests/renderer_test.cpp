#include <gtest/gtest.h>

#include <expected>
#include <string>
#include <vector>

#include "common/error.hpp"
#include "render/frame_renderer.hpp"
#include "render/graphics_host.hpp"
#include "render/rasterizer.hpp"
#include "render/render_entry.hpp"

namespace zl::render {
namespace {

using scene::Color;
using scene::IntRect;
using scene::Scene;
using scene::SceneNode;

SceneNode box(uint64_t id, IntRect bounds, Color fill, int32_t z = 0) {
  SceneNode node;
  node.id = id;
  node.bounds = bounds;
  node.primitive = scene::Box{fill, std::nullopt, 0};
  node.z = z;
  return node;
}

Scene make_scene(uint32_t width, uint32_t height, Color background = {10, 20, 30, 255}) {
  Scene s;
  s.width = width;
  s.height = height;
  s.background = background;
  return s;
}

std::vector<uint8_t> pixel(const RgbaFrame& f, uint32_t x, uint32_t y) {
  const uint8_t* p = f.pixels.data() + (size_t{y} * f.width + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

std::vector<uint8_t> bytes(Color c) { return {c.r, c.g, c.b, c.a}; }

// ---- scene check ---------------------------------------------------------------------

SceneNode node(uint64_t id, scene::Primitive primitive = scene::Region{}) {
  SceneNode n;
  n.id = id;
  n.primitive = std::move(primitive);
  return n;
}

scene::Image image(uint32_t w, uint32_t h, size_t bytes) {
  return scene::Image{w, h, std::vector<uint8_t>(bytes)};
}

scene::Path path(std::vector<scene::PathPoint> points) {
  scene::Path p;
  p.points = std::move(points);
  return p;
}

TEST(CheckScene, FirstBrokenRuleWins) {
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
       {node(1, scene::Box{}), node(2, scene::Text{"x", {}, 0})},
       nullptr},
  };
  for (const Case& c : cases) {
    Scene scene = make_scene(c.width, c.height);
    scene.nodes = c.nodes;
    const std::expected<void, RenderError> result = check_scene(scene);
    if (c.message == nullptr) {
      EXPECT_TRUE(result) << c.name << ": " << result.error().message();
    } else {
      ASSERT_FALSE(result) << c.name;
      EXPECT_EQ(result.error().message(), c.message) << c.name;
      // The engine reports a refused scene as a "render" error.
      EXPECT_EQ(SimError(result.error()), SimError::make(ErrorCode::render, c.message)) << c.name;
    }
  }
}

// ---- renderer state ----------------------------------------------------------------

TEST(FrameRenderer, StartsEmptyWithAFont) {
  FrameRenderer r = ui_font();
  EXPECT_NE(r.font, nullptr);
  EXPECT_EQ(r.frame.width, 0u);
  EXPECT_TRUE(r.frame.pixels.empty());
  EXPECT_FALSE(r.last_revision);
}

TEST(FrameRenderer, BrokenFontBytesDoNotParse) {
  const uint8_t junk[] = {0, 1, 2, 3};
  EXPECT_FALSE(parse_ui_font(junk));
  EXPECT_TRUE(parse_ui_font(bundled_ui_font_bytes()));
}

TEST(FrameRenderer, ResetEmptiesCachesOnlyWhenPending) {
  FrameRenderer r = ui_font();
  r.glyph_cache[1] = {1};
  EXPECT_FALSE(reset_caches_if_pending(r));
  EXPECT_EQ(r.glyph_cache.size(), 1u);
  r.reset_count = 3;
  r.image_cache["a"] = nullptr;
  EXPECT_TRUE(reset_caches_if_pending(r));
  EXPECT_EQ(r.reset_count, 0u);
  EXPECT_TRUE(r.glyph_cache.empty());
  EXPECT_TRUE(r.image_cache.empty());
  EXPECT_FALSE(reset_caches_if_pending(r));
}

TEST(RenderScene, SizesTheFrameAndRecordsTheRevision) {
  FrameRenderer r = ui_font();
  Scene big = make_scene(6, 4, {1, 2, 3, 4});
  big.revision = 9;
  big.nodes = {box(1, {1, 1, 2, 2}, {200, 100, 50, 255})};
  render_scene(r, big);
  EXPECT_EQ(r.frame.width, 6u);
  EXPECT_EQ(r.frame.height, 4u);
  EXPECT_EQ(r.frame.pixels.size(), 96u);
  EXPECT_EQ(r.last_revision, 9u);
  EXPECT_EQ(pixel(r.frame, 0, 0), (std::vector<uint8_t>{1, 2, 3, 4}));  // background as stored
  EXPECT_EQ(pixel(r.frame, 2, 2), (std::vector<uint8_t>{200, 100, 50, 255}));

  // Shrinking keeps no stale pixels: everything not covered is background.
  Scene small = make_scene(3, 2, {7, 7, 7, 7});
  small.revision = 10;
  render_scene(r, small);
  EXPECT_EQ(r.frame.width, 3u);
  EXPECT_EQ(r.last_revision, 10u);
  EXPECT_EQ(r.frame.pixels, std::vector<uint8_t>(24, 7));

  render_scene(r, make_scene(0, 5));
  EXPECT_EQ(r.frame.height, 5u);
  EXPECT_TRUE(r.frame.pixels.empty());
}

TEST(RenderScene, OversizedSceneIsABrokenInvariant) {
  for (auto [w, h] : {std::pair{4097u, 4096u}, std::pair{2147483648u, 1u}}) {
    FrameRenderer r = ui_font();
    try {
      render_scene(r, make_scene(w, h));
      ADD_FAILURE() << "no panic for " << w << "x" << h;
    } catch (const Panic& p) {
      EXPECT_EQ(p.message,
                "frame exceeds dimension safety limit; call try_render for untrusted scenes");
    }
    EXPECT_FALSE(r.last_revision);
  }
}

TEST(TryRender, RefusedSceneLeavesTheRendererAsItWas) {
  FrameRenderer r = ui_font();
  Scene first = make_scene(4, 2, {5, 6, 7, 8});
  first.revision = 3;
  ASSERT_TRUE(try_render(r, first));
  const std::vector<uint8_t> drawn = r.frame.pixels;

  Scene dup = make_scene(8, 8);
  dup.revision = 4;
  dup.nodes = {box(7, {0, 0, 8, 8}, {1, 1, 1, 255}), box(7, {}, {})};
  const auto refused = try_render(r, dup);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "duplicate node id 7");
  EXPECT_EQ(try_render(r, make_scene(4097, 4096)).error().message(),
            "scene dimensions exceed raster bounds");
  EXPECT_EQ(r.frame.width, 4u);
  EXPECT_EQ(r.frame.pixels, drawn);
  EXPECT_EQ(r.last_revision, 3u);
}

// ---- rasterisation ---------------------------------------------------------------------

TEST(Rasterize, PaintsInZOrderWithinDamageOnly) {
  const Color red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255};
  Scene s = make_scene(8, 8);
  s.nodes = {box(1, {0, 0, 8, 8}, red, 5), box(2, {0, 0, 4, 4}, green, 0),
             box(3, {2, 2, 4, 4}, blue, 5)};
  FrameRenderer r = ui_font();
  render_scene(r, s);
  EXPECT_EQ(pixel(r.frame, 0, 0), bytes(red));   // z 5 over z 0
  EXPECT_EQ(pixel(r.frame, 3, 3), bytes(blue));  // later of equal z on top
  EXPECT_EQ(pixel(r.frame, 7, 7), bytes(red));

  // Damage outside the frame or empty changes nothing; a partial rectangle
  // only its own pixels.
  const std::vector<uint8_t> before = r.frame.pixels;
  Scene changed = s;
  changed.nodes[0] = box(1, {0, 0, 8, 8}, green, 5);
  const IntRect outside[] = {{8, 0, 4, 4}, {-4, -4, 4, 4}, {2, 2, 0, 3}};
  rasterize(r, changed, outside);
  EXPECT_EQ(r.frame.pixels, before);
  const IntRect corner[] = {{-5, -5, 6, 6}};  // clamps to the single pixel (0, 0)
  rasterize(r, changed, corner);
  EXPECT_EQ(pixel(r.frame, 0, 0), bytes(green));
  EXPECT_EQ(pixel(r.frame, 1, 0), bytes(red));
}

TEST(Rasterize, RepaintingAnyDamageMatchesAFullRender) {
  Scene s = make_scene(16, 12);
  s.nodes = {box(1, {2, 2, 10, 6}, {250, 10, 10, 128}),
             box(2, {5, 1, 6, 9}, {10, 250, 10, 200}, 1)};
  s.nodes[1].opacity = 90;
  SceneNode clipped = box(3, {0, 0, 16, 12}, {1, 1, 1, 255}, 2);
  clipped.clip = IntRect{20, 20, 5, 5};  // beside the frame: draws nothing
  SceneNode invisible = box(4, {0, 0, 16, 12}, {9, 9, 9, 255}, 3);
  invisible.opacity = 0;
  SceneNode moved = box(5, {0, 0, 3, 3}, {40, 50, 60, 255});
  moved.transform.tx = 12;
  moved.transform.ty = 8;
  s.nodes.push_back(clipped);
  s.nodes.push_back(invisible);
  s.nodes.push_back(moved);

  FrameRenderer full = ui_font();
  render_scene(full, s);
  EXPECT_EQ(pixel(full.frame, 13, 9), (std::vector<uint8_t>{40, 50, 60, 255}));
  EXPECT_EQ(pixel(full.frame, 1, 1), (std::vector<uint8_t>{10, 20, 30, 255}));

  FrameRenderer partial = ui_font();
  render_scene(partial, make_scene(16, 12, {99, 99, 99, 99}));
  const IntRect pieces[] = {{0, 0, 16, 5}, {0, 4, 7, 8}, {7, 5, 9, 7}};
  rasterize(partial, s, pieces);
  EXPECT_EQ(partial.frame.pixels, full.frame.pixels);
}

// A scene with every kind of node the paint loop treats differently:
// direct boxes, translucent and bordered boxes, rounded clips, text through
// the span path and under a transform, a shadow and a backdrop.
Scene busy_scene() {
  Scene s = make_scene(64, 48, {30, 40, 50, 255});
  s.nodes.push_back(box(1, {0, 0, 64, 48}, {200, 180, 160, 255}));
  SceneNode rounded = box(2, {4, 4, 30, 20}, {10, 120, 240, 255}, 1);
  rounded.rounded_clip = scene::RoundedClip{{4, 4, 30, 20}, 6};
  SceneNode bordered = box(3, {20, 10, 30, 20}, {250, 250, 250, 180}, 2);
  std::get<scene::Box>(bordered.primitive).border = Color{0, 0, 0, 255};
  std::get<scene::Box>(bordered.primitive).border_width = 2;
  SceneNode shadow;
  shadow.id = 4;
  shadow.bounds = {30, 26, 24, 16};
  shadow.primitive = scene::Shadow{{0, 0, 0, 160}, 4, 6};
  shadow.z = 1;
  SceneNode label;
  label.id = 5;
  label.bounds = {6, 26, 50, 14};
  label.primitive = scene::UiText{"Hello ok", {20, 20, 20, 255}, 12};
  label.z = 3;
  label.rounded_clip = scene::RoundedClip{{6, 26, 40, 14}, 5};
  SceneNode mono;
  mono.id = 6;
  mono.bounds = {2, 34, 40, 12};
  mono.primitive = scene::Text{"ls -la", {0, 90, 0, 255}, 11};
  mono.z = 3;
  mono.opacity = 200;
  SceneNode turned = mono;
  turned.id = 7;
  turned.transform = scene::Transform{724, 724, -724, 724, 40, 0};
  SceneNode glass;
  glass.id = 8;
  glass.bounds = {36, 4, 20, 16};
  glass.primitive = scene::Backdrop{4, 3};
  glass.z = 4;
  s.nodes.insert(s.nodes.end(), {rounded, bordered, shadow, label, mono, turned, glass});
  return s;
}

TEST(Rasterize, RepaintingDamageOfABusySceneMatchesAFullRender) {
  const Scene s = busy_scene();
  FrameRenderer full = ui_font();
  render_scene(full, s);
  // The scene draws something other than its background and its base box.
  EXPECT_NE(pixel(full.frame, 10, 10), pixel(full.frame, 60, 44));

  struct Case {
    const char* what;
    std::vector<IntRect> damage;
    IntRect must_repaint;  // besides the damage itself
  };
  const Case cases[] = {
      {"whole frame", {{0, 0, 64, 48}}, {}},
      // Inside the backdrop: grows over its sampling region (bounds + 9).
      {"one backdrop pixel", {{40, 8, 1, 1}}, {27, 0, 37, 29}},
      {"crosses every node", {{30, 0, 4, 48}, {0, 20, 64, 3}}, {}},
      {"scattered", {{5, 27, 7, 5}, {33, 30, 9, 9}, {50, 2, 3, 30}}, {}},
      {"partly off the frame", {{-10, -10, 20, 20}, {60, 44, 100, 100}}, {}},
  };
  const auto inside = [](const IntRect& r, uint32_t x, uint32_t y) {
    return int64_t{x} >= r.x && int64_t{x} < int64_t{r.x} + r.width && int64_t{y} >= r.y &&
           int64_t{y} < int64_t{r.y} + r.height;
  };
  for (const Case& c : cases) {
    // Repaint over a scribbled frame: every pixel must be either untouched
    // or exactly what the full render has, and all damaged ones the latter.
    FrameRenderer partial = ui_font();
    render_scene(partial, s);
    for (size_t k = 0; k < partial.frame.pixels.size(); ++k) {
      partial.frame.pixels[k] = static_cast<uint8_t>(k * 37 + 11);
    }
    const RgbaFrame scribble = partial.frame;
    rasterize(partial, s, c.damage);
    for (uint32_t y = 0; y < 48; ++y) {
      for (uint32_t x = 0; x < 64; ++x) {
        bool damaged = inside(c.must_repaint, x, y);
        for (const IntRect& r : c.damage) damaged = damaged || inside(r, x, y);
        const auto got = pixel(partial.frame, x, y), want = pixel(full.frame, x, y);
        if (damaged) {
          ASSERT_EQ(got, want) << c.what << " at " << x << "," << y;
        } else if (got != want) {
          ASSERT_EQ(got, pixel(scribble, x, y)) << c.what << " at " << x << "," << y;
        }
      }
    }
  }
  // Drawn twice with one renderer (caches warm): the same bytes.
  FrameRenderer again = ui_font();
  render_scene(again, s);
  render_scene(again, s);
  EXPECT_EQ(again.frame.pixels, full.frame.pixels);
}

TEST(Rasterize, InvisibleAndClippedAwayNodesChangeNothing) {
  Scene base = make_scene(32, 24);
  FrameRenderer expected = ui_font();
  render_scene(expected, base);
  const Scene busy = busy_scene();
  for (const SceneNode& source : busy.nodes) {
    SceneNode hidden = source;
    hidden.opacity = 0;
    SceneNode beside = source;
    beside.clip = IntRect{int32_t(source.bounds.x + 200), 0, 10, 10};
    for (const SceneNode& node : {hidden, beside}) {
      Scene s = base;
      s.nodes = {node};
      FrameRenderer r = ui_font();
      render_scene(r, s);
      EXPECT_EQ(r.frame.pixels, expected.frame.pixels) << "node " << node.id;
    }
  }
}

// A kept frame follows a run of scenes: each step must leave exactly the
// pixels of a fresh full render, repaint as little as it can, and keep the
// pixel buffer while the viewport keeps its size.
TEST(DrawFrame, KeptFrameMatchesAFullRenderAndRepaintsOnlyWhatChanged) {
  const Color red{255, 0, 0, 255}, teal{0, 128, 128, 200};
  Scene base = make_scene(16, 12);
  base.nodes = {box(1, {1, 1, 6, 6}, red), box(2, {8, 2, 5, 5}, teal, 1)};
  Scene moved = base;
  moved.nodes[1].bounds = IntRect{9, 4, 5, 5};
  Scene relabelled = moved;  // another revision, same picture
  relabelled.revision = 7;
  Scene wider = base;
  wider.width = 20;

  struct Step {
    const char* what;
    const Scene* scene;
    bool reset_caches;
    FrameUpdate update;
    bool same_buffer;
  };
  const Step steps[] = {
      {"first draw", &base, false, FrameUpdate::full, false},
      {"same scene", &base, false, FrameUpdate::unchanged, true},
      {"node moved", &moved, false, FrameUpdate::partial, true},
      {"only the revision", &relabelled, false, FrameUpdate::unchanged, true},
      {"caches emptied", &relabelled, true, FrameUpdate::full, true},
      {"resized", &wider, false, FrameUpdate::full, false},
      {"back", &base, false, FrameUpdate::full, false},
  };
  FrameRenderer renderer = ui_font();
  FrameTarget target;
  for (const Step& step : steps) {
    if (step.reset_caches) renderer.reset_count = 1;
    const uint8_t* buffer = target.frame.pixels.data();
    EXPECT_EQ(draw_frame(renderer, target, *step.scene), step.update) << step.what;
    if (step.same_buffer) {
      EXPECT_EQ(target.frame.pixels.data(), buffer) << step.what;
    }
    FrameRenderer fresh = ui_font();
    render_scene(fresh, *step.scene);
    EXPECT_EQ(target.frame.width, fresh.frame.width) << step.what;
    EXPECT_EQ(target.frame.pixels, fresh.frame.pixels) << step.what;
  }
  EXPECT_TRUE(renderer.frame.pixels.empty());  // the renderer's own frame is untouched
}

TEST(DamageBetween, WholeFrameForANewLayoutElseTheChangedNodes) {
  Scene a = make_scene(10, 10);
  a.nodes = {box(1, {0, 0, 2, 2}, {1, 1, 1, 255}), box(2, {5, 5, 2, 2}, {2, 2, 2, 255})};
  Scene b = a;
  b.nodes[1].bounds = IntRect{6, 6, 3, 3};
  EXPECT_TRUE(damage_between(a, a).empty());
  EXPECT_EQ(damage_between(a, b), (std::vector<IntRect>{{5, 5, 2, 2}, {6, 6, 3, 3}}));
  Scene reordered = a;
  std::swap(reordered.nodes[0], reordered.nodes[1]);
  Scene repainted = a;
  repainted.background = {0, 0, 0, 255};
  for (const Scene* other : {&reordered, &repainted}) {
    EXPECT_EQ(damage_between(a, *other), (std::vector<IntRect>{{0, 0, 10, 10}}));
  }
}

// ---- graphics host rendering -------------------------------------------------------------

TEST(GraphicsHostRender, RendersFreshFramesAndReportsCheckFailures) {
  auto host = make_graphics_host();
  Scene s = make_scene(5, 3);
  s.nodes = {box(1, {1, 0, 2, 2}, {255, 255, 255, 255})};
  auto rgba = host->render_rgba(s);
  ASSERT_TRUE(rgba) << rgba.error();
  EXPECT_EQ(rgba->width, 5u);
  EXPECT_EQ(rgba->height, 3u);
  FrameRenderer r = ui_font();
  render_scene(r, s);
  EXPECT_EQ(rgba->rgba, r.frame.pixels);
  EXPECT_EQ(host->render_rgba(s), rgba);

  auto png = host->render_png(s);
  ASSERT_TRUE(png) << png.error();
  EXPECT_EQ(host->decode_image(*png), rgba);

  Scene dup = s;
  dup.nodes.push_back(box(1, {}, {}));
  for (const std::string& error : {host->render_rgba(dup).error(), host->render_png(dup).error()}) {
    EXPECT_EQ(error, "duplicate node id 1");
  }
  EXPECT_EQ(host->render_rgba(make_scene(4097, 4096)).error(),
            "scene dimensions exceed raster bounds");
  // A side of 0 passes the scene check but has no PNG form.
  EXPECT_TRUE(host->render_rgba(make_scene(0, 3)));
  auto empty_png = host->render_png(make_scene(0, 3));
  ASSERT_FALSE(empty_png);
  EXPECT_FALSE(empty_png.error().empty());
}

}  // namespace
}  // namespace zl::render
