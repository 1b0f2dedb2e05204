// Sealing: node and scene revisions are fingerprints of exact texts, stable
// across sealing twice, and each change reaches only what it should.

#include "scene/revision.hpp"

#include <gtest/gtest.h>

#include <string>

#include "common/state_hasher.hpp"

namespace zl::scene {
namespace {

SceneNode region(uint64_t id, std::optional<std::string> interaction = std::nullopt) {
  SceneNode n;
  n.id = id;
  n.bounds = {10, 20, 30, 40};
  n.primitive = Region{};
  n.interaction = std::move(interaction);
  return n;
}

SceneNode image_node(uint64_t id, std::vector<uint8_t> rgba) {
  SceneNode n;
  n.id = id;
  n.bounds = {0, 0, 1, 1};
  n.primitive = Image{1, 1, std::move(rgba)};
  return n;
}

Scene screen(std::vector<SceneNode> nodes) {
  Scene s;
  s.width = 1024;
  s.height = 768;
  s.background = {0, 0, 0, 255};
  s.nodes = std::move(nodes);
  return s;
}

constexpr std::string_view k_region_text =
    R"({"id":7,"bounds":{"x":10,"y":20,"width":30,"height":40},"primitive":{"kind":"region"},)"
    R"("semantic":null,"interaction":"shell:search","clip":null,)"
    R"("transform":{"a":1024,"b":0,"c":0,"d":1024,"tx":0,"ty":0},"z":3,"opacity":255})";

TEST(Seal, RevisionsAreFingerprintsOfTheCanonicalTexts) {
  SceneNode node = region(7, "shell:search");
  node.z = 3;
  Scene s = screen({node});
  seal(s);
  EXPECT_EQ(s.nodes[0].revision, fingerprint(k_region_text));
  const std::string scene_text = R"([1024,768,[0,0,0,255],"deja_vu",[],null,[],[[7,)" +
                                 std::to_string(s.nodes[0].revision) + "]]]";
  const uint64_t r1 = fingerprint(scene_text);
  EXPECT_EQ(s.revision, r1);

  // Scroll panes are folded in on top of the first fingerprint.
  ScrollArea pane;
  pane.target = "pane:list";
  pane.bounds = {0, 0, 5, 5};
  pane.offset = -3;
  pane.extent = 40;
  s.scrolls = {pane};
  seal(s);
  EXPECT_EQ(s.revision,
            fingerprint("[" + std::to_string(r1) +
                        R"(,[{"target":"pane:list","bounds":{"x":0,"y":0,"width":5,"height":5},)"
                        R"("offset":-3,"extent":40}]])"));
}

TEST(Seal, ImagePixelsEnterAsRawBytes) {
  Scene s = screen({image_node(1, {255, 0, 'A', 7})});
  seal(s);
  EXPECT_EQ(
      s.nodes[0].revision,
      fingerprint(std::string(R"({"id":1,"bounds":{"x":0,"y":0,"width":1,"height":1},)"
                              R"("primitive":{"kind":"image","width":1,"height":1,"rgba":[]},)"
                              R"("semantic":null,"interaction":null,"clip":null,)"
                              R"("transform":{"a":1024,"b":0,"c":0,"d":1024,"tx":0,"ty":0},)"
                              R"("z":0,"opacity":255})") +
                  std::string("\xff\x00"
                              "A\x07",
                              4)));
}

TEST(Seal, ChangesReachOnlyTheirOwnRevisions) {
  const Scene base = screen({region(1, "window:1:focus"), image_node(2, {1, 2, 3, 4}), region(3)});
  Scene sealed = base;
  seal(sealed);
  for (const SceneNode& node : sealed.nodes) EXPECT_EQ(node.revision % 2, 1u);
  EXPECT_EQ(sealed.revision % 2, 1u);

  Scene again = sealed;
  seal(again);
  EXPECT_EQ(again, sealed) << "sealing twice";

  Scene rebuilt = base;
  seal(rebuilt);
  EXPECT_EQ(rebuilt, sealed) << "same content";

  Scene pixel = base;
  std::get<Image>(pixel.nodes[1].primitive).rgba[0] = 9;
  seal(pixel);
  EXPECT_EQ(pixel.nodes[0].revision, sealed.nodes[0].revision);
  EXPECT_NE(pixel.nodes[1].revision, sealed.nodes[1].revision);
  EXPECT_EQ(pixel.nodes[2].revision, sealed.nodes[2].revision);
  EXPECT_NE(pixel.revision, sealed.revision);

  Scene reordered = base;
  std::swap(reordered.nodes[0], reordered.nodes[2]);
  seal(reordered);
  EXPECT_EQ(reordered.nodes[2].revision, sealed.nodes[0].revision);
  EXPECT_EQ(reordered.nodes[0].revision, sealed.nodes[2].revision);
  EXPECT_NE(reordered.revision, sealed.revision);

  Scene scrolled = base;
  scrolled.scrolls.emplace_back().target = "pane";
  seal(scrolled);
  for (size_t i = 0; i < base.nodes.size(); ++i)
    EXPECT_EQ(scrolled.nodes[i].revision, sealed.nodes[i].revision);
  EXPECT_NE(scrolled.revision, sealed.revision);
}

}  // namespace
}  // namespace zl::scene
