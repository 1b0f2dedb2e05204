#include "scene/language_tag.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "common/utf8.hpp"

namespace zl::scene {
namespace {

// The characters with the Unicode White_Space property.
bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

std::string_view trim_white_space(std::string_view text) {
  size_t begin = 0;
  while (begin < text.size()) {
    const Utf8Char c = utf8_char_at(text, begin);
    if (!is_white_space(c.code)) break;
    begin += c.length;
  }
  // Scan forward and remember where the last non-blank character ends, so
  // multi-byte blanks at the end are recognised whole.
  size_t end = begin;
  for (size_t i = begin; i < text.size();) {
    const Utf8Char c = utf8_char_at(text, i);
    i += c.length;
    if (!is_white_space(c.code)) end = i;
  }
  return text.substr(begin, end - begin);
}

}  // namespace

Lang language_from_tag(std::string_view tag) {
  const std::string_view trimmed = trim_white_space(tag);
  if (trimmed.empty()) return Lang::none;
  std::string norm(trimmed);
  for (char& c : norm) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c == '_') c = '-';
  }
  std::vector<std::string_view> subtags;
  for (size_t start = 0;;) {
    const size_t dash = norm.find('-', start);
    subtags.push_back(std::string_view(norm).substr(start, dash - start));
    if (dash == std::string::npos) break;
    start = dash + 1;
  }
  const std::string_view first = subtags.front();
  if (first == "ja" || first == "jpn") return Lang::ja;
  if (first == "ko" || first == "kor") return Lang::ko;
  constexpr std::string_view chinese[] = {"zh", "zho", "chi", "cmn", "yue", "lzh"};
  if (std::ranges::find(chinese, first) == std::end(chinese)) return Lang::none;
  const auto has = [&](std::initializer_list<std::string_view> wanted) {
    return std::any_of(subtags.begin() + 1, subtags.end(), [&](std::string_view s) {
      return std::ranges::find(wanted, s) != wanted.end();
    });
  };
  if (has({"hant"})) return Lang::zh_hant;
  if (has({"hans"})) return Lang::zh_hans;
  if (has({"tw", "hk", "mo"})) return Lang::zh_hant;
  return first == "yue" ? Lang::zh_hant : Lang::zh_hans;
}

}  // namespace zl::scene
