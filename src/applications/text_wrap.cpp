#include "applications/text_wrap.hpp"

#include <algorithm>

namespace zl::applications {
namespace {

// The byte length of the UTF-8 character starting at `at`.
size_t char_len(std::string_view text, size_t at) {
  size_t n = 1;
  while (at + n < text.size() && (static_cast<unsigned char>(text[at + n]) & 0xC0) == 0x80) ++n;
  return n;
}

// Each character counts as one cluster and one column here.
void wrap_one(std::string_view text, size_t start, size_t end, uint32_t width,
              std::vector<std::pair<size_t, size_t>>& out) {
  while (width > 0) {
    size_t at = start, count = 0, last_space = std::string_view::npos;
    while (at < end && count < width) {
      if (text[at] == ' ') last_space = at;
      at += char_len(text, at);
      ++count;
    }
    if (at >= end) break;  // the rest fits
    const size_t cut = last_space != std::string_view::npos ? last_space + 1 : at;
    out.emplace_back(start, cut);
    start = cut;
  }
  out.emplace_back(start, end);
}

}  // namespace

std::vector<std::pair<size_t, size_t>> wrap_lines(std::string_view text, uint32_t width) {
  std::vector<std::pair<size_t, size_t>> out;
  size_t start = 0;
  for (;;) {
    const size_t nl = text.find('\n', start);
    const size_t end = nl == std::string_view::npos ? text.size() : nl;
    wrap_one(text, start, end, width, out);
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return out;
}

std::pair<uint32_t, uint32_t> cursor_in_wrapped_text(std::string_view text, size_t offset,
                                                     uint32_t width) {
  offset = std::min(offset, text.size());
  while (offset > 0 && offset < text.size() &&
         (static_cast<unsigned char>(text[offset]) & 0xC0) == 0x80)
    --offset;
  const auto ranges = wrap_lines(text, width);
  const auto columns = [&](size_t from, size_t to) {
    uint32_t n = 0;
    for (size_t at = from; at < to; at += char_len(text, at)) ++n;
    return n;
  };
  for (size_t i = 0; i < ranges.size(); ++i) {
    const auto [start, end] = ranges[i];
    const bool last = i + 1 == ranges.size();
    const bool soft_next = !last && ranges[i + 1].first == end;
    if (start <= offset && (offset < end || (offset == end && (last || !soft_next))))
      return {static_cast<uint32_t>(i), columns(start, offset)};
  }
  const auto [start, end] = ranges.back();
  return {static_cast<uint32_t>(ranges.size() - 1), columns(start, end)};
}

}  // namespace zl::applications
