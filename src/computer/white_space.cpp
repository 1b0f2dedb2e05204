#include "computer/white_space.hpp"

#include <array>

namespace zl::computer {

namespace {

// Unicode white space as UTF-8, beyond the ASCII ones.
constexpr std::array<std::string_view, 19> k_wide_spaces{
    "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81",
    "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86",
    "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8",
    "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"};

// Length of the white space that ends the text (one character at a time).
size_t white_space_before_end(std::string_view text) {
  for (size_t n = 1; n <= 3 && n <= text.size(); ++n) {
    if (white_space_at(text.substr(text.size() - n)) == n) return n;
  }
  return 0;
}

}  // namespace

size_t white_space_at(std::string_view text) {
  if (text.empty()) return 0;
  const char c = text.front();
  if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
  for (const std::string_view space : k_wide_spaces) {
    if (text.starts_with(space)) return space.size();
  }
  return 0;
}

std::string_view trim_white_space(std::string_view text) {
  while (size_t n = white_space_at(text)) text.remove_prefix(n);
  while (size_t n = white_space_before_end(text)) text.remove_suffix(n);
  return text;
}

std::vector<std::string_view> split_white_space(std::string_view text) {
  std::vector<std::string_view> words;
  size_t start = 0, i = 0;
  while (i < text.size()) {
    const size_t n = white_space_at(text.substr(i));
    if (n == 0) {
      ++i;
      continue;
    }
    if (i > start) words.push_back(text.substr(start, i - start));
    i += n;
    start = i;
  }
  if (start < text.size()) words.push_back(text.substr(start));
  return words;
}

}  // namespace zl::computer
