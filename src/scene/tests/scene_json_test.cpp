// The scene dictionary text: key order, presence rules and number forms.

#include "scene/scene_json.hpp"

#include <gtest/gtest.h>

#include <string>

#include "common/json_writer.hpp"

namespace zl::scene {
namespace {

std::string node_text(const SceneNode& node) {
  json::Writer w;
  write_node(w, node);
  return w.take();
}

std::string primitive_text(const Primitive& primitive) {
  SceneNode node;
  node.primitive = primitive;
  const std::string text = node_text(node);
  const std::string start = "\"primitive\":";
  const size_t from = text.find(start) + start.size();
  const size_t to = text.find(",\"semantic\":");
  return text.substr(from, to - from);
}

constexpr const char* k_identity = R"("transform":{"a":1024,"b":0,"c":0,"d":1024,"tx":0,"ty":0})";

TEST(SceneNodeText, PlainBoxHasOnlyTheAlwaysPresentKeys) {
  SceneNode node;
  node.id = 7;
  node.bounds = {10, 20, 30, 40};
  node.primitive = Box{{1, 2, 3, 255}, std::nullopt, 0};
  node.z = 3;
  EXPECT_EQ(
      node_text(node),
      std::string(R"({"id":7,"bounds":{"x":10,"y":20,"width":30,"height":40},)"
                  R"("primitive":{"kind":"box","fill":[1,2,3,255],"border":null,"border_width":0},)"
                  R"("semantic":null,"interaction":null,"clip":null,)") +
          k_identity + R"(,"z":3,"opacity":255})");
}

TEST(SceneNodeText, EveryOptionalMemberInOrder) {
  SceneNode node;
  node.id = 18446744073709551615u;
  node.bounds = {-12, -2147483647 - 1, 4294967295u, 0};
  node.primitive = Region{};
  node.semantic = Semantic{"button", "OK", "yes", true, false};
  node.interaction = "window:3:close";
  node.clip = IntRect{0, 0, 5, 6};
  node.rounded_clip = RoundedClip{{1, 2, 3, 4}, 8};
  node.transform = {-1024, 1, 2, 512, -5, 6};
  node.z = -4;
  node.opacity = 0;
  node.window = 3;
  node.state = NodeState{true, false, std::nullopt, true};
  node.line = TextLine{2, true, 9, 41, "main"};
  node.revision = 1;
  EXPECT_EQ(
      node_text(node),
      R"({"id":18446744073709551615,"bounds":{"x":-12,"y":-2147483648,"width":4294967295,"height":0},)"
      R"("primitive":{"kind":"region"},)"
      R"("semantic":{"role":"button","label":"OK","value":"yes","disabled":true,"focusable":false},)"
      R"("interaction":"window:3:close","clip":{"x":0,"y":0,"width":5,"height":6},)"
      R"("rounded_clip":{"rect":{"x":1,"y":2,"width":3,"height":4},"radius":8},)"
      R"("transform":{"a":-1024,"b":1,"c":2,"d":512,"tx":-5,"ty":6},"z":-4,"opacity":0,)"
      R"("window":3,"state":{"checked":true,"selected":false,"focused":true},)"
      R"("line":{"logical":2,"continuation":true,"offset":9,"wrapped_from":41,"pane":"main"},)"
      R"("revision":1})");
}

TEST(SceneNodeText, OptionalMembersLeftOutOneByOne) {
  struct Case {
    const char* name;
    void (*set)(SceneNode&);
    const char* tail;  // the text after "opacity":255
  };
  const Case cases[] = {
      {"revision 0 leaves no key", [](SceneNode& n) { n.revision = 0; }, "}"},
      {"revision 1", [](SceneNode& n) { n.revision = 1; }, R"(,"revision":1})"},
      {"state with only focused false", [](SceneNode& n) { n.state = NodeState{}; },
       R"(,"state":{"focused":false}})"},
      {"checked false is written, not dropped",
       [](SceneNode& n) {
         n.state = NodeState{false, std::nullopt, std::nullopt, false};
       },
       R"(,"state":{"checked":false,"focused":false}})"},
      {"expanded alone",
       [](SceneNode& n) {
         n.state = NodeState{std::nullopt, std::nullopt, true, true};
       },
       R"(,"state":{"expanded":true,"focused":true}})"},
      {"line without wrap or pane",
       [](SceneNode& n) {
         n.line = TextLine{0, false, 0, {}, {}};
       },
       R"(,"line":{"logical":0,"continuation":false,"offset":0}})"},
      {"line with pane only",
       [](SceneNode& n) {
         n.line = TextLine{1, false, 2, {}, "p"};
       },
       R"(,"line":{"logical":1,"continuation":false,"offset":2,"pane":"p"}})"},
      {"window 0 is present", [](SceneNode& n) { n.window = 0; }, R"(,"window":0})"},
  };
  for (const Case& c : cases) {
    SceneNode node;
    node.primitive = Region{};
    c.set(node);
    const std::string text = node_text(node);
    const std::string opacity = R"("opacity":255)";
    EXPECT_EQ(text.substr(text.find(opacity) + opacity.size()), c.tail) << c.name;
  }
}

TEST(SceneNodeText, SemanticWithoutValueWritesNull) {
  SceneNode node;
  node.primitive = Region{};
  node.semantic = Semantic{"", "", std::nullopt, false, true};
  EXPECT_NE(
      node_text(node).find(
          R"("semantic":{"role":"","label":"","value":null,"disabled":false,"focusable":true},)"),
      std::string::npos);
}

TEST(SceneNodeText, EachPrimitiveKind) {
  const Color c{10, 20, 30, 40};
  struct Case {
    Primitive primitive;
    const char* text;
  };
  const Case cases[] = {
      {Box{c, Color{1, 2, 3, 4}, 2},
       R"({"kind":"box","fill":[10,20,30,40],"border":[1,2,3,4],"border_width":2})"},
      {RoundedBox{c, std::nullopt, 1, 6},
       R"({"kind":"rounded_box","fill":[10,20,30,40],"border":null,"border_width":1,"radius":6})"},
      {UiText{"hi", c, 14, false, Lang::none},
       R"({"kind":"ui_text","text":"hi","color":[10,20,30,40],"size":14})"},
      {UiText{"", c, 0, true, Lang::ko},
       R"({"kind":"ui_text","text":"","color":[10,20,30,40],"size":0,"italic":true,"lang":"ko"})"},
      {UiTextBold{"b", c, 65535, false, Lang::zh_hans},
       R"({"kind":"ui_text_bold","text":"b","color":[10,20,30,40],"size":65535,"lang":"zh-Hans"})"},
      {UiTextBold{"b", c, 12, true, Lang::zh_hant},
       R"({"kind":"ui_text_bold","text":"b","color":[10,20,30,40],"size":12,"italic":true,"lang":"zh-Hant"})"},
      {UiText{"j", c, 12, false, Lang::ja},
       R"({"kind":"ui_text","text":"j","color":[10,20,30,40],"size":12,"lang":"ja"})"},
      {Text{"t", c, 9}, R"({"kind":"text","text":"t","color":[10,20,30,40],"size":9})"},
      {AssetImage{"icons/folder"}, R"({"kind":"asset_image","asset":"icons/folder"})"},
      {Shadow{c, 4, 8}, R"({"kind":"shadow","color":[10,20,30,40],"radius":4,"blur":8})"},
      {Image{1, 1, {255, 0, 128, 7}},
       R"({"kind":"image","width":1,"height":1,"rgba":[255,0,128,7]})"},
      {Image{0, 5, {}}, R"({"kind":"image","width":0,"height":5,"rgba":[]})"},
      {Path{{{0, 0}, {10, -3}}, c, std::nullopt, 2, true},
       R"({"kind":"path","points":[[0,0],[10,-3]],"fill":[10,20,30,40],"stroke":null,"stroke_width":2,"closed":true})"},
      {Path{},
       R"({"kind":"path","points":[],"fill":null,"stroke":null,"stroke_width":0,"closed":false})"},
      {Symbol{"check", c}, R"({"kind":"symbol","asset":"check","color":[10,20,30,40]})"},
      {Backdrop{12, 24}, R"({"kind":"backdrop","radius":12,"blur":24})"},
      {Region{}, R"({"kind":"region"})"},
  };
  for (const Case& c : cases) EXPECT_EQ(primitive_text(c.primitive), c.text);
}

TEST(SceneNodeText, TextEscapes) {
  struct Case {
    const char* raw;
    const char* written;
  };
  const Case cases[] = {
      {"a\tb\nc", R"("a\tb\nc")"},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"back\\slash", R"("back\\slash")"},
      {"\b\f\r", R"("\b\f\r")"},
      {"\x01\x1b\x1f", R"("\u0001\u001b\u001f")"},
      {"a/b\x7f", "\"a/b\x7f\""},
      {"caf\xc3\xa9 \xe4\xb8\x80", "\"caf\xc3\xa9 \xe4\xb8\x80\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(primitive_text(Text{c.raw, {}, 1}), std::string(R"({"kind":"text","text":)") +
                                                      c.written + R"(,"color":[0,0,0,0],"size":1})")
        << c.raw;
  }
}

TEST(SceneText, EmptySceneHasOnlyTheAlwaysPresentKeys) {
  Scene scene;
  scene.width = 1024;
  scene.height = 768;
  scene.revision = 0;
  scene.background = {0, 0, 0, 255};
  EXPECT_EQ(scene_text(scene),
            R"({"width":1024,"height":768,"revision":0,"background":[0,0,0,255],"nodes":[]})");
}

TEST(SceneText, EveryKeyInOrder) {
  Scene scene;
  scene.width = 4;
  scene.height = 3;
  scene.revision = 9;
  scene.background = {1, 2, 3, 4};
  scene.typeface = Typeface::open_sans;
  SceneNode a, b;
  a.id = 1;
  a.primitive = Region{};
  b.id = 2;
  b.primitive = Region{};
  scene.nodes = {a, b};
  SceneWindow win;
  win.id = 5;
  win.title = "Files";
  win.app = "files";
  win.bounds = {0, 0, 4, 3};
  win.content = {0, 1, 4, 2};
  win.z = 1;
  win.focused = true;
  win.document = "/home/user/a.txt";
  win.tabs = {"a", "b"};
  win.active_tab = 1;
  win.occluded_by = {6, 7};
  win.exposed = IntRect{0, 0, 1, 1};
  SceneWindow bare;
  bare.id = 6;
  scene.windows = {win, bare};
  SceneFocus focus;
  focus.window = 5;
  focus.node = 2;
  focus.interaction = "window:5:content:name";
  focus.role = "textbox";
  focus.label = "Name";
  focus.value = "";
  focus.caret = Caret{{1, 1, 1, 10}, 0, 3, 3};
  focus.keyboard = KeyboardRoute{"application", 5, "name", true};
  scene.focus = focus;
  scene.buffers = {TextBuffer{"term:1", 5, "terminal", {"$ ls", ""}, 0, 2, false},
                   TextBuffer{"log", std::nullopt, "editor", {}, 0, 0, true}};
  scene.scrolls = {
      ScrollArea{"pane:main", 5, {0, 0, 4, 3}, -2, 100, "Title", 20, true},
      ScrollArea{"pane:side", std::nullopt, {0, 0, 1, 1}, 0, 0, std::nullopt, 0, false}};
  scene.digest = 77;
  const std::string region =
      R"("primitive":{"kind":"region"},"semantic":null,"interaction":null,"clip":null,)" +
      std::string(k_identity) + R"(,"z":0,"opacity":255})";
  EXPECT_EQ(
      scene_text(scene),
      R"({"width":4,"height":3,"revision":9,"background":[1,2,3,4],"typeface":"open_sans",)"
      R"("nodes":[{"id":1,"bounds":{"x":0,"y":0,"width":0,"height":0},)" +
          region + R"(,{"id":2,"bounds":{"x":0,"y":0,"width":0,"height":0},)" + region +
          R"(],"windows":[{"id":5,"title":"Files","app":"files",)"
          R"("bounds":{"x":0,"y":0,"width":4,"height":3},"content":{"x":0,"y":1,"width":4,"height":2},)"
          R"("z":1,"focused":true,"minimized":false,"maximized":false,"document":"/home/user/a.txt",)"
          R"("tabs":["a","b"],"active_tab":1,"occluded_by":[6,7],"exposed":{"x":0,"y":0,"width":1,"height":1}},)"
          R"({"id":6,"title":"","app":"","bounds":{"x":0,"y":0,"width":0,"height":0},)"
          R"("content":{"x":0,"y":0,"width":0,"height":0},"z":0,"focused":false,"minimized":false,)"
          R"("maximized":false,"active_tab":0}],)"
          R"("focus":{"window":5,"node":2,"interaction":"window:5:content:name","role":"textbox",)"
          R"("label":"Name","value":"","caret":{"bounds":{"x":1,"y":1,"width":1,"height":10},)"
          R"("line":0,"column":3,"offset":3},)"
          R"("keyboard":{"route":"application","window":5,"target":"name","text_entry":true}},)"
          R"("buffers":[{"handle":"term:1","window":5,"kind":"terminal","lines":["$ ls",""],)"
          R"("first_visible":0,"visible":2,"truncated":false},)"
          R"({"handle":"log","kind":"editor","lines":[],"first_visible":0,"visible":0,"truncated":true}],)"
          R"("scrolls":[{"target":"pane:main","window":5,"bounds":{"x":0,"y":0,"width":4,"height":3},)"
          R"("offset":-2,"extent":100,"title":"Title","title_height":20,"horizontal":true},)"
          R"({"target":"pane:side","bounds":{"x":0,"y":0,"width":1,"height":1},"offset":0,"extent":0}],)"
          R"("digest":77})");
}

TEST(SceneText, FocusWithoutCaretOrNodeStillCarriesKeyboard) {
  Scene scene;
  scene.focus = SceneFocus{};
  scene.focus->keyboard.route = "none";
  EXPECT_EQ(scene_text(scene),
            R"({"width":0,"height":0,"revision":0,"background":[0,0,0,0],"nodes":[],)"
            R"("focus":{"keyboard":{"route":"none","text_entry":false}}})");
}

TEST(SceneText, TypefaceNames) {
  const std::pair<Typeface, const char*> cases[] = {
      {Typeface::deja_vu, ""},
      {Typeface::inter, R"("typeface":"inter",)"},
      {Typeface::open_sans, R"("typeface":"open_sans",)"},
      {Typeface::ubuntu, R"("typeface":"ubuntu",)"},
      {Typeface::roboto, R"("typeface":"roboto",)"},
      {Typeface::mono, R"("typeface":"mono",)"},
  };
  for (const auto& [typeface, key] : cases) {
    Scene scene;
    scene.typeface = typeface;
    EXPECT_EQ(scene_text(scene),
              std::string(R"({"width":0,"height":0,"revision":0,"background":[0,0,0,0],)") + key +
                  R"("nodes":[]})");
  }
}

}  // namespace
}  // namespace zl::scene
