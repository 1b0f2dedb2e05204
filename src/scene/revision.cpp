#include "scene/revision.hpp"

#include <string_view>
#include <variant>

#include "common/json_writer.hpp"
#include "common/state_hasher.hpp"
#include "scene/scene_json.hpp"

namespace zl::scene {
namespace {

// Streams the writer's text straight into a fingerprint, so no canonical
// text is ever held whole in memory.
class HashSink final : public json::TextSink {
 public:
  void write(std::string_view text) override { hasher.write(text); }
  StateHasher hasher;
};

// The node's revision must be 0 here, so that it stays out of its own text.
uint64_t node_revision(const SceneNode& node) {
  HashSink sink;
  json::Writer w(sink);
  const auto* image = std::get_if<Image>(&node.primitive);
  write_node(w, node, image == nullptr);
  w.flush();
  if (image != nullptr)
    sink.hasher.write(
        std::string_view(reinterpret_cast<const char*>(image->rgba.data()), image->rgba.size()));
  return sink.hasher.finish();
}

}  // namespace

void seal(Scene& scene) {
  for (SceneNode& node : scene.nodes) node.revision = 0;
  for (SceneNode& node : scene.nodes) node.revision = node_revision(node);

  HashSink sink;
  {
    json::Writer w(sink);
    w.begin_array();
    w.u64(scene.width);
    w.u64(scene.height);
    write_color(w, scene.background);
    w.string(to_string(scene.typeface));
    w.begin_array();
    for (const SceneWindow& window : scene.windows) write_window(w, window);
    w.end_array();
    if (scene.focus) {
      write_focus(w, *scene.focus);
    } else {
      w.null();
    }
    w.begin_array();
    for (const TextBuffer& buffer : scene.buffers) write_buffer(w, buffer);
    w.end_array();
    // Node contents enter only through their revisions.
    w.begin_array();
    for (const SceneNode& node : scene.nodes) {
      w.begin_array();
      w.u64(node.id);
      w.u64(node.revision);
      w.end_array();
    }
    w.end_array();
    w.end_array();
    w.flush();
  }
  uint64_t revision = sink.hasher.finish();
  if (!scene.scrolls.empty()) {
    // Panes are folded in on top, so a scene without panes keeps the
    // revision it always had.
    HashSink outer;
    json::Writer w(outer);
    w.begin_array();
    w.u64(revision);
    w.begin_array();
    for (const ScrollArea& pane : scene.scrolls) write_scroll(w, pane);
    w.end_array();
    w.end_array();
    w.flush();
    revision = outer.hasher.finish();
  }
  scene.revision = revision;
}

}  // namespace zl::scene
