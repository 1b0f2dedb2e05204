// Brace expansion of one field: comma lists, integer ranges with an optional
// step, and single-character ranges. A group that cannot expand stays as
// written.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "computer/shell/expand.hpp"
#include "computer/shell/expand_text.hpp"

namespace zl::shell {
namespace {

constexpr __int128 k_max_range_members = 10000;

using Members = std::optional<std::vector<std::string>>;

Members integer_range(int64_t left, int64_t right, int64_t step) {
  // Wide arithmetic: the distance and the step's magnitude may not fit 64 bits.
  const __int128 from = left, to = right;
  __int128 s = step < 0 ? -static_cast<__int128>(step) : static_cast<__int128>(step);
  const __int128 distance = to >= from ? to - from : from - to;
  if (distance / s + 1 > k_max_range_members) return std::nullopt;
  if (to < from) s = -s;
  std::vector<std::string> members;
  members.reserve(static_cast<size_t>(distance / (s < 0 ? -s : s) + 1));
  for (__int128 v = from; s > 0 ? v <= to : v >= to; v += s) {
    members.push_back(std::to_string(static_cast<int64_t>(v)));
  }
  return members;
}

// The text as exactly one character, or nothing.
std::optional<char32_t> single_char(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const detail::Utf8Char ch = detail::utf8_at(text, 0);
  if (ch.length != text.size()) return std::nullopt;
  return ch.code;
}

Members char_range(std::string_view left, std::string_view right, int64_t step) {
  const auto from = single_char(left);
  const auto to = single_char(right);
  if (!from || !to || (step != 1 && step != -1)) return std::nullopt;
  std::vector<std::string> members;
  const auto add = [&](int64_t c) {
    if (c >= 0xD800 && c <= 0xDFFF) return;  // surrogates are not characters
    std::string member;
    detail::append_utf8(member, static_cast<char32_t>(c));
    members.push_back(std::move(member));
  };
  const int64_t first = *from, last = *to;
  if (last >= first) {
    for (int64_t c = first; c <= last; ++c) add(c);
  } else {
    for (int64_t c = first; c >= last; --c) add(c);
  }
  return members;
}

Members range_members(std::string_view body) {
  const size_t dots = body.find("..");
  const std::string_view left = body.substr(0, dots);
  std::string_view right = body.substr(dots + 2);
  int64_t step = 1;
  if (const size_t second = right.find(".."); second != std::string_view::npos) {
    if (!detail::parse_decimal_i64(right.substr(second + 2), step) || step == 0) {
      return std::nullopt;
    }
    right = right.substr(0, second);
  }
  int64_t from = 0, to = 0;
  if (detail::parse_decimal_i64(left, from) && detail::parse_decimal_i64(right, to)) {
    return integer_range(from, to, step);
  }
  return char_range(left, right, step);
}

Members comma_members(std::string_view body) {
  std::vector<std::string> members;
  size_t depth = 0, start = 0;
  for (size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    if (c == '{') {
      ++depth;
    } else if (c == '}') {
      if (depth > 0) --depth;
    } else if (c == ',' && depth == 0) {
      members.emplace_back(body.substr(start, i - start));
      start = i + 1;
    }
  }
  if (members.empty()) return std::nullopt;
  members.emplace_back(body.substr(start));
  return members;
}

Members group_members(std::string_view body) {
  if (body.find("..") != std::string_view::npos) return range_members(body);
  return comma_members(body);
}

// Each pending text carries where its group search starts. Everything
// before a group that was just expanded holds only closed groups that could
// not expand and stray "}", so a text made from it searches again from the
// member's start and finds what a search from the beginning would. A stack
// instead of recursion keeps long runs of groups from deepening the call
// stack; members are pushed last-first so results keep their order.
// Every text made counts against `budget` bytes; false when it runs out.
bool expand_into(std::string_view text, std::vector<std::string>& out, size_t budget) {
  struct Pending {
    std::string text;
    size_t scan = 0;
  };
  std::vector<Pending> stack;
  stack.push_back({std::string(text), 0});
  while (!stack.empty()) {
    Pending item = std::move(stack.back());
    stack.pop_back();
    const std::string_view current = item.text;
    size_t scan = item.scan;
    for (;;) {
      size_t open = 0, close = std::string_view::npos, depth = 0;
      for (size_t i = scan; i < current.size(); ++i) {
        if (current[i] == '{') {
          if (depth == 0) open = i;
          ++depth;
        } else if (current[i] == '}' && depth > 0 && --depth == 0) {
          close = i;
          break;
        }
      }
      if (close == std::string_view::npos) {
        out.push_back(std::move(item.text));
        break;
      }
      const Members members = group_members(current.substr(open + 1, close - open - 1));
      if (!members) {
        scan = close + 1;
        continue;
      }
      const std::string_view prefix = current.substr(0, open);
      const std::string_view suffix = current.substr(close + 1);
      for (auto it = members->rbegin(); it != members->rend(); ++it) {
        const size_t size = prefix.size() + it->size() + suffix.size() + sizeof(std::string);
        if (size > budget) return false;
        budget -= size;
        std::string combined;
        combined.reserve(prefix.size() + it->size() + suffix.size());
        combined += prefix;
        combined += *it;
        combined += suffix;
        stack.push_back({std::move(combined), open});
      }
      break;
    }
  }
  return true;
}

}  // namespace

std::vector<std::string> expand_braces(std::string_view text) {
  std::vector<std::string> out;
  if (!expand_into(text, out, SIZE_MAX)) out.assign(1, std::string(text));
  return out;
}

std::expected<std::vector<std::string>, std::string> expand_braces_bounded(std::string_view text,
                                                                           size_t budget) {
  std::vector<std::string> out;
  if (!expand_into(text, out, budget)) return std::unexpected(std::string(k_braces_too_large));
  return out;
}

}  // namespace zl::shell
