#pragma once
// The text buffers of a desktop scene: the whole text of every shown
// terminal and editor window, bounded in lines and bytes, with the range of
// lines the window shows, found by matching its text rows against the lines.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "applications/app_state.hpp"
#include "applications/desktop.hpp"
#include "scene/scene.hpp"

namespace zl::environment::desktop {

inline constexpr size_t k_buffer_max_lines = 4096;
inline constexpr size_t k_buffer_max_bytes = 262144;  // each line counts its bytes plus one

// "<prompt> <command>", the lines of stdout, then of stderr, then "[exit n]"
// for a non-zero code, per transcript entry; one trailing empty piece of
// each stream is dropped.
std::vector<std::string> terminal_lines(const applications::Terminal& terminal);
// Every piece between line feeds, so an empty text is one empty line.
std::vector<std::string> editor_lines(std::string_view text);

// Keeps the longest suffix within the limits; `truncated` when the byte limit
// stopped it or there were more lines than the line limit.
void truncate_buffer(scene::TextBuffer& buffer);

// Where a displayed row sits in the buffer's lines.
struct RowMatch {
  uint32_t logical = 0;
  uint32_t offset = 0;        // characters into that line
  bool continuation = false;  // the row starts inside its line
};
// One match per row when the rows, in order, show consecutive stretches of
// the lines (a line may wrap over several rows; an empty row shows an empty
// line), else empty. The earliest placement in the buffer wins.
std::vector<RowMatch> match_rows(const std::vector<std::string>& lines,
                                 const std::vector<std::string>& rows);

// One buffer per shown terminal or editor entry of the window list, in list
// order; writes the `line` record of every matched text node.
std::vector<scene::TextBuffer> text_buffers(scene::Scene& scene,
                                            const applications::DesktopState& desktop,
                                            const std::vector<scene::SceneWindow>& windows);

}  // namespace zl::environment::desktop
