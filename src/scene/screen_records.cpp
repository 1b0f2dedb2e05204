#include "scene/screen_records.hpp"

#include <algorithm>
#include <limits>

#include "common/utf8.hpp"

namespace zl::scene {
namespace {

constexpr int64_t k_i32_max = std::numeric_limits<int32_t>::max();

// Callers guarantee the values fit: positions are maxima of 32-bit
// positions, sizes are differences inside one 32-bit rectangle.
IntRect piece(int64_t x, int64_t y, int64_t width, int64_t height) {
  return IntRect{static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<uint32_t>(width),
                 static_cast<uint32_t>(height)};
}

uint64_t area(const IntRect& r) { return uint64_t{r.width} * r.height; }

// Byte offsets of the character starts of a text, plus its length: entry i
// is where character i begins. Ill-formed bytes count one character each.
std::vector<size_t> char_starts(std::string_view text) {
  std::vector<size_t> starts;
  starts.reserve(text.size() + 1);
  for (size_t i = 0; i < text.size(); i += utf8_char_at(text, i).length) starts.push_back(i);
  starts.push_back(text.size());
  return starts;
}

}  // namespace

std::vector<IntRect> subtract_rect(const IntRect& r, const IntRect& s) {
  // 64-bit sums, so far edges never wrap.
  const int64_t r_right = int64_t{r.x} + r.width;
  const int64_t r_bottom = int64_t{r.y} + r.height;
  const int64_t ix0 = std::max<int64_t>(r.x, s.x);
  const int64_t ix1 = std::min(int64_t{s.x} + s.width, r_right);
  const int64_t iy0 = std::max<int64_t>(r.y, s.y);
  const int64_t iy1 = std::min(int64_t{s.y} + s.height, r_bottom);
  if (ix0 >= ix1 || iy0 >= iy1) return {r};
  const int64_t right = std::min(r_right, k_i32_max);
  const int64_t bottom = std::min(r_bottom, k_i32_max);
  std::vector<IntRect> out;
  if (r.y < iy0) out.push_back(piece(r.x, r.y, r.width, iy0 - r.y));
  if (iy1 < bottom) out.push_back(piece(r.x, iy1, r.width, bottom - iy1));
  if (r.x < ix0) out.push_back(piece(r.x, iy0, ix0 - r.x, iy1 - iy0));
  if (ix1 < right) out.push_back(piece(ix1, iy0, right - ix1, iy1 - iy0));
  return out;
}

std::optional<IntRect> largest_exposed_part(const IntRect& rect,
                                            const std::vector<IntRect>& covers) {
  std::vector<IntRect> pieces{rect};
  for (const IntRect& cover : covers) {
    std::vector<IntRect> next;
    for (const IntRect& p : pieces)
      for (const IntRect& rest : subtract_rect(p, cover))
        if (rest.width != 0 && rest.height != 0) next.push_back(rest);
    if (next.empty()) return std::nullopt;
    pieces = std::move(next);
  }
  const IntRect* best = &pieces.front();
  for (const IntRect& p : pieces) {
    const uint64_t a = area(p), b = area(*best);
    if (a > b || (a == b && (p.y < best->y || (p.y == best->y && p.x < best->x)))) best = &p;
  }
  return *best;
}

std::optional<uint64_t> window_of_interaction(std::string_view interaction) {
  constexpr std::string_view prefix = "window:";
  if (!interaction.starts_with(prefix)) return std::nullopt;
  interaction.remove_prefix(prefix.size());
  const size_t colon = interaction.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  std::string_view digits = interaction.substr(0, colon);
  if (digits.starts_with('+')) digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  uint64_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<uint64_t>(c - '0');
    // Checked: a value past 64 bits names no window.
    if (value > (std::numeric_limits<uint64_t>::max() - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

std::vector<TextLine> locate_rows(const std::vector<std::string>& lines,
                                  const std::vector<std::string>& rows) {
  std::vector<TextLine> out;
  if (rows.empty()) return out;
  // Positions count characters, so each text is indexed by character starts.
  std::vector<std::vector<size_t>> line_starts;
  line_starts.reserve(lines.size());
  for (const std::string& line : lines) line_starts.push_back(char_starts(line));
  std::vector<size_t> row_chars;
  row_chars.reserve(rows.size());
  for (const std::string& row : rows) row_chars.push_back(char_starts(row).size() - 1);

  // Whether `row` shows characters [at, at + count) of line `l`: the same
  // bytes, cut at the same character boundaries.
  const auto shows = [&](size_t l, size_t at, const std::string& row, size_t count) {
    const std::vector<size_t>& starts = line_starts[l];
    const size_t length = starts.size() - 1;
    if (at + count > length) return false;
    const size_t begin = starts[at];
    return starts[at + count] - begin == row.size() &&
           std::string_view(lines[l]).substr(begin, row.size()) == row;
  };

  const auto attempt = [&](size_t l, size_t at) {
    out.clear();
    for (size_t i = 0; i < rows.size(); ++i) {
      if (l >= lines.size()) return false;
      const size_t length = line_starts[l].size() - 1;
      if (rows[i].empty() ? length != 0 : !shows(l, at, rows[i], row_chars[i])) return false;
      out.push_back(TextLine{static_cast<uint32_t>(l), at != 0, static_cast<uint32_t>(at),
                             std::nullopt, std::nullopt});
      at += row_chars[i];
      if (at >= length) ++l, at = 0;
    }
    return true;
  };

  for (size_t l = 0; l < lines.size(); ++l) {
    const size_t length = line_starts[l].size() - 1;
    for (size_t at = 0; at <= length; ++at)
      if (attempt(l, at)) return out;
  }
  out.clear();
  return out;
}

TextBuffer cap_buffer_lines(TextBuffer buffer) {
  std::vector<std::string>& lines = buffer.lines;
  size_t kept = 0, bytes = 0;
  while (kept < lines.size() && kept < k_buffer_max_lines) {
    const size_t cost = lines[lines.size() - 1 - kept].size() + 1;
    if (bytes + cost > k_buffer_max_bytes) break;
    bytes += cost;
    ++kept;
  }
  buffer.truncated = kept < lines.size();
  lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(kept));
  return buffer;
}

}  // namespace zl::scene
