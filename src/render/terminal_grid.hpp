#pragma once
// Text in character columns of the monospace face: grapheme clusters, their
// widths (one column, or two for wide characters and emoji), the face that
// draws each, chunks of at most N columns, and one terminal line laid out as a
// grid of cells in visual order. Plain text takes a fast path that builds no
// cluster lists.

#include "render/shaping.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zl::render::terminal {

using text::Lang;

// The face byte of a cluster drawn with the monospace face.
inline constexpr uint8_t k_mono_face = 255;

struct TerminalCluster {
  size_t start = 0;
  size_t end = 0;  // exclusive
  uint32_t columns = 1;
  uint8_t face = k_mono_face;  // else a pack face; emoji sequences 16
  bool operator==(const TerminalCluster&) const = default;
};

struct GridCell {
  std::vector<text::PositionedGlyph> glyphs;  // empty for monospace cells
  size_t start = 0;
  size_t end = 0;
  int64_t pen = 0;      // sum of the glyphs' advances, 1/64 pixel
  uint32_t column = 0;  // first column, in visual order
  uint32_t columns = 1;
  bool rtl = false;
  uint8_t face = k_mono_face;
};

bool mono_covers(char32_t c);
// East Asian Width W or F.
bool is_wide(char32_t c);
// Every character takes one column of the monospace face.
bool is_simple(std::string_view text);
std::vector<TerminalCluster> clusters(std::string_view text, Lang language);
// One line of terminal text, in visual order.
std::vector<GridCell> layout_grid(std::string_view text, uint16_t size);

}  // namespace zl::render::terminal

namespace zl::render::text {

// Columns of the text; a tab counts one (tab stops are the caller's).
uint64_t display_width(std::string_view text);

struct GraphemeOffset {
  size_t offset = 0;
  uint64_t column = 0;
  bool operator==(const GraphemeOffset&) const = default;
};
std::vector<GraphemeOffset> grapheme_offsets(std::string_view text);

// The first cluster starting at or after the column; none past the last.
std::optional<size_t> offset_at_column(std::string_view text, uint64_t column);

struct ByteRange {
  size_t start = 0;
  size_t end = 0;
  bool operator==(const ByteRange&) const = default;
};
// Consecutive chunks of at most max_columns columns (at least one); a cluster
// wider than that is a chunk alone; the empty text gives one empty chunk.
std::vector<ByteRange> chunk_graphemes(std::string_view text, uint64_t max_columns);

// Walks a multi-line text line by line (split at every line feed, an empty
// last line included), yielding each line's chunks of at most max_columns.
struct WrappedChunkIter {
  std::string_view text;
  uint64_t max_columns = 1;
  // progress
  size_t line_start = 0;
  bool finished = false;
  std::vector<ByteRange> chunks = {};  // of the current line, offsets into text
  size_t next_chunk = 0;
};
std::optional<std::string_view> next_wrapped_chunk(WrappedChunkIter& iter);

// Every chunk of every line of the text, in order, as owned texts: the text
// cut at line feeds (a carriage return stays on its line) and each line into
// pieces of at most `columns` terminal columns (0 counts as 1). An empty text,
// and the end of a text that finishes with a line feed, give an empty line.
std::vector<std::string> wrap_to_columns(std::string_view text, uint64_t columns);

}  // namespace zl::render::text
