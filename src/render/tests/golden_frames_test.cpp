// Whole frames of small hand-built scenes, pinned by the SHA-256 of their
// RGBA pixels, so any change to what the renderer draws shows up here. Each
// frame is also kept as a PNG in golden/ for a person to look at; run the
// suite with ZL_WRITE_GOLDEN=1 to rewrite those files after an intended
// change, then update the digests below.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/digest.hpp"
#include "render/frame_renderer.hpp"
#include "render/png_codec.hpp"
#include "render/render_entry.hpp"

namespace zl::render {
namespace {

using scene::Color;
using scene::IntRect;
using scene::Scene;
using scene::SceneNode;

constexpr Color k_ink{20, 24, 32, 255};
constexpr Color k_paper{250, 250, 246, 255};

SceneNode make_node(uint64_t id, IntRect bounds, scene::Primitive primitive, int32_t z = 0) {
  SceneNode node;
  node.id = id;
  node.bounds = bounds;
  node.primitive = std::move(primitive);
  node.z = z;
  return node;
}

Scene make_scene(uint32_t width, uint32_t height, Color background) {
  Scene s;
  s.width = width;
  s.height = height;
  s.background = background;
  return s;
}

// One line of interface text per script the font pack draws, each in its own
// row so a misplaced or missing glyph is easy to spot in the picture.
Scene scripts_scene() {
  struct Line {
    const char* text;
    scene::Lang lang;
  };
  const Line lines[] = {
      {"Latin: The quick brown fox jumps", scene::Lang::none},
      {"Greek: Καλημέρα κόσμε", scene::Lang::none},
      {"Cyrillic: Привет, мир", scene::Lang::none},
      {"Armenian: Բարեւ աշխարհ", scene::Lang::none},
      {"Georgian: გამარჯობა", scene::Lang::none},
      {"Arabic: مرحبا بالعالم", scene::Lang::none},
      {"Hebrew: שלום עולם", scene::Lang::none},
      {"Devanagari: नमस्ते दुनिया", scene::Lang::none},
      {"Bengali: নমস্কার বিশ্ব", scene::Lang::none},
      {"Tamil: வணக்கம் உலகம்", scene::Lang::none},
      {"Gurmukhi: ਸਤਿ ਸ੍ਰੀ ਅਕਾਲ", scene::Lang::none},
      {"Gujarati: નમસ્તે દુનિયા", scene::Lang::none},
      {"Thai: สวัสดีชาวโลก", scene::Lang::none},
      {"Lao: ສະບາຍດີ", scene::Lang::none},
      {"Khmer: សួស្តី​ពិភពលោក", scene::Lang::none},
      {"Myanmar: မင်္ဂလာပါ", scene::Lang::none},
      {"Sinhala: ආයුබෝවන්", scene::Lang::none},
      {"Ethiopic: ሰላም ለዓለም", scene::Lang::none},
      {"Chinese: 你好，世界 骨", scene::Lang::zh_hans},
      {"Chinese: 你好，世界 骨", scene::Lang::zh_hant},
      {"Japanese: こんにちは世界 骨", scene::Lang::ja},
      {"Korean: 안녕하세요 세계", scene::Lang::ko},
  };
  const uint32_t row = 24;
  Scene s = make_scene(420, row * std::size(lines) + 8, k_paper);
  uint64_t id = 1;
  int32_t y = 4;
  for (const Line& line : lines) {
    s.nodes.push_back(
        make_node(id++, {8, y, 404, row}, scene::UiText{line.text, k_ink, 16, false, line.lang}));
    y += static_cast<int32_t>(row);
  }
  // Bold and italic variants of the interface face.
  s.nodes.back().bounds.width = 200;
  s.nodes.push_back(make_node(id++, {220, y - static_cast<int32_t>(row), 200, row},
                              scene::UiTextBold{"Bold Жж", k_ink, 16, true}));
  return s;
}

Scene emoji_scene() {
  Scene s = make_scene(260, 48, {255, 255, 255, 255});
  // A family joined by zero-width joiners, a skin tone, a flag, a keycap and
  // a heart with its emoji selector, between plain letters.
  s.nodes.push_back(make_node(
      1, {6, 8, 250, 34},
      scene::UiText{"a 👩‍👩‍👧 👍🏽 🇯🇵 1️⃣ ❤️ z", k_ink, 22}));
  return s;
}

Scene rounded_box_scene() {
  Scene s = make_scene(160, 110, {236, 240, 244, 255});
  s.nodes.push_back(make_node(1, {24, 26, 112, 70}, scene::Shadow{{0, 0, 0, 140}, 12, 8}));
  scene::RoundedBox card{{255, 255, 255, 255}, Color{40, 110, 220, 255}, 2, 12};
  s.nodes.push_back(make_node(2, {20, 18, 112, 70}, card, 1));
  s.nodes.push_back(make_node(3, {32, 40, 90, 20}, scene::UiText{"Card", k_ink, 14}, 2));
  return s;
}

// Rows of the monospace face as a terminal shows them: plain text, wide
// characters that take two columns, and an emoji.
Scene terminal_scene() {
  const char* rows[] = {
      "$ ls -la",
      "drwxr-xr-x 2 user 4096 docs",
      "漢字かな 한글 ＡＢ|",
      "wide: 中文 end|",
      "emoji 🙂 ok|",
      "ab│cd ─┼─ ▒▓█",
  };
  const uint32_t row = 18;
  Scene s = make_scene(300, row * std::size(rows) + 8, {24, 26, 30, 255});
  uint64_t id = 1;
  int32_t y = 4;
  for (const char* text : rows) {
    s.nodes.push_back(
        make_node(id++, {6, y, 288, row}, scene::Text{text, {210, 215, 220, 255}, 14}));
    y += static_cast<int32_t>(row);
  }
  return s;
}

Scene path_scene() {
  Scene s = make_scene(120, 100, {255, 255, 255, 255});
  scene::Path star;
  star.points = {{50, 0},  {61, 35}, {98, 35}, {68, 57}, {79, 92},
                 {50, 70}, {21, 92}, {32, 57}, {2, 35},  {39, 35}};
  star.fill = Color{250, 200, 30, 255};
  star.stroke = Color{120, 60, 0, 255};
  star.stroke_width = 2;
  star.closed = true;
  s.nodes.push_back(make_node(1, {10, 4, 100, 94}, star));
  scene::Path zigzag;
  zigzag.points = {{0, 20}, {20, 0}, {40, 20}, {60, 0}, {80, 20}, {100, 0}};
  zigzag.stroke = Color{30, 90, 200, 200};
  zigzag.stroke_width = 3;
  s.nodes.push_back(make_node(2, {10, 70, 100, 24}, zigzag, 1));
  return s;
}

Scene image_scene() {
  Scene s = make_scene(140, 80, {200, 200, 200, 255});
  // A 4 x 4 picture with distinct corners and a translucent column, scaled
  // up so each source pixel becomes a 16 x 16 block.
  scene::Image picture{4, 4, {}};
  for (uint32_t y = 0; y < 4; ++y) {
    for (uint32_t x = 0; x < 4; ++x) {
      const bool dark = (x + y) % 2 == 0;
      picture.rgba.insert(picture.rgba.end(),
                          {static_cast<uint8_t>(x * 80), static_cast<uint8_t>(y * 80),
                           static_cast<uint8_t>(dark ? 40 : 220),
                           static_cast<uint8_t>(x == 3 ? 128 : 255)});
    }
  }
  s.nodes.push_back(make_node(1, {8, 8, 64, 64}, picture));
  s.nodes.push_back(
      make_node(2, {84, 12, 24, 24}, scene::Symbol{"symbol/gear", {40, 40, 40, 255}}));
  s.nodes.push_back(
      make_node(3, {84, 44, 24, 24}, scene::Symbol{"symbol/check", {0, 140, 60, 255}}));
  s.nodes.push_back(make_node(4, {112, 12, 24, 24}, scene::AssetImage{"icon/terminal"}));
  return s;
}

std::string hex(const Sha256Digest& digest) {
  std::string out;
  char buf[3];
  for (uint8_t b : digest) {
    std::snprintf(buf, sizeof buf, "%02x", b);
    out += buf;
  }
  return out;
}

std::filesystem::path golden_dir() {
  return std::filesystem::path(__FILE__).parent_path() / "golden";
}

bool writing_golden() {
  const char* flag = std::getenv("ZL_WRITE_GOLDEN");
  return flag != nullptr && std::string_view(flag) == "1";
}

TEST(GoldenFrames, PixelsMatchTheirDigests) {
  struct Golden {
    const char* name;
    Scene scene;
    const char* sha256;
  };
  const Golden goldens[] = {
      {"scripts", scripts_scene(),
       "4122e1e8fb5acf01373fe73132307aa4376dab8ae13158e7094e0e8180d2ff02"},
      {"emoji", emoji_scene(), "46b8dbe5b29adcd1bce7862ecad9ed15e15841e49248eafc74d4af49e14619c9"},
      {"rounded_box_shadow", rounded_box_scene(),
       "d6c99e0749220670e5283efeb45e97d3c65ea9e460841dc8027c69596863e1c4"},
      {"terminal_grid", terminal_scene(),
       "78c179000d39248d0c67758e56c5963de513e778482b51aedfaae027238c4d5e"},
      {"path", path_scene(), "9bee2cfc18e507ef0b0bd65823d2bb6429da951fb71bd28f23f8b3ecca3fe930"},
      {"image", image_scene(), "9039d844c375dde3acc0870b3f99b6386190d53657e38b31a7d4bf11b01f042d"},
  };
  for (const Golden& g : goldens) {
    FrameRenderer renderer = ui_font();
    const auto drawn = try_render(renderer, g.scene);
    ASSERT_TRUE(drawn) << g.name << ": " << drawn.error().message();
    const std::vector<uint8_t> pixels = renderer.frame.pixels;
    const std::string digest =
        hex(sha256(std::string_view(reinterpret_cast<const char*>(pixels.data()), pixels.size())));
    if (writing_golden()) {
      const auto png = encode_png(renderer.frame.width, renderer.frame.height, pixels);
      ASSERT_TRUE(png) << g.name << ": " << png.error();
      std::filesystem::create_directories(golden_dir());
      std::ofstream out(golden_dir() / (std::string(g.name) + ".png"), std::ios::binary);
      out.write(reinterpret_cast<const char*>(png->data()),
                static_cast<std::streamsize>(png->size()));
      ASSERT_TRUE(out.good()) << g.name;
    }
    EXPECT_EQ(digest, g.sha256) << g.name;

    // A second frame from the same renderer, caches warm, is the same frame.
    render_scene(renderer, g.scene);
    EXPECT_EQ(renderer.frame.pixels, pixels) << g.name << " redrawn";
  }
}

// ---- repainting only the damage ------------------------------------------------------

// Two windows on a desktop, each a rounded frame with a title and a label,
// a glass panel that blurs what lies under it, and a menu bar.
Scene desktop_scene() {
  Scene s = make_scene(200, 140, {60, 70, 90, 255});
  s.nodes.push_back(
      make_node(1, {0, 0, 200, 16}, scene::Box{{30, 30, 36, 255}, std::nullopt, 0}, 1));
  s.nodes.push_back(make_node(2, {4, 1, 120, 14},
                              scene::UiText{"Files  Edit  View", {230, 230, 230, 255}, 11}, 2));
  // Window A.
  s.nodes.push_back(make_node(10, {14, 26, 110, 80}, scene::Shadow{{0, 0, 0, 120}, 8, 6}, 10));
  s.nodes.push_back(make_node(11, {10, 22, 110, 80},
                              scene::RoundedBox{{245, 245, 245, 255}, Color{90, 90, 90, 255}, 1, 8},
                              11));
  s.nodes.push_back(make_node(12, {18, 26, 90, 16}, scene::UiTextBold{"Notes", k_ink, 12}, 12));
  s.nodes.push_back(make_node(13, {18, 48, 96, 16}, scene::UiText{"Buy milk", k_ink, 12}, 12));
  s.nodes.push_back(
      make_node(14, {18, 70, 40, 20}, scene::Box{{40, 120, 220, 255}, std::nullopt, 0}, 12));
  // Window B, overlapping A.
  s.nodes.push_back(make_node(20, {84, 50, 110, 80}, scene::Shadow{{0, 0, 0, 120}, 8, 6}, 20));
  s.nodes.push_back(make_node(21, {80, 46, 110, 80},
                              scene::RoundedBox{{30, 32, 36, 255}, Color{0, 0, 0, 255}, 1, 8}, 21));
  s.nodes.push_back(
      make_node(22, {88, 52, 96, 16}, scene::Text{"$ make 漢字", {200, 220, 200, 255}, 12}, 22));
  s.nodes.push_back(
      make_node(23, {88, 72, 96, 16}, scene::Text{"ok", {200, 220, 200, 255}, 12}, 22));
  // Glass over the corner where both windows meet.
  s.nodes.push_back(make_node(30, {60, 90, 50, 30}, scene::Backdrop{6, 4}, 30));
  return s;
}

SceneNode& node_by_id(Scene& s, uint64_t id) {
  for (SceneNode& n : s.nodes) {
    if (n.id == id) return n;
  }
  throw std::logic_error("no node " + std::to_string(id));
}

TEST(GoldenFrames, RepaintingOnlyTheDamageMatchesAFullPaint) {
  struct Case {
    const char* what;
    void (*change)(Scene&);
  };
  const Case cases[] = {
      {"label text",
       [](Scene& s) { std::get<scene::UiText>(node_by_id(s, 13).primitive).text = "Buy bread"; }},
      {"box colour",
       [](Scene& s) {
         std::get<scene::Box>(node_by_id(s, 14).primitive).fill = {220, 40, 40, 255};
       }},
      {"node moved",
       [](Scene& s) {
         node_by_id(s, 14).bounds = {60, 100, 40, 20};
       }},
      {"node beside the glass moved", [](Scene& s) { node_by_id(s, 23).bounds.x += 30; }},
      {"node removed",
       [](Scene& s) {
         std::erase_if(s.nodes, [](const SceneNode& n) { return n.id == 13; });
       }},  // a new node list: the whole frame is the damage
      {"opacity", [](Scene& s) { node_by_id(s, 21).opacity = 150; }},
      {"window under the glass faded", [](Scene& s) { node_by_id(s, 11).opacity = 90; }},
      {"window raised",
       [](Scene& s) {
         for (uint64_t id : {10, 11, 12, 13, 14}) node_by_id(s, id).z += 20;
       }},
  };
  const Scene before = desktop_scene();
  for (const Case& c : cases) {
    Scene after = before;
    c.change(after);
    after.revision = before.revision + 1;

    FrameRenderer renderer = ui_font();
    FrameTarget target;
    ASSERT_EQ(draw_frame(renderer, target, before), FrameUpdate::full) << c.what;
    // Only the damage is repainted: a full redraw would match trivially.
    EXPECT_EQ(draw_frame(renderer, target, after), FrameUpdate::partial) << c.what;

    FrameRenderer fresh = ui_font();
    render_scene(fresh, after);
    ASSERT_EQ(target.frame.pixels.size(), fresh.frame.pixels.size()) << c.what;
    EXPECT_TRUE(target.frame.pixels == fresh.frame.pixels) << c.what;
  }
}

}  // namespace
}  // namespace zl::render
