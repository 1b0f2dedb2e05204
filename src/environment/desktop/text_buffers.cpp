#include "environment/desktop/text_buffers.hpp"

#include <map>
#include <span>

#include "environment/desktop/content_targets.hpp"
#include "scene/geometry.hpp"
#include "scene/screen_records.hpp"

namespace zl::environment::desktop {

namespace {

// Pieces between line feeds; `drop_last_empty` drops one empty final piece.
void split_lines(std::string_view text, bool drop_last_empty, std::vector<std::string>& out) {
  std::vector<std::string> pieces;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find('\n', start);
    pieces.emplace_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  if (drop_last_empty && pieces.back().empty()) pieces.pop_back();
  for (std::string& piece : pieces) out.push_back(std::move(piece));
}

std::string_view row_text(const scene::SceneNode& node) {
  return std::visit(
      [](const auto& p) -> std::string_view {
        using T = std::decay_t<decltype(p)>;
        if constexpr (std::is_same_v<T, scene::Text> || std::is_same_v<T, scene::UiText> ||
                      std::is_same_v<T, scene::UiTextBold>)
          return p.text;
        else
          return {};
      },
      node.primitive);
}

}  // namespace

std::vector<std::string> terminal_lines(const applications::Terminal& terminal) {
  std::vector<std::string> lines;
  for (const applications::TerminalEntry& entry : terminal.transcript) {
    lines.push_back(entry.prompt + " " + entry.command);
    split_lines(entry.stdout_text, true, lines);
    split_lines(entry.stderr_text, true, lines);
    if (entry.exit_code != 0) lines.push_back("[exit " + std::to_string(entry.exit_code) + "]");
  }
  return lines;
}

std::vector<std::string> editor_lines(std::string_view text) {
  std::vector<std::string> lines;
  split_lines(text, false, lines);
  return lines;
}

std::vector<scene::TextBuffer> text_buffers(scene::Scene& scene,
                                            const applications::DesktopState& desktop,
                                            const std::vector<scene::SceneWindow>& windows) {
  std::vector<scene::TextBuffer> buffers;
  const std::map<uint64_t, std::vector<size_t>> text_nodes = desktop::text_nodes_by_window(scene);
  for (const scene::SceneWindow& entry : windows) {
    if (entry.minimized) continue;
    const auto found = desktop.windows.find(entry.id);
    if (found == desktop.windows.end()) continue;
    scene::TextBuffer buffer;
    if (const auto* term = std::get_if<applications::Terminal>(&found->second.state)) {
      buffer.kind = "terminal";
      buffer.lines = terminal_lines(*term);
    } else if (const auto* editor = std::get_if<applications::Editor>(&found->second.state)) {
      buffer.kind = "editor";
      buffer.lines = editor_lines(editor->text);
    } else {
      continue;
    }
    buffer.handle = "window:" + std::to_string(entry.id) + ":" + buffer.kind;
    buffer.window = entry.id;
    buffer = scene::cap_buffer_lines(std::move(buffer));

    // The rows of the window's text column: the largest group of text nodes
    // sharing a left edge, the leftmost of equal groups.
    std::map<int32_t, std::vector<size_t>> columns;
    const auto own = text_nodes.find(entry.id);
    const std::span<const size_t> candidates =
        own != text_nodes.end() ? std::span<const size_t>(own->second) : std::span<const size_t>();
    for (size_t index : desktop::text_nodes_in(scene, candidates, entry.content))
      columns[scene::clip_rect(scene.nodes[index]).x].push_back(index);
    const std::vector<size_t>* rows = nullptr;
    for (const auto& [left, column] : columns)
      if (!rows || column.size() > rows->size()) rows = &column;
    if (rows) {
      std::vector<std::string> texts;
      for (size_t index : *rows) texts.emplace_back(row_text(scene.nodes[index]));
      std::vector<scene::TextLine> matched;
      for (size_t count = texts.size(); count > 0 && count + 3 >= texts.size(); --count) {
        matched = scene::locate_rows(
            buffer.lines, {texts.begin(), texts.begin() + static_cast<std::ptrdiff_t>(count)});
        if (!matched.empty()) break;
      }
      if (!matched.empty()) {
        buffer.first_visible = matched.front().logical;
        buffer.visible = matched.back().logical - buffer.first_visible + 1;
        std::map<uint32_t, uint64_t> first_node;
        for (size_t i = 0; i < matched.size(); ++i) {
          scene::SceneNode& node = scene.nodes[(*rows)[i]];
          const auto [first, inserted] = first_node.emplace(matched[i].logical, node.id);
          node.line = scene::TextLine{
              matched[i].logical, matched[i].continuation, matched[i].offset,
              inserted ? std::nullopt : std::optional(first->second), buffer.handle};
        }
      }
    }
    buffers.push_back(std::move(buffer));
  }
  return buffers;
}

}  // namespace zl::environment::desktop
