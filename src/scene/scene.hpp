#pragma once
// The scene of one machine's screen: a flat list of drawn nodes plus the
// windows, focus, text buffers and scroll areas that say what the pixels mean.
// Plain values: a scene owns everything in it and refers back to nothing.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zl::scene {

// Screen pixels, origin top-left, y downwards; covers columns x..x+width-1
// and rows y..y+height-1, so a zero side covers nothing.
struct IntRect {
  int32_t x = 0;
  int32_t y = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  bool operator==(const IntRect&) const = default;
};

// Straight (not premultiplied) colour; alpha 255 is opaque.
struct Color {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  uint8_t a = 0;
  bool operator==(const Color&) const = default;
};

// 2x3 affine map: a..d in 1/1024 units, tx/ty in whole pixels. A point maps
// to (floor((x*a + y*c) / 1024) + tx, floor((x*b + y*d) / 1024) + ty).
struct Transform {
  int32_t a = 1024;
  int32_t b = 0;
  int32_t c = 0;
  int32_t d = 1024;
  int32_t tx = 0;
  int32_t ty = 0;
  bool operator==(const Transform&) const = default;
};

// Language tag of a text, which picks Han glyph variants; none means untagged.
enum class Lang : uint8_t { none = 0, zh_hans = 1, zh_hant = 2, ja = 3, ko = 4 };
// "zh-Hans", "zh-Hant", "ja", "ko"; empty for none.
std::string_view to_string(Lang lang);

// The screen's interface typeface. deja_vu is the default face, used when a
// desktop sets none; the scene dictionary leaves it out.
enum class Typeface : uint8_t {
  deja_vu = 0,
  inter = 1,
  open_sans = 2,
  ubuntu = 3,
  roboto = 4,
  mono = 5
};
std::string_view to_string(Typeface typeface);

// ---- primitives (the variant index is the kind's code) ---------------------

struct Box {
  Color fill;
  std::optional<Color> border;
  uint32_t border_width = 0;
  bool operator==(const Box&) const = default;
};

struct RoundedBox {
  Color fill;
  std::optional<Color> border;
  uint32_t border_width = 0;
  uint32_t radius = 0;
  bool operator==(const RoundedBox&) const = default;
};

struct UiText {
  std::string text;
  Color color;
  uint16_t size = 0;
  bool italic = false;
  Lang lang = Lang::none;
  bool operator==(const UiText&) const = default;
};

struct UiTextBold {
  std::string text;
  Color color;
  uint16_t size = 0;
  bool italic = false;
  Lang lang = Lang::none;
  bool operator==(const UiTextBold&) const = default;
};

struct Text {
  std::string text;
  Color color;
  uint16_t size = 0;
  bool operator==(const Text&) const = default;
};

struct AssetImage {
  std::string asset;  // name of an embedded image
  bool operator==(const AssetImage&) const = default;
};

struct Shadow {
  Color color;
  uint32_t radius = 0;
  uint32_t blur = 0;
  bool operator==(const Shadow&) const = default;
};

struct Image {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rgba;  // four bytes per pixel, row by row
  bool operator==(const Image&) const = default;
};

struct PathPoint {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const PathPoint&) const = default;
};

struct Path {
  std::vector<PathPoint> points;  // relative to the top-left corner of the bounds
  std::optional<Color> fill;
  std::optional<Color> stroke;
  uint16_t stroke_width = 0;
  bool closed = false;
  bool operator==(const Path&) const = default;
};

struct Symbol {
  std::string asset;  // name of the symbol image
  Color color;
  bool operator==(const Symbol&) const = default;
};

struct Backdrop {
  uint32_t radius = 0;
  uint32_t blur = 0;
  bool operator==(const Backdrop&) const = default;
};

// Draws nothing: only geometry, semantics and interaction.
struct Region {
  bool operator==(const Region&) const = default;
};

using Primitive = std::variant<Box, RoundedBox, UiText, UiTextBold, Text, AssetImage, Shadow, Image,
                               Path, Symbol, Backdrop, Region>;
// The kind's name: "box", "rounded_box", … "region".
std::string_view kind_name(const Primitive& primitive);

// ---- node ------------------------------------------------------------------

struct Semantic {
  std::string role;
  std::string label;
  std::optional<std::string> value;
  bool disabled = false;
  bool focusable = false;
  bool operator==(const Semantic&) const = default;
};

struct RoundedClip {
  IntRect rect;
  uint32_t radius = 0;
  bool operator==(const RoundedClip&) const = default;
};

struct NodeState {
  std::optional<bool> checked;
  std::optional<bool> selected;
  std::optional<bool> expanded;
  bool focused = false;
  bool operator==(const NodeState&) const = default;
};

// Where a text row sits in the buffer it shows.
struct TextLine {
  uint32_t logical = 0;
  bool continuation = false;
  uint32_t offset = 0;
  std::optional<uint64_t> wrapped_from;
  std::optional<std::string> pane;
  bool operator==(const TextLine&) const = default;
};

struct SceneNode {
  uint64_t id = 0;
  IntRect bounds;
  Primitive primitive;
  std::optional<Semantic> semantic;
  std::optional<std::string> interaction;  // what pointer actions on the node address
  std::optional<IntRect> clip;
  std::optional<RoundedClip> rounded_clip;
  Transform transform;
  int32_t z = 0;
  uint8_t opacity = 255;
  std::optional<uint64_t> window;
  std::optional<NodeState> state;
  std::optional<TextLine> line;
  uint64_t revision = 0;  // fingerprint set by seal; 0 means unsealed
  bool operator==(const SceneNode&) const = default;
};

// ---- screen-wide records ---------------------------------------------------

struct SceneWindow {
  uint64_t id = 0;
  std::string title;
  std::string app;
  IntRect bounds;   // the window frame
  IntRect content;  // the content area
  uint32_t z = 0;
  bool focused = false;
  bool minimized = false;
  bool maximized = false;
  std::string document;
  std::vector<std::string> tabs;
  uint64_t active_tab = 0;
  std::vector<uint64_t> occluded_by;
  std::optional<IntRect> exposed;
  bool operator==(const SceneWindow&) const = default;
};

struct Caret {
  IntRect bounds;
  uint32_t line = 0;
  uint32_t column = 0;
  uint32_t offset = 0;
  bool operator==(const Caret&) const = default;
};

struct KeyboardRoute {
  std::string route;
  std::optional<uint64_t> window;
  std::optional<std::string> target;
  bool text_entry = false;
  bool operator==(const KeyboardRoute&) const = default;
};

struct SceneFocus {
  std::optional<uint64_t> window;
  std::optional<uint64_t> node;
  std::optional<std::string> interaction;
  std::string role;
  std::string label;
  std::optional<std::string> value;
  std::optional<Caret> caret;
  KeyboardRoute keyboard;
  bool operator==(const SceneFocus&) const = default;
};

struct TextBuffer {
  std::string handle;
  std::optional<uint64_t> window;
  std::string kind;
  std::vector<std::string> lines;
  uint32_t first_visible = 0;
  uint32_t visible = 0;
  bool truncated = false;
  bool operator==(const TextBuffer&) const = default;
};

struct ScrollArea {
  std::string target;
  std::optional<uint64_t> window;
  IntRect bounds;
  int32_t offset = 0;
  uint32_t extent = 0;
  std::optional<std::string> title;
  uint32_t title_height = 0;  // 0: no title band
  bool horizontal = false;
  bool operator==(const ScrollArea&) const = default;
};

struct Scene {
  uint32_t width = 0;
  uint32_t height = 0;
  uint64_t revision = 0;  // set by seal (revision.hpp); 0 until then
  Color background;
  Typeface typeface = Typeface::deja_vu;
  std::vector<SceneNode> nodes;
  std::vector<SceneWindow> windows;
  std::optional<SceneFocus> focus;
  std::vector<TextBuffer> buffers;
  std::vector<ScrollArea> scrolls;
  uint64_t digest = 0;  // what the environment reports for the scene; 0 leaves it out
  bool operator==(const Scene&) const = default;
};

}  // namespace zl::scene
