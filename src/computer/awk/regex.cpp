#include "computer/awk/regex.hpp"

#include <re2/re2.h>

#include "computer/shell/regex_translate.hpp"

namespace zl::awk {

size_t utf8_char_length(std::string_view text, size_t at) {
  if (at >= text.size()) return 0;
  const auto lead = static_cast<unsigned char>(text[at]);
  size_t length = 1;
  if (lead >= 0xF0) {
    length = 4;
  } else if (lead >= 0xE0) {
    length = 3;
  } else if (lead >= 0xC0) {
    length = 2;
  }
  if (at + length > text.size()) return 1;
  for (size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 1;
  }
  return length;
}

size_t char_count(std::string_view text) {
  size_t count = 0;
  for (size_t at = 0; at < text.size(); at += utf8_char_length(text, at)) ++count;
  return count;
}

namespace {

// Characters that carry a meaning in the engine's syntax and must be
// escaped to stand for themselves.
bool engine_meta(std::string_view c) {
  return c.size() == 1 &&
         std::string_view("#$&()*+-.?[\\]^{|}~").find(c[0]) != std::string_view::npos;
}

// Escapes the engine understands exactly as awk writes them.
bool engine_escape(char c) {
  return std::string_view("ABDPSWbdfnprstwxz").find(c) != std::string_view::npos;
}

}  // namespace

std::string translate_regex(std::string_view awk_text) {
  std::string out;
  out.reserve(awk_text.size() + 8);
  bool in_bracket = false;
  size_t i = 0;
  const auto next_char = [&](size_t at) {
    return awk_text.substr(at, utf8_char_length(awk_text, at));
  };
  while (i < awk_text.size()) {
    const char c = awk_text[i];
    if (in_bracket) {
      if (c == '\\' && i + 1 < awk_text.size()) {
        const std::string_view escaped = next_char(i + 1);
        out += '\\';
        out += escaped;
        i += 1 + escaped.size();
        continue;
      }
      if (c == ']') in_bracket = false;
      const std::string_view ch = next_char(i);
      out += ch;
      i += ch.size();
      continue;
    }
    if (c == '[') {
      out += '[';
      in_bracket = true;
      ++i;
      if (i < awk_text.size() && awk_text[i] == '^') {
        out += '^';
        ++i;
      }
      // A "]" first in a bracket expression is a member, not its end.
      if (i < awk_text.size() && awk_text[i] == ']') {
        out += "\\]";
        ++i;
      }
      continue;
    }
    if (c == '\\') {
      if (i + 1 >= awk_text.size()) {
        // A trailing backslash matches itself.
        out += "\\\\";
        ++i;
        continue;
      }
      const std::string_view escaped = next_char(i + 1);
      i += 1 + escaped.size();
      const char e = escaped[0];
      if (escaped.size() == 1 && (engine_escape(e) || (e >= '0' && e <= '9'))) {
        // Digits stay back-references, which the engine refuses.
        out += '\\';
        out += e;
      } else if (escaped == "a") {
        out += "\\x07";
      } else if (escaped == "v") {
        out += "\\x0B";
      } else if (escaped == "y") {
        out += "\\b";
      } else {
        if (engine_meta(escaped)) out += '\\';
        out += escaped;
      }
      continue;
    }
    const std::string_view ch = next_char(i);
    out += ch;
    i += ch.size();
  }
  return out;
}

std::expected<AwkRegex, std::string> cached_regex(RegexCache& cache, std::string_view pattern) {
  if (const auto found = cache.find(pattern); found != cache.end()) return found->second;
  auto compiled = shell::compile_tool_regex(pattern, false);
  if (!compiled) {
    return std::unexpected("awk: bad regular expression /" + std::string(pattern) +
                           "/: " + compiled.error());
  }
  AwkRegex shared(std::move(*compiled));
  cache.emplace(std::string(pattern), shared);
  return shared;
}

std::optional<RegexMatch> find_match(const re2::RE2& regex, std::string_view haystack,
                                     size_t from) {
  if (from > haystack.size()) return std::nullopt;
  re2::StringPiece text(haystack.data(), haystack.size());
  re2::StringPiece found;
  if (!regex.Match(text, from, text.size(), re2::RE2::UNANCHORED, &found, 1)) {
    return std::nullopt;
  }
  const auto start = static_cast<size_t>(found.data() - haystack.data());
  return RegexMatch{start, start + found.size()};
}

bool contains_match(const re2::RE2& regex, std::string_view haystack) {
  return re2::RE2::PartialMatch(re2::StringPiece(haystack.data(), haystack.size()), regex);
}

std::vector<std::string> split_at_matches(const re2::RE2& regex, std::string_view haystack) {
  std::vector<std::string> pieces;
  size_t piece_start = 0;  // where the current piece begins (end of the last match)
  size_t search = 0;
  std::optional<size_t> last_end;
  while (search <= haystack.size()) {
    const auto m = find_match(regex, haystack, search);
    if (!m) break;
    if (m->start == m->end && last_end == m->end) {
      // An empty match right behind the previous one does not cut again.
      if (m->start >= haystack.size()) break;
      search = m->start + utf8_char_length(haystack, m->start);
      continue;
    }
    pieces.emplace_back(haystack.substr(piece_start, m->start - piece_start));
    piece_start = m->end;
    last_end = m->end;
    if (m->start == m->end) {
      if (m->end >= haystack.size()) break;
      search = m->end + utf8_char_length(haystack, m->end);
    } else {
      search = m->end;
    }
  }
  pieces.emplace_back(haystack.substr(piece_start));
  return pieces;
}

}  // namespace zl::awk
