#include "scene/scene_json.hpp"

#include <type_traits>

#include "common/json_writer.hpp"

// Each member is written as one statement, `w.key(name), <value>`, so the
// order of the lines is the order of the keys.

namespace zl::scene {
namespace {

void write_optional_color(json::Writer& w, const std::optional<Color>& color) {
  if (color) {
    write_color(w, *color);
  } else {
    w.null();
  }
}

void write_optional_string(json::Writer& w, const std::optional<std::string>& text) {
  if (text) {
    w.string(*text);
  } else {
    w.null();
  }
}

// ui_text and ui_text_bold share one form: "italic" appears only as true and
// an untagged text carries no "lang".
template <class T>
void write_ui_text(json::Writer& w, const T& p) {
  w.key("text"), w.string(p.text);
  w.key("color"), write_color(w, p.color);
  w.key("size"), w.u64(p.size);
  if (p.italic) w.key("italic"), w.boolean(true);
  if (p.lang != Lang::none) w.key("lang"), w.string(to_string(p.lang));
}

void write_primitive(json::Writer& w, const Primitive& primitive, bool pixel_bytes) {
  w.begin_object();
  w.key("kind");
  w.string(kind_name(primitive));
  std::visit(
      [&w, pixel_bytes](const auto& p) {
        using T = std::decay_t<decltype(p)>;
        if constexpr (std::is_same_v<T, Box>) {
          w.key("fill"), write_color(w, p.fill);
          w.key("border"), write_optional_color(w, p.border);
          w.key("border_width"), w.u64(p.border_width);
        } else if constexpr (std::is_same_v<T, RoundedBox>) {
          w.key("fill"), write_color(w, p.fill);
          w.key("border"), write_optional_color(w, p.border);
          w.key("border_width"), w.u64(p.border_width);
          w.key("radius"), w.u64(p.radius);
        } else if constexpr (std::is_same_v<T, UiText> || std::is_same_v<T, UiTextBold>) {
          write_ui_text(w, p);
        } else if constexpr (std::is_same_v<T, Text>) {
          w.key("text"), w.string(p.text);
          w.key("color"), write_color(w, p.color);
          w.key("size"), w.u64(p.size);
        } else if constexpr (std::is_same_v<T, AssetImage>) {
          w.key("asset"), w.string(p.asset);
        } else if constexpr (std::is_same_v<T, Shadow>) {
          w.key("color"), write_color(w, p.color);
          w.key("radius"), w.u64(p.radius);
          w.key("blur"), w.u64(p.blur);
        } else if constexpr (std::is_same_v<T, Image>) {
          w.key("width"), w.u64(p.width);
          w.key("height"), w.u64(p.height);
          w.key("rgba");
          w.begin_array();
          if (pixel_bytes)
            for (uint8_t byte : p.rgba) w.u64(byte);
          w.end_array();
        } else if constexpr (std::is_same_v<T, Path>) {
          w.key("points");
          w.begin_array();
          for (const PathPoint& point : p.points) {
            w.begin_array();
            w.i64(point.x);
            w.i64(point.y);
            w.end_array();
          }
          w.end_array();
          w.key("fill"), write_optional_color(w, p.fill);
          w.key("stroke"), write_optional_color(w, p.stroke);
          w.key("stroke_width"), w.u64(p.stroke_width);
          w.key("closed"), w.boolean(p.closed);
        } else if constexpr (std::is_same_v<T, Symbol>) {
          w.key("asset"), w.string(p.asset);
          w.key("color"), write_color(w, p.color);
        } else if constexpr (std::is_same_v<T, Backdrop>) {
          w.key("radius"), w.u64(p.radius);
          w.key("blur"), w.u64(p.blur);
        } else {
          static_assert(std::is_same_v<T, Region>);
        }
      },
      primitive);
  w.end_object();
}

void write_semantic(json::Writer& w, const Semantic& s) {
  w.begin_object();
  w.key("role"), w.string(s.role);
  w.key("label"), w.string(s.label);
  w.key("value"), write_optional_string(w, s.value);
  w.key("disabled"), w.boolean(s.disabled);
  w.key("focusable"), w.boolean(s.focusable);
  w.end_object();
}

void write_transform(json::Writer& w, const Transform& t) {
  w.begin_object();
  w.key("a"), w.i64(t.a);
  w.key("b"), w.i64(t.b);
  w.key("c"), w.i64(t.c);
  w.key("d"), w.i64(t.d);
  w.key("tx"), w.i64(t.tx);
  w.key("ty"), w.i64(t.ty);
  w.end_object();
}

void write_state(json::Writer& w, const NodeState& s) {
  w.begin_object();
  if (s.checked) w.key("checked"), w.boolean(*s.checked);
  if (s.selected) w.key("selected"), w.boolean(*s.selected);
  if (s.expanded) w.key("expanded"), w.boolean(*s.expanded);
  w.key("focused"), w.boolean(s.focused);
  w.end_object();
}

void write_line(json::Writer& w, const TextLine& l) {
  w.begin_object();
  w.key("logical"), w.u64(l.logical);
  w.key("continuation"), w.boolean(l.continuation);
  w.key("offset"), w.u64(l.offset);
  if (l.wrapped_from) w.key("wrapped_from"), w.u64(*l.wrapped_from);
  if (l.pane) w.key("pane"), w.string(*l.pane);
  w.end_object();
}

void write_strings(json::Writer& w, const std::vector<std::string>& items) {
  w.begin_array();
  for (const std::string& item : items) w.string(item);
  w.end_array();
}

}  // namespace

void write_window(json::Writer& w, const SceneWindow& win) {
  w.begin_object();
  w.key("id"), w.u64(win.id);
  w.key("title"), w.string(win.title);
  w.key("app"), w.string(win.app);
  w.key("bounds"), write_rect(w, win.bounds);
  w.key("content"), write_rect(w, win.content);
  w.key("z"), w.u64(win.z);
  w.key("focused"), w.boolean(win.focused);
  w.key("minimized"), w.boolean(win.minimized);
  w.key("maximized"), w.boolean(win.maximized);
  if (!win.document.empty()) w.key("document"), w.string(win.document);
  if (!win.tabs.empty()) w.key("tabs"), write_strings(w, win.tabs);
  w.key("active_tab"), w.u64(win.active_tab);
  if (!win.occluded_by.empty()) {
    w.key("occluded_by");
    w.begin_array();
    for (uint64_t id : win.occluded_by) w.u64(id);
    w.end_array();
  }
  if (win.exposed) w.key("exposed"), write_rect(w, *win.exposed);
  w.end_object();
}

void write_focus(json::Writer& w, const SceneFocus& f) {
  w.begin_object();
  if (f.window) w.key("window"), w.u64(*f.window);
  if (f.node) w.key("node"), w.u64(*f.node);
  if (f.interaction) w.key("interaction"), w.string(*f.interaction);
  if (!f.role.empty()) w.key("role"), w.string(f.role);
  if (!f.label.empty()) w.key("label"), w.string(f.label);
  if (f.value) w.key("value"), w.string(*f.value);
  if (f.caret) {
    w.key("caret");
    w.begin_object();
    w.key("bounds"), write_rect(w, f.caret->bounds);
    w.key("line"), w.u64(f.caret->line);
    w.key("column"), w.u64(f.caret->column);
    w.key("offset"), w.u64(f.caret->offset);
    w.end_object();
  }
  w.key("keyboard");
  w.begin_object();
  w.key("route"), w.string(f.keyboard.route);
  if (f.keyboard.window) w.key("window"), w.u64(*f.keyboard.window);
  if (f.keyboard.target) w.key("target"), w.string(*f.keyboard.target);
  w.key("text_entry"), w.boolean(f.keyboard.text_entry);
  w.end_object();
  w.end_object();
}

void write_buffer(json::Writer& w, const TextBuffer& b) {
  w.begin_object();
  w.key("handle"), w.string(b.handle);
  if (b.window) w.key("window"), w.u64(*b.window);
  w.key("kind"), w.string(b.kind);
  w.key("lines"), write_strings(w, b.lines);
  w.key("first_visible"), w.u64(b.first_visible);
  w.key("visible"), w.u64(b.visible);
  w.key("truncated"), w.boolean(b.truncated);
  w.end_object();
}

void write_scroll(json::Writer& w, const ScrollArea& s) {
  w.begin_object();
  w.key("target"), w.string(s.target);
  if (s.window) w.key("window"), w.u64(*s.window);
  w.key("bounds"), write_rect(w, s.bounds);
  w.key("offset"), w.i64(s.offset);
  w.key("extent"), w.u64(s.extent);
  if (s.title) w.key("title"), w.string(*s.title);
  if (s.title_height != 0) w.key("title_height"), w.u64(s.title_height);
  if (s.horizontal) w.key("horizontal"), w.boolean(true);
  w.end_object();
}

void write_rect(json::Writer& w, const IntRect& rect) {
  w.begin_object();
  w.key("x"), w.i64(rect.x);
  w.key("y"), w.i64(rect.y);
  w.key("width"), w.u64(rect.width);
  w.key("height"), w.u64(rect.height);
  w.end_object();
}

void write_color(json::Writer& w, const Color& color) {
  w.begin_array();
  w.u64(color.r);
  w.u64(color.g);
  w.u64(color.b);
  w.u64(color.a);
  w.end_array();
}

void write_node(json::Writer& w, const SceneNode& node, bool pixel_bytes) {
  w.begin_object();
  w.key("id"), w.u64(node.id);
  w.key("bounds"), write_rect(w, node.bounds);
  w.key("primitive"), write_primitive(w, node.primitive, pixel_bytes);
  w.key("semantic");
  if (node.semantic) {
    write_semantic(w, *node.semantic);
  } else {
    w.null();
  }
  w.key("interaction"), write_optional_string(w, node.interaction);
  w.key("clip");
  if (node.clip) {
    write_rect(w, *node.clip);
  } else {
    w.null();
  }
  if (node.rounded_clip) {
    w.key("rounded_clip");
    w.begin_object();
    w.key("rect"), write_rect(w, node.rounded_clip->rect);
    w.key("radius"), w.u64(node.rounded_clip->radius);
    w.end_object();
  }
  w.key("transform"), write_transform(w, node.transform);
  w.key("z"), w.i64(node.z);
  w.key("opacity"), w.u64(node.opacity);
  if (node.window) w.key("window"), w.u64(*node.window);
  if (node.state) w.key("state"), write_state(w, *node.state);
  if (node.line) w.key("line"), write_line(w, *node.line);
  if (node.revision != 0) w.key("revision"), w.u64(node.revision);
  w.end_object();
}

void write_scene(json::Writer& w, const Scene& scene) {
  w.begin_object();
  w.key("width"), w.u64(scene.width);
  w.key("height"), w.u64(scene.height);
  w.key("revision"), w.u64(scene.revision);
  w.key("background"), write_color(w, scene.background);
  // The default face is what a scene without a typeface of its own uses.
  if (scene.typeface != Typeface::deja_vu) w.key("typeface"), w.string(to_string(scene.typeface));
  w.key("nodes");
  w.begin_array();
  for (const SceneNode& node : scene.nodes) write_node(w, node);
  w.end_array();
  if (!scene.windows.empty()) {
    w.key("windows");
    w.begin_array();
    for (const SceneWindow& win : scene.windows) write_window(w, win);
    w.end_array();
  }
  if (scene.focus) w.key("focus"), write_focus(w, *scene.focus);
  if (!scene.buffers.empty()) {
    w.key("buffers");
    w.begin_array();
    for (const TextBuffer& b : scene.buffers) write_buffer(w, b);
    w.end_array();
  }
  if (!scene.scrolls.empty()) {
    w.key("scrolls");
    w.begin_array();
    for (const ScrollArea& s : scene.scrolls) write_scroll(w, s);
    w.end_array();
  }
  if (scene.digest != 0) w.key("digest"), w.u64(scene.digest);
  w.end_object();
}

std::string scene_text(const Scene& scene) {
  json::Writer w;
  write_scene(w, scene);
  return w.take();
}

}  // namespace zl::scene
