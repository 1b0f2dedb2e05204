// Wildcard matching by characters, straight on the UTF-8 bytes: characters
// are decoded where they are compared, so nothing is allocated. Matching is
// iterative with a single backtracking point, the most recent "*", which
// keeps the cost within the product of the two lengths.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "computer/shell/expand.hpp"

namespace zl::shell {

namespace {

struct Char {
  uint32_t value;
  size_t length;
};

// A multi-byte character, or an ill-formed byte as a character of its own
// with a value above every scalar value, so that it only equals that byte.
[[gnu::noinline]] Char decode_wide(std::string_view s, size_t i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  const Char invalid{0x110000u + b0, 1};
  size_t len;
  uint32_t value;
  uint32_t min;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2, value = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, value = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, value = b0 & 0x07, min = 0x10000;
  } else {
    return invalid;
  }
  if (i + len > s.size()) return invalid;
  for (size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return invalid;
    value = (value << 6) | (b & 0x3F);
  }
  if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return invalid;
  return {value, len};
}

// The character at `i`.
inline Char decode(std::string_view s, size_t i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  return b0 < 0x80 ? Char{b0, 1} : decode_wide(s, i);
}

enum class ClassResult { match, no_match, unterminated };

// The bracket class opening at `p` against one character; on a match `next`
// is the pattern position after its closing "]".
ClassResult match_class(std::string_view pattern, size_t p, uint32_t c, size_t& next) {
  const size_t n = pattern.size();
  size_t q = p + 1;
  bool negated = false;
  if (q < n && (pattern[q] == '!' || pattern[q] == '^')) {
    negated = true;
    ++q;
  }
  const size_t first = q;
  bool member = false;
  while (true) {
    if (q >= n) return ClassResult::unterminated;
    if (pattern[q] == ']' && q != first) {
      next = q + 1;
      return member != negated ? ClassResult::match : ClassResult::no_match;
    }
    const Char lo = decode(pattern, q);
    q += lo.length;
    if (q + 1 < n && pattern[q] == '-' && pattern[q + 1] != ']') {
      const Char hi = decode(pattern, q + 1);
      q += 1 + hi.length;
      member |= lo.value <= c && c <= hi.value;
    } else {
      member |= lo.value == c;
    }
  }
}

}  // namespace

bool glob_match(std::string_view pattern, std::string_view text) {
  constexpr size_t none = static_cast<size_t>(-1);
  const size_t pn = pattern.size(), tn = text.size();
  size_t p = 0, t = 0;
  size_t star_p = none, star_t = 0;
  while (t < tn) {
    if (p < pn) {
      const char pc = pattern[p];
      if (pc == '*') {
        star_p = p++;
        star_t = t;
        continue;
      }
      const Char tc = decode(text, t);
      if (pc == '?') {
        ++p;
        t += tc.length;
        continue;
      }
      if (pc == '[') {
        size_t next = 0;
        const ClassResult r = match_class(pattern, p, tc.value, next);
        if (r == ClassResult::match) {
          p = next;
          t += tc.length;
          continue;
        }
        // An unterminated class is a plain "[" followed by ordinary characters.
        if (r == ClassResult::unterminated && tc.value == '[') {
          ++p;
          t += 1;
          continue;
        }
      } else {
        const Char want = decode(pattern, p);
        if (want.value == tc.value) {
          p += want.length;
          t += tc.length;
          continue;
        }
      }
    }
    if (star_p == none) return false;
    star_t += decode(text, star_t).length;
    t = star_t;
    p = star_p + 1;
  }
  while (p < pn && pattern[p] == '*') ++p;
  return p == pn;
}

}  // namespace zl::shell
