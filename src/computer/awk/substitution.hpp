#pragma once
// The engine behind sub and gsub: replacing the first or every match of a
// compiled expression in a text, with "&" and backslash rules in the
// replacement.

#include <cstddef>
#include <string>
#include <string_view>

namespace re2 {
class RE2;
}

namespace zl::awk {

struct Substitution {
  std::string text;
  size_t count = 0;
  bool operator==(const Substitution&) const = default;
};

// Replaces the first match (or, with `global`, every match) of the
// expression in the target. An empty match directly behind a replaced match
// is left alone, so gsub(/b*/, "-") on "abc" gives "-a-c-". Never fails.
Substitution substitute(const re2::RE2& regex, std::string_view replacement,
                        std::string_view target, bool global);

// The replacement text for one match: "&" is the matched text, "\&" one
// ampersand, "\\" one backslash; any other backslash stays as it is.
void expand_replacement(std::string& out, std::string_view replacement, std::string_view matched);

}  // namespace zl::awk
