#include "computer/awk/substitution.hpp"

#include <optional>

#include "computer/awk/regex.hpp"

namespace zl::awk {

void expand_replacement(std::string& out, std::string_view replacement, std::string_view matched) {
  for (size_t i = 0; i < replacement.size(); ++i) {
    const char c = replacement[i];
    if (c == '&') {
      out += matched;
    } else if (c == '\\' && i + 1 < replacement.size() &&
               (replacement[i + 1] == '&' || replacement[i + 1] == '\\')) {
      out += replacement[i + 1];
      ++i;
    } else {
      // A backslash before anything else (or at the end) is kept, and the
      // character after it is read as usual.
      out += c;
    }
  }
}

Substitution substitute(const re2::RE2& regex, std::string_view replacement,
                        std::string_view target, bool global) {
  Substitution result;
  std::string& out = result.text;
  size_t pos = 0;
  std::optional<size_t> last_replaced_end;
  bool just_replaced = false;
  while (pos <= target.size()) {
    const auto m = find_match(regex, target, pos);
    if (!m) break;
    const size_t s = m->start;
    const size_t e = m->end;
    if (s == e && just_replaced && last_replaced_end == s) {
      // The empty match directly behind a replaced match is skipped.
      out.append(target.substr(pos, s - pos));
      if (s >= target.size()) return result;
      const size_t step = utf8_char_length(target, s);
      out.append(target.substr(s, step));
      pos = s + step;
      just_replaced = false;
      continue;
    }
    out.append(target.substr(pos, s - pos));
    expand_replacement(out, replacement, target.substr(s, e - s));
    ++result.count;
    last_replaced_end = e;
    if (s == e) {
      if (!global) {
        pos = s;
        break;
      }
      if (s >= target.size()) return result;
      const size_t step = utf8_char_length(target, s);
      out.append(target.substr(s, step));
      pos = s + step;
      just_replaced = true;
      continue;
    }
    just_replaced = true;
    pos = e;
    if (!global) break;
  }
  if (pos < target.size()) out.append(target.substr(pos));
  return result;
}

}  // namespace zl::awk
