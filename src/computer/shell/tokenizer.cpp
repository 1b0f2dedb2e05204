// The tokenizer works on the UTF-8 bytes directly: every character it treats
// specially is ASCII, and no byte of a multi-byte sequence is ever ASCII, so
// byte positions give the same cuts as character positions while ill-formed
// input passes through unchanged. Runs of ordinary text are copied in one
// append rather than character by character.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "computer/shell/syntax.hpp"
#include "computer/white_space.hpp"

namespace zl::shell {

namespace {

constexpr uint32_t k_max_substitution_depth = 32;

// Shared by the character form (command substitution) and the byte form
// (the tokenizer): only ASCII characters are looked at.
template <typename Char>
std::expected<size_t, std::string> scan_substitution_in(std::span<const Char> chars,
                                                        size_t open_index) {
  uint32_t depth = 1;
  Char quote = 0;
  size_t i = open_index;
  const size_t n = chars.size();
  while (i < n) {
    const Char c = chars[i];
    if (c == Char('\\')) {
      i += 2;
      continue;
    }
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == Char('\'') || c == Char('"')) {
      quote = c;
    } else if (c == Char('(')) {
      if (++depth > k_max_substitution_depth) {
        return std::unexpected(std::string("substitution nesting exceeds 32"));
      }
    } else if (c == Char(')')) {
      if (depth == 1) return i + 1;
      --depth;
    }
    ++i;
  }
  return std::unexpected(std::string("unterminated substitution"));
}

// Bytes of the UTF-8 character starting at `i`; an ill-formed byte counts
// as a character of its own.
size_t char_length(std::string_view s, size_t i) {
  const auto lead = static_cast<unsigned char>(s[i]);
  const size_t len = lead < 0x80           ? 1
                     : (lead >> 5) == 0x6  ? 2
                     : (lead >> 4) == 0xE  ? 3
                     : (lead >> 3) == 0x1E ? 4
                                           : 1;
  if (i + len > s.size()) return 1;
  for (size_t k = 1; k < len; ++k) {
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
  }
  return len;
}

bool is_operator_char(char c) {
  switch (c) {
    case '\n':
    case '&':
    case '(':
    case ')':
    case ';':
    case '<':
    case '>':
    case '|':
      return true;
    default:
      return false;
  }
}

struct PendingHeredoc {
  std::string delimiter;
  size_t token_index = 0;
  bool expand = true;
  bool strip_tabs = false;
};

class Tokenizer {
 public:
  Tokenizer(std::string_view line, bool winshell)
      : s_(line), escape_(winshell ? '`' : '\\'), backquote_subst_(!winshell) {}

  std::expected<TokenList, std::string> run() {
    const size_t n = s_.size();
    while (i_ < n) {
      const char c = s_[i_];
      if (c == ' ' || c == '\t') {
        end_word();
        ++i_;
      } else if (c == '#' && !in_word_) {
        while (i_ < n && s_[i_] != '\n') ++i_;
      } else if (c == '\'') {
        const size_t close = s_.find('\'', i_ + 1);
        if (close == std::string_view::npos) return fail("unterminated quote");
        add_part(s_.substr(i_ + 1, close - i_ - 1), QuoteKind::Literal);
        i_ = close + 1;
      } else if (c == '"') {
        if (auto r = double_quoted(); !r) return std::unexpected(std::move(r.error()));
      } else if (c == escape_) {
        ++i_;
        if (i_ >= n) {
          in_word_ = true;  // a trailing escape still makes a word, possibly of no parts
        } else {
          const size_t len = char_length(s_, i_);
          add_part(s_.substr(i_, len), QuoteKind::Literal);
          i_ += len;
        }
      } else if (c == '`' && backquote_subst_) {
        if (auto r = backquoted(); !r) return std::unexpected(std::move(r.error()));
      } else if (is_operator_char(c)) {
        if (auto r = operator_at(); !r) return std::unexpected(std::move(r.error()));
      } else {
        if (auto r = unquoted(); !r) return std::unexpected(std::move(r.error()));
      }
    }
    end_word();
    if (!pending_.empty()) return fail("heredoc requires newline and body");
    return std::move(tokens_);
  }

 private:
  static std::unexpected<std::string> fail(const char* message) {
    return std::unexpected(std::string(message));
  }

  void add_part(std::string_view text, QuoteKind quote) {
    // Adjacent pieces of the same kind stay separate parts: how a word was
    // cut is part of what the parser sees (only single-part words are bare).
    parts_.push_back(WordPart{std::string(text), quote});
    in_word_ = true;
  }

  // Pushes the word in progress; true when there was one.
  bool end_word() {
    if (!in_word_) return false;
    tokens_.push_back(ShellToken::word(std::move(parts_)));
    parts_ = {};
    in_word_ = false;
    return true;
  }

  void push_op(std::string text) { tokens_.push_back(ShellToken::op(std::move(text))); }

  std::expected<void, std::string> double_quoted() {
    const size_t n = s_.size();
    size_t j = i_ + 1;
    while (true) {
      if (j >= n) return fail("unterminated quote");
      const char c = s_[j];
      if (c == '"') break;
      if (c == escape_) {
        // Both characters stay; the second never closes the string.
        j = j + 1 < n ? j + 1 + char_length(s_, j + 1) : j + 1;
      } else if (c == '$' && j + 1 < n && s_[j + 1] == '(') {
        auto end = scan_bytes(j + 2);
        if (!end) return std::unexpected(std::move(end.error()));
        j = *end;
      } else {
        ++j;
      }
    }
    add_part(s_.substr(i_ + 1, j - i_ - 1), QuoteKind::Double);
    i_ = j + 1;
    return {};
  }

  std::expected<void, std::string> backquoted() {
    const size_t n = s_.size();
    size_t j = i_ + 1;
    while (j < n && s_[j] != '`') j += s_[j] == '\\' ? 2 : 1;
    if (j >= n) return fail("unterminated backquote");
    std::string text;
    text.reserve(j - i_ + 2);
    text.append("$(").append(s_.substr(i_ + 1, j - i_ - 1)).push_back(')');
    parts_.push_back(WordPart{std::move(text), QuoteKind::Unquoted});
    in_word_ = true;
    i_ = j + 1;
    return {};
  }

  bool ends_unquoted(char c) const {
    switch (c) {
      case ' ':
      case '\t':
      case '\n':
      case '\'':
      case '"':
      case '&':
      case '(':
      case ')':
      case ';':
      case '<':
      case '>':
      case '|':
        return true;
      default:
        return c == escape_ || (c == '`' && backquote_subst_);
    }
  }

  std::expected<void, std::string> unquoted() {
    const size_t n = s_.size();
    size_t j = i_;
    while (j < n && !ends_unquoted(s_[j])) {
      if (s_[j] == '$' && j + 1 < n && s_[j + 1] == '(') {
        auto end = scan_bytes(j + 2);
        if (!end) return std::unexpected(std::move(end.error()));
        j = *end;
      } else {
        ++j;
      }
    }
    add_part(s_.substr(i_, j - i_), QuoteKind::Unquoted);
    i_ = j;
    return {};
  }

  std::expected<size_t, std::string> scan_bytes(size_t open_index) const {
    return scan_substitution(s_, open_index);
  }

  char at(size_t j) const { return j < s_.size() ? s_[j] : '\0'; }

  std::expected<void, std::string> operator_at() {
    const bool word_ended_here = end_word();
    const char c = s_[i_];
    switch (c) {
      case '&':
        if (at(i_ + 1) == '>') {
          if (at(i_ + 2) == '>') {
            push_op("&>>");
            i_ += 3;
          } else {
            push_op("&>");
            i_ += 2;
          }
        } else if (at(i_ + 1) == '&') {
          push_op("&&");
          i_ += 2;
        } else {
          push_op("&");
          i_ += 1;
        }
        return {};
      case '<':
        if (at(i_ + 1) == '<') {
          i_ += 2;
          return heredoc_operator();
        }
        push_op("<");
        i_ += 1;
        return {};
      case '>': {
        std::string text;
        if (word_ended_here) {
          const ShellToken::Word& last = *tokens_.back().as_word();
          if (last.parts.size() == 1 && (last.parts[0].text == "1" || last.parts[0].text == "2")) {
            text = last.parts[0].text;
            tokens_.pop_back();
          }
        }
        text.push_back('>');
        ++i_;
        if (at(i_) == '>') {
          text.push_back('>');
          ++i_;
        }
        const char digit = at(i_ + 1);
        if (at(i_) == '&' && digit >= '0' && digit <= '9') {
          text.push_back('&');
          text.push_back(digit);
          i_ += 2;
        }
        push_op(std::move(text));
        return {};
      }
      case '|':
        if (at(i_ + 1) == '|') {
          push_op("||");
          i_ += 2;
        } else {
          push_op("|");
          i_ += 1;
        }
        return {};
      case '\n':
        push_op("\n");
        i_ += 1;
        return read_heredoc_bodies();
      default:  // ";", "(", ")"
        push_op(std::string(1, c));
        i_ += 1;
        return {};
    }
  }

  bool ends_delimiter(size_t j) const {
    const char c = s_[j];
    switch (c) {
      case ';':
      case '&':
      case '<':
      case '>':
      case '|':
        return true;
      default:
        return computer::white_space_at(s_.substr(j)) != 0;
    }
  }

  // At the character after "<<".
  std::expected<void, std::string> heredoc_operator() {
    const size_t n = s_.size();
    PendingHeredoc doc;
    if (at(i_) == '-') {
      doc.strip_tabs = true;
      ++i_;
    }
    while (i_ < n && (s_[i_] == ' ' || s_[i_] == '\t')) ++i_;
    if (i_ < n && (s_[i_] == '\'' || s_[i_] == '"')) {
      const size_t close = s_.find(s_[i_], i_ + 1);
      if (close == std::string_view::npos) return fail("unterminated heredoc delimiter");
      doc.delimiter = s_.substr(i_ + 1, close - i_ - 1);
      doc.expand = false;
      i_ = close + 1;
    } else {
      const size_t start = i_;
      while (i_ < n && !ends_delimiter(i_)) ++i_;
      doc.delimiter = s_.substr(start, i_ - start);
    }
    if (doc.delimiter.empty()) return fail("missing heredoc delimiter");
    push_op("<<");
    doc.token_index = tokens_.size();
    tokens_.push_back(ShellToken::word({WordPart{std::string(), QuoteKind::Literal}}));
    pending_.push_back(std::move(doc));
    return {};
  }

  // Just after a newline operator: the bodies of the pending here-documents,
  // in the order they were opened.
  std::expected<void, std::string> read_heredoc_bodies() {
    const size_t n = s_.size();
    for (PendingHeredoc& doc : pending_) {
      std::string body;
      while (true) {
        if (i_ >= n) return fail("unterminated heredoc");
        size_t end = s_.find('\n', i_);
        if (end == std::string_view::npos) end = n;
        std::string_view line = s_.substr(i_, end - i_);
        if (doc.strip_tabs) {
          while (!line.empty() && line.front() == '\t') line.remove_prefix(1);
        }
        i_ = end < n ? end + 1 : n;
        if (line == doc.delimiter) break;
        body.append(line).push_back('\n');
      }
      ShellToken::Word& word = std::get<ShellToken::Word>(tokens_[doc.token_index].value);
      word.parts[0].text = std::move(body);
      word.parts[0].quote = doc.expand ? QuoteKind::Double : QuoteKind::Literal;
    }
    pending_.clear();
    return {};
  }

  std::string_view s_;
  char escape_;
  bool backquote_subst_;
  size_t i_ = 0;
  TokenList tokens_;
  std::vector<WordPart> parts_;
  bool in_word_ = false;
  std::vector<PendingHeredoc> pending_;
};

}  // namespace

std::expected<TokenList, std::string> tokenize(std::string_view line, bool winshell) {
  return Tokenizer(line, winshell).run();
}

std::expected<size_t, std::string> scan_substitution(std::span<const char32_t> chars,
                                                     size_t open_index) {
  return scan_substitution_in(chars, open_index);
}

std::expected<size_t, std::string> scan_substitution(std::string_view text, size_t open_index) {
  return scan_substitution_in(std::span<const char>(text.data(), text.size()), open_index);
}

const std::string* ShellToken::bare_text() const {
  const Word* w = as_word();
  if (!w || w->parts.size() != 1 || w->parts[0].quote != QuoteKind::Unquoted) return nullptr;
  return &w->parts[0].text;
}

}  // namespace zl::shell
