#pragma once
// The JSON text of a scene as a Python caller receives it, and of one node as
// its fingerprint is computed over. Compact, keys in a fixed order, optional
// members left out or written as null member by member.

#include <string>

#include "scene/scene.hpp"

namespace zl::json {
class Writer;
}

namespace zl::scene {

// {"x":…,"y":…,"width":…,"height":…}
void write_rect(json::Writer& w, const IntRect& rect);
// [r,g,b,a]
void write_color(json::Writer& w, const Color& color);
// One node object: the node's canonical text, over which its revision is
// computed. Without `pixel_bytes` an image's byte list is written empty
// ("rgba":[]), so a fingerprint can take the pixels as raw bytes instead.
void write_node(json::Writer& w, const SceneNode& node, bool pixel_bytes = true);
// One object of the scene's windows, focus, buffers and scroll panes.
void write_window(json::Writer& w, const SceneWindow& win);
void write_focus(json::Writer& w, const SceneFocus& f);
void write_buffer(json::Writer& w, const TextBuffer& b);
void write_scroll(json::Writer& w, const ScrollArea& s);
// The whole scene dictionary.
void write_scene(json::Writer& w, const Scene& scene);

// The compact text of write_scene alone.
std::string scene_text(const Scene& scene);

}  // namespace zl::scene
