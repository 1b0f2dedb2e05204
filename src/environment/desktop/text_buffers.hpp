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

// "<prompt> <command>", the lines of stdout, then of stderr, then "[exit n]"
// for a non-zero code, per transcript entry; one trailing empty piece of
// each stream is dropped.
std::vector<std::string> terminal_lines(const applications::Terminal& terminal);
// Every piece between line feeds, so an empty text is one empty line.
std::vector<std::string> editor_lines(std::string_view text);

// One buffer per shown terminal or editor entry of the window list, in list
// order; writes the `line` record of every matched text node.
std::vector<scene::TextBuffer> text_buffers(scene::Scene& scene,
                                            const applications::DesktopState& desktop,
                                            const std::vector<scene::SceneWindow>& windows);

}  // namespace zl::environment::desktop
