// Word expansion: the parts of one word into fields (expansion, splitting of
// bare results at white space, a leading tilde), and the argument form that
// adds brace and pathname expansion.

#include "computer/shell/expand.hpp"

#include <array>
#include <cstdint>
#include <iterator>
#include <utility>

#include "common/error.hpp"
#include "computer/shell/context.hpp"
#include "computer/shell/expand_text.hpp"
#include "computer/white_space.hpp"

namespace zl::shell {
namespace {

constexpr std::string_view k_pattern_chars = "*?[";

// Two single-byte searches beat one search for a set of two.
bool needs_dollars(std::string_view text) {
  return text.find('$') != std::string_view::npos || text.find('\\') != std::string_view::npos;
}

// What the bare parts of a word hold that brace and pathname expansion look
// for, found in one pass over their bytes.
// Bytes that may start white space are marked too: the ASCII ones, and the
// lead bytes of the wider Unicode spaces (U+0085 and U+00A0, U+1680,
// U+2000 to U+205F, U+3000).
enum : uint8_t { k_has_brace = 1, k_has_pattern = 2, k_ascii_space = 4, k_wide_lead = 8 };
constexpr std::array<uint8_t, 256> k_byte_class = [] {
  std::array<uint8_t, 256> table{};
  table['{'] = k_has_brace;
  for (const unsigned char c : std::string_view("*?[")) table[c] = k_has_pattern;
  for (const unsigned char c : std::string_view(" \t\n\v\f\r")) table[c] = k_ascii_space;
  for (const unsigned char c : {0xC2, 0xE1, 0xE2, 0xE3}) table[c] = k_wide_lead;
  return table;
}();

// Length of the white-space character at byte `i`, or 0.
[[gnu::always_inline]] inline size_t space_at(std::string_view text, size_t i) {
  const uint8_t cls = k_byte_class[static_cast<unsigned char>(text[i])];
  if ((cls & (k_ascii_space | k_wide_lead)) == 0) return 0;
  if (cls & k_ascii_space) return 1;
  return computer::white_space_at(text.substr(i));
}

uint8_t unquoted_classes(const ShellToken::Word& word) {
  uint8_t found = 0;
  for (const WordPart& part : word.parts) {
    if (part.quote != QuoteKind::Unquoted) continue;
    for (const char c : part.text) found |= k_byte_class[static_cast<unsigned char>(c)];
  }
  return found;
}

// "~" alone or before "/" becomes HOME (empty when unset).
void expand_tilde(std::string& text, const computer::Computer& machine) {
  if (text.empty() || text[0] != '~' || (text.size() > 1 && text[1] != '/')) return;
  const auto it = machine.env.find("HOME");
  text.replace(0, 1, it == machine.env.end() ? std::string_view() : std::string_view(it->second));
}

const ShellToken::Word* word_of(const ShellToken& token) { return token.as_word(); }

// Appends the fields of one word to `out`; on failure `out` is left as it was.
std::expected<void, std::string> append_fields(const ShellToken& token, const ExpandEnv& env,
                                               std::vector<std::string>& out) {
  const ShellToken::Word* word = word_of(token);
  if (!word) return std::unexpected(std::string("expected word"));
  const size_t first = out.size();
  std::string current;
  bool open = false;
  std::string expanded;  // a bare part's expansion, before it is split
  const auto finish = [&] {
    out.push_back(std::move(current));
    current.clear();
    open = false;
  };
  for (const WordPart& part : word->parts) {
    const bool expands = part.quote != QuoteKind::Literal && needs_dollars(part.text);
    if (part.quote != QuoteKind::Unquoted) {
      if (expands) {
        if (auto ok = detail::append_dollars(current, part.text, env); !ok) {
          out.resize(first);
          return ok;
        }
      } else {
        current += part.text;
      }
      open = true;
      continue;
    }
    std::string_view text = part.text;
    if (expands) {
      expanded.clear();
      if (auto ok = detail::append_dollars(expanded, part.text, env); !ok) {
        out.resize(first);
        return ok;
      }
      text = expanded;
    }
    if (text.empty()) continue;
    // A bare part that starts with white space ends the field before it.
    if (open && space_at(text, 0) > 0) finish();
    bool first_piece = true;
    bool trailing_space = false;
    size_t i = 0;
    while (i < text.size()) {
      if (const size_t w = space_at(text, i)) {
        i += w;
        trailing_space = true;
        continue;
      }
      const size_t start = i;
      while (i < text.size() && space_at(text, i) == 0) ++i;
      if (!first_piece) finish();
      current += text.substr(start, i - start);
      open = true;
      first_piece = false;
      trailing_space = false;
    }
    if (open && trailing_space) finish();
  }
  if (open) out.push_back(std::move(current));
  if (out.size() > first) expand_tilde(out[first], env.machine);
  return {};
}

}  // namespace

bool is_fatal_expansion_error(std::string_view message) {
  return message == k_expansion_too_large || message == k_braces_too_large;
}

std::expected<std::vector<std::string>, std::string> expand_word(const ShellToken& word,
                                                                 const ExpandEnv& env) {
  std::vector<std::string> fields;
  ZL_TRY(append_fields(word, env, fields));
  return fields;
}

std::expected<std::string, std::string> expand_single_word(const ShellToken& token,
                                                           const ExpandEnv& env) {
  const ShellToken::Word* word = word_of(token);
  if (!word) return std::unexpected(std::string("expected word"));
  std::string out;
  for (const WordPart& part : word->parts) {
    if (part.quote == QuoteKind::Literal || !needs_dollars(part.text)) {
      out += part.text;
    } else {
      ZL_TRY(detail::append_dollars(out, part.text, env));
    }
  }
  expand_tilde(out, env.machine);
  return out;
}

bool has_unquoted(const ShellToken& token, std::string_view chars) {
  const ShellToken::Word* word = word_of(token);
  if (!word) return false;
  std::array<bool, 256> wanted{};
  for (const char c : chars) wanted[static_cast<unsigned char>(c)] = true;
  for (const WordPart& part : word->parts) {
    if (part.quote != QuoteKind::Unquoted) continue;
    for (const char c : part.text) {
      if (wanted[static_cast<unsigned char>(c)]) return true;
    }
  }
  return false;
}

std::expected<void, std::string> append_argument(const ShellToken& word, const ExpandEnv& env,
                                                 std::vector<std::string>& out) {
  const size_t first = out.size();
  ZL_TRY(append_fields(word, env, out));
  // Whether braces and wildcards count is decided by how the word was
  // written, not by what its variables held.
  const uint8_t classes = unquoted_classes(*word.as_word());
  const bool braces = (classes & k_has_brace) != 0;
  const bool glob = (classes & k_has_pattern) != 0;
  if (!braces && !glob) return {};
  std::vector<std::string> fields(std::make_move_iterator(out.begin() + first),
                                  std::make_move_iterator(out.end()));
  out.resize(first);
  if (braces) {
    std::vector<std::string> members;
    for (std::string& field : fields) {
      if (field.find('{') == std::string::npos) {
        members.push_back(std::move(field));
        continue;
      }
      auto expanded = expand_braces_bounded(field, k_max_command_output);
      if (!expanded) return std::unexpected(std::move(expanded.error()));
      members.insert(members.end(), std::make_move_iterator(expanded->begin()),
                     std::make_move_iterator(expanded->end()));
    }
    fields = std::move(members);
  }
  for (std::string& field : fields) {
    if (glob && field.find_first_of(k_pattern_chars) != std::string::npos) {
      std::vector<std::string> paths = expand_pathname(env.machine, field);
      if (!paths.empty()) {
        out.insert(out.end(), std::make_move_iterator(paths.begin()),
                   std::make_move_iterator(paths.end()));
        continue;
      }
    }
    out.push_back(std::move(field));
  }
  return {};
}

std::expected<std::vector<std::string>, std::string> expand_argument(const ShellToken& word,
                                                                     const ExpandEnv& env) {
  std::vector<std::string> out;
  ZL_TRY(append_argument(word, env, out));
  return out;
}

}  // namespace zl::shell
