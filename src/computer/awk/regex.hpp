#pragma once
// awk regular expressions: the translation of awk's extended notation into
// the engine's pattern syntax, the per-run cache of compiled expressions and
// the matching operations the evaluator, field splitting and sub/gsub use.

#include <cstddef>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace re2 {
class RE2;
}

namespace zl::awk {

// A compiled expression, shared between the cache and its users and never
// changed after it is built.
using AwkRegex = std::shared_ptr<const re2::RE2>;

// Engine pattern text (compared bytewise) to its compiled expression. Entries
// are only ever added; the cache lives as long as one run.
using RegexCache = std::map<std::string, AwkRegex, std::less<>>;

// The engine pattern text for an awk regular expression. Never fails: a
// problem surfaces when the engine compiles the result.
std::string translate_regex(std::string_view awk_text);

// The compiled expression for an engine pattern text, compiled on first use.
// A pattern the engine refuses is the runtime message
// "awk: bad regular expression /PATTERN/: REASON" (exit status 2 for the
// caller) and is not cached, so every use fails the same way.
std::expected<AwkRegex, std::string> cached_regex(RegexCache& cache, std::string_view pattern);

// A match as byte offsets into the haystack.
struct RegexMatch {
  size_t start = 0;
  size_t end = 0;
  bool operator==(const RegexMatch&) const = default;
};

// The leftmost-first match at or after byte `from`; the whole haystack stays
// the context, so "^" matches only at offset 0 and word boundaries see the
// character before `from`. None when `from` is past the end or nothing
// matches.
std::optional<RegexMatch> find_match(const re2::RE2& regex, std::string_view haystack,
                                     size_t from = 0);

// Whether the haystack holds a match anywhere.
bool contains_match(const re2::RE2& regex, std::string_view haystack);

// The pieces of the haystack between its successive non-overlapping matches:
// before the first, between consecutive ones, after the last (each possibly
// empty). An empty match cuts too, except one directly behind the previous
// match, which is skipped.
std::vector<std::string> split_at_matches(const re2::RE2& regex, std::string_view haystack);

// The byte length of the UTF-8 character starting at `at` (1 for a stray
// byte), so empty-match stepping never cuts a character apart.
size_t utf8_char_length(std::string_view text, size_t at);
// The number of characters, stepping as utf8_char_length does.
size_t char_count(std::string_view text);

}  // namespace zl::awk
