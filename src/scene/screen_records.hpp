#pragma once
// The pieces with which a scene's screen records are filled in: the part of
// a window left uncovered, the window an interaction id names, where the
// rows shown on screen sit in a buffer's lines, and the cap on a buffer.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scene/scene.hpp"

namespace zl::scene {

// A text buffer keeps at most this many of its newest lines…
inline constexpr size_t k_buffer_max_lines = 4096;
// …and at most this many bytes, each line counting its bytes plus one.
inline constexpr size_t k_buffer_max_bytes = 262144;

// The parts of `r` outside `s`, in the order top band, bottom band, left
// band, right band (the side bands only as tall as the overlap), each only
// when not empty; [r] itself when they do not overlap.
std::vector<IntRect> subtract_rect(const IntRect& r, const IntRect& s);

// The largest piece of `rect` that the covers leave visible when cut away
// one after another; equal areas go to the smaller y, then the smaller x.
// None when nothing remains; `rect` itself (even an empty one) when there
// are no covers.
std::optional<IntRect> largest_exposed_part(const IntRect& rect,
                                            const std::vector<IntRect>& covers);

// The window of an interaction id "window:<n>:<rest>": n decimal, at most
// one leading "+", no other sign, no overflow; the second colon is required.
std::optional<uint64_t> window_of_interaction(std::string_view interaction);

// Places a run of on-screen rows, given top to bottom, inside a buffer's
// logical lines: one record per row (line index, offset in characters,
// continuation), from the earliest start at which every row matches. A row
// that ends inside its line is followed by the rest of that line; an empty
// row shows an empty line. Empty when there are no rows or no placement.
std::vector<TextLine> locate_rows(const std::vector<std::string>& lines,
                                  const std::vector<std::string>& rows);

// Keeps the newest lines within k_buffer_max_lines and k_buffer_max_bytes,
// in their order, and sets `truncated` to whether any line was dropped.
TextBuffer cap_buffer_lines(TextBuffer buffer);

}  // namespace zl::scene
