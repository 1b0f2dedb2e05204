#pragma once
// The shell's language: tokens as the tokenizer cuts them (quoting decided
// once, here-document bodies already collected) and the command tree the
// parser builds from them. Plain command runs stay raw token runs; only
// compound commands and the joints around them get structure.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zl::shell {

// How a piece of a word was written; decides what expansion may do to it.
enum class QuoteKind : uint8_t {
  Literal,   // single quotes, an escaped character, a quoted here-document
  Double,    // double quotes, an unquoted here-document: no field splitting
  Unquoted,  // bare text, and backquotes rewritten as "$(...)"
};

struct WordPart {
  std::string text;
  QuoteKind quote = QuoteKind::Unquoted;
  bool operator==(const WordPart&) const = default;
};

struct ShellToken {
  struct Word {
    std::vector<WordPart> parts;
    bool operator==(const Word&) const = default;
  };
  struct Operator {
    std::string text;
    bool operator==(const Operator&) const = default;
  };
  std::variant<Word, Operator> value;

  static ShellToken word(std::vector<WordPart> parts) { return {Word{std::move(parts)}}; }
  static ShellToken op(std::string text) { return {Operator{std::move(text)}}; }
  bool is_word() const { return value.index() == 0; }
  const Word* as_word() const { return std::get_if<Word>(&value); }
  // The operator's text, or nullptr for a word.
  const std::string* op_text() const {
    const auto* o = std::get_if<Operator>(&value);
    return o ? &o->text : nullptr;
  }
  bool is_op(std::string_view text) const {
    const std::string* t = op_text();
    return t && *t == text;
  }
  // A word of exactly one Unquoted part: the only place keywords are seen.
  const std::string* bare_text() const;
  bool is_bare(std::string_view text) const {
    const std::string* t = bare_text();
    return t && *t == text;
  }
  bool operator==(const ShellToken&) const = default;
};

using TokenList = std::vector<ShellToken>;

struct ShellNode;
using NodeList = std::vector<ShellNode>;
using SharedBody = std::shared_ptr<const NodeList>;

struct IfBranch {
  NodeList condition;
  NodeList body;
};
struct CaseClause {
  std::vector<ShellToken> patterns;  // word tokens, at least one
  NodeList body;
};
struct Redirection {
  std::string op;                    // ">", "2>>", "<", "<<", "2>&1", ...
  std::optional<ShellToken> target;  // absent for a duplication ("...&1", "...&2")
};

struct ShellNode {
  struct Simple {
    TokenList tokens;
  };
  struct If {
    std::vector<IfBranch> branches;
    NodeList else_body;
  };
  struct For {
    std::string variable;
    std::optional<std::vector<ShellToken>> words;  // absent without "in"
    NodeList body;
  };
  struct Loop {
    NodeList condition;
    NodeList body;
    bool until = false;
  };
  struct Case {
    ShellToken subject;
    std::vector<CaseClause> clauses;
  };
  struct Function {
    std::string name;
    SharedBody body;
  };
  struct Subshell {
    NodeList body;
  };
  struct Group {
    NodeList body;
  };
  struct Chain {
    std::string op;  // "|", "&&" or "||"
    std::unique_ptr<ShellNode> left;
    std::unique_ptr<ShellNode> right;
  };
  struct Redirected {
    std::vector<Redirection> redirections;
    std::unique_ptr<ShellNode> command;
  };
  struct Conditional {
    TokenList tokens;  // between "[[" and "]]"
  };
  std::variant<Simple, If, For, Loop, Case, Function, Subshell, Group, Chain, Redirected,
               Conditional>
      value;
};

// Cuts a line into tokens. `winshell` makes the backtick the escape
// character (and never a substitution quote). Errors are bare messages; the
// runner adds "shell: ".
std::expected<TokenList, std::string> tokenize(std::string_view line, bool winshell);

// From the character after a "(" that follows "$": the index just past the
// matching ")". `chars` are the line's characters (code points).
std::expected<size_t, std::string> scan_substitution(std::span<const char32_t> chars,
                                                     size_t open_index);
// The same over UTF-8 text, with byte positions: every character the scan
// looks at is ASCII, so the cut is the same without decoding the text.
std::expected<size_t, std::string> scan_substitution(std::string_view text, size_t open_index);

// Parses a whole token list into nodes.
std::expected<NodeList, std::string> parse(std::span<const ShellToken> tokens);
std::expected<NodeList, std::string> parse_owned(TokenList tokens);

// Non-empty, not starting with a decimal digit, every character a Unicode
// letter, digit or "_".
bool is_name(std::string_view text);

}  // namespace zl::shell
