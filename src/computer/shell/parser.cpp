// Recursive descent over the token list. Plain command runs are kept as raw
// token runs; only compound commands and the joints around them get nodes.
// When the parser owns the tokens it moves them into the tree instead of
// copying them (a sourced script can be long).

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <expected>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "computer/shell/syntax.hpp"

namespace zl::shell {

namespace {

using Terminators = std::initializer_list<std::string_view>;

// Compound commands and function bodies nest by recursion, here and in the
// executor; a line of deeply nested parentheses would otherwise exhaust the
// stack long before it reaches the line length limit.
constexpr uint32_t k_max_nesting = 256;

constexpr std::string_view k_reserved[] = {"{",    "}",     "if",    "fi",      "in",   "do",
                                           "for",  "then",  "elif",  "else",    "done", "case",
                                           "esac", "while", "until", "function"};

std::unexpected<std::string> error(std::string_view format_head, std::string_view what) {
  std::string message(format_head);
  message.append(" `").append(what).push_back('`');
  return std::unexpected(std::move(message));
}

bool is_separator(const ShellToken& t) {
  const std::string* op = t.op_text();
  return op && (*op == ";" || *op == "&" || *op == "\n");
}

bool is_redirection(const ShellToken& t) {
  const std::string* op = t.op_text();
  return op && (*op == "<" || *op == "<<" || op->find('>') != std::string::npos);
}

class Parser {
 public:
  Parser(std::span<const ShellToken> tokens, ShellToken* owned) : t_(tokens), owned_(owned) {}

  // A list without terminators stops only at the end or on an error.
  std::expected<NodeList, std::string> parse_all() { return parse_list({}); }

 private:
  const ShellToken* peek(size_t offset = 0) const {
    return pos_ + offset < t_.size() ? &t_[pos_ + offset] : nullptr;
  }
  bool at_end() const { return pos_ >= t_.size(); }
  bool op_at(size_t offset, std::string_view text) const {
    const ShellToken* t = peek(offset);
    return t && t->is_op(text);
  }
  bool bare_at(size_t offset, std::string_view text) const {
    const ShellToken* t = peek(offset);
    return t && t->is_bare(text);
  }

  // The token at `i`, moved out when the parser owns the list.
  ShellToken take_token(size_t i) {
    if (owned_) return std::move(owned_[i]);
    return t_[i];
  }
  ShellToken take() { return take_token(pos_++); }

  bool starts_compound(size_t offset) const {
    const ShellToken* t = peek(offset);
    if (!t) return false;
    if (t->is_op("(")) return true;
    const std::string* w = t->bare_text();
    return w && (*w == "{" || *w == "if" || *w == "[[" || *w == "for" || *w == "case" ||
                 *w == "while" || *w == "until" || *w == "function");
  }

  bool at_terminator(Terminators terms) const {
    const ShellToken& t = t_[pos_];
    if (const std::string* op = t.op_text()) {
      for (std::string_view term : terms) {
        if (term == ";;" ? (*op == ";" && op_at(1, ";")) : *op == term) return true;
      }
      return false;
    }
    if (const std::string* w = t.bare_text()) {
      for (std::string_view term : terms) {
        if (*w == term) return true;
      }
    }
    return false;
  }

  std::expected<NodeList, std::string> parse_list(Terminators terms) {
    bool double_semicolon = false;
    for (std::string_view term : terms) double_semicolon |= term == ";;";
    NodeList nodes;
    while (true) {
      while (!at_end() && is_separator(t_[pos_])) {
        if (double_semicolon && t_[pos_].is_op(";") && op_at(1, ";")) break;
        ++pos_;
      }
      if (at_end() || at_terminator(terms)) return nodes;
      auto node = parse_command();
      if (!node) return std::unexpected(std::move(node.error()));
      while (!at_end()) {
        const std::string* op = t_[pos_].op_text();
        if (!op || (*op != "|" && *op != "&&" && *op != "||")) break;
        std::string chain_op = *op;
        ++pos_;
        if (at_end()) return error("missing command after", chain_op);
        auto right = parse_command();
        if (!right) return std::unexpected(std::move(right.error()));
        ShellNode::Chain chain{std::move(chain_op), std::make_unique<ShellNode>(std::move(*node)),
                               std::make_unique<ShellNode>(std::move(*right))};
        node = ShellNode{std::move(chain)};
      }
      nodes.push_back(std::move(*node));
      if (!at_end()) {
        const std::string* op = t_[pos_].op_text();
        if (op && *op != ";" && *op != "&" && *op != "\n" && *op != ")") {
          return error("unexpected", *op);
        }
      }
    }
  }

  std::expected<std::string, std::string> parse_name() {
    const ShellToken* t = peek();
    const std::string* w = t ? t->bare_text() : nullptr;
    if (!w || !is_name(*w)) return std::unexpected(std::string("invalid function name"));
    for (std::string_view r : k_reserved) {
      if (*w == r) return std::unexpected(std::string("invalid function name"));
    }
    std::string name = *w;
    ++pos_;
    return name;
  }

  std::expected<void, std::string> expect_bare(std::string_view word) {
    if (!bare_at(0, word)) return error("expected", word);
    ++pos_;
    return {};
  }
  std::expected<void, std::string> expect_op(std::string_view op) {
    if (!op_at(0, op)) return error("expected", op);
    ++pos_;
    return {};
  }

  bool at_function_definition() const {
    return t_[pos_].bare_text() && op_at(1, "(") && op_at(2, ")");
  }

  std::expected<ShellNode, std::string> parse_command() {
    if (!starts_compound(0) && !at_function_definition()) return simple_run();
    if (nesting_ == k_max_nesting) {
      return std::unexpected(std::string("command nesting exceeds 256"));
    }
    ++nesting_;
    auto node = nested_command();
    --nesting_;
    return node;
  }

  // A compound command or a function definition.
  std::expected<ShellNode, std::string> nested_command() {
    if (!starts_compound(0)) {
      auto name = parse_name();
      if (!name) return std::unexpected(std::move(name.error()));
      pos_ += 2;
      return function_body(std::move(*name));
    }
    auto node = compound();
    if (!node) return node;
    std::vector<Redirection> redirections;
    while (!at_end() && is_redirection(t_[pos_])) {
      Redirection r{*t_[pos_].op_text(), std::nullopt};
      ++pos_;
      if (!r.op.ends_with("&1") && !r.op.ends_with("&2")) {
        if (at_end() || !t_[pos_].is_word()) return error("missing target for", r.op);
        r.target = take();
      }
      redirections.push_back(std::move(r));
    }
    if (redirections.empty()) return node;
    return ShellNode{ShellNode::Redirected{std::move(redirections),
                                           std::make_unique<ShellNode>(std::move(*node))}};
  }

  std::expected<ShellNode, std::string> simple_run() {
    const size_t start = pos_;
    size_t end = start;
    for (; end < t_.size(); ++end) {
      const std::string* op = t_[end].op_text();
      if (!op) continue;
      if (*op == ";" || *op == "&" || *op == "\n" || *op == ")") break;
      if ((*op == "|" || *op == "&&" || *op == "||") && starts_compound(end + 1 - pos_)) break;
    }
    if (end == start) return error("unexpected", *t_[start].op_text());
    TokenList run;
    run.reserve(end - start);
    for (size_t i = start; i < end; ++i) run.push_back(take_token(i));
    pos_ = end;
    return ShellNode{ShellNode::Simple{std::move(run)}};
  }

  std::expected<ShellNode, std::string> compound() {
    const std::string* op = t_[pos_].op_text();
    if (op) {  // "("
      ++pos_;
      auto body = parse_list({")"});
      if (!body) return std::unexpected(std::move(body.error()));
      if (auto r = expect_op(")"); !r) return std::unexpected(std::move(r.error()));
      return ShellNode{ShellNode::Subshell{std::move(*body)}};
    }
    const std::string& word = *t_[pos_].bare_text();
    if (word == "{") {
      ++pos_;
      auto body = parse_list({"}"});
      if (!body) return std::unexpected(std::move(body.error()));
      if (auto r = expect_bare("}"); !r) return std::unexpected(std::move(r.error()));
      return ShellNode{ShellNode::Group{std::move(*body)}};
    }
    if (word == "if") return if_command();
    if (word == "while" || word == "until") return loop_command(word == "until");
    if (word == "for") return for_command();
    if (word == "case") return case_command();
    if (word == "[[") return conditional();
    // "function"
    ++pos_;
    auto name = parse_name();
    if (!name) return std::unexpected(std::move(name.error()));
    if (op_at(0, "(") && op_at(1, ")")) pos_ += 2;
    return function_body(std::move(*name));
  }

  std::expected<ShellNode, std::string> function_body(std::string name) {
    while (!at_end() && (t_[pos_].is_op(";") || t_[pos_].is_op("\n"))) ++pos_;
    if (auto r = expect_bare("{"); !r) return std::unexpected(std::move(r.error()));
    auto body = parse_list({"}"});
    if (!body) return std::unexpected(std::move(body.error()));
    if (auto r = expect_bare("}"); !r) return std::unexpected(std::move(r.error()));
    return ShellNode{
        ShellNode::Function{std::move(name), std::make_shared<const NodeList>(std::move(*body))}};
  }

  std::expected<ShellNode, std::string> if_command() {
    ++pos_;
    ShellNode::If node;
    while (true) {
      auto condition = parse_list({"then"});
      if (!condition) return std::unexpected(std::move(condition.error()));
      if (auto r = expect_bare("then"); !r) return std::unexpected(std::move(r.error()));
      auto body = parse_list({"elif", "else", "fi"});
      if (!body) return std::unexpected(std::move(body.error()));
      node.branches.push_back(IfBranch{std::move(*condition), std::move(*body)});
      if (!bare_at(0, "elif")) break;
      ++pos_;
    }
    if (bare_at(0, "else")) {
      ++pos_;
      auto else_body = parse_list({"fi"});
      if (!else_body) return std::unexpected(std::move(else_body.error()));
      node.else_body = std::move(*else_body);
    }
    if (auto r = expect_bare("fi"); !r) return std::unexpected(std::move(r.error()));
    return ShellNode{std::move(node)};
  }

  std::expected<ShellNode, std::string> loop_command(bool until) {
    ++pos_;
    auto condition = parse_list({"do"});
    if (!condition) return std::unexpected(std::move(condition.error()));
    if (auto r = expect_bare("do"); !r) return std::unexpected(std::move(r.error()));
    auto body = parse_list({"done"});
    if (!body) return std::unexpected(std::move(body.error()));
    if (auto r = expect_bare("done"); !r) return std::unexpected(std::move(r.error()));
    return ShellNode{ShellNode::Loop{std::move(*condition), std::move(*body), until}};
  }

  std::expected<ShellNode, std::string> for_command() {
    ++pos_;
    auto variable = parse_name();
    if (!variable) return std::unexpected(std::move(variable.error()));
    ShellNode::For node{std::move(*variable), std::nullopt, {}};
    if (bare_at(0, "in")) {
      ++pos_;
      std::vector<ShellToken> words;
      while (!at_end() && t_[pos_].is_word() && !t_[pos_].is_bare("do")) words.push_back(take());
      node.words = std::move(words);
    }
    while (!at_end() && (t_[pos_].is_op(";") || t_[pos_].is_op("\n"))) ++pos_;
    if (auto r = expect_bare("do"); !r) return std::unexpected(std::move(r.error()));
    auto body = parse_list({"done"});
    if (!body) return std::unexpected(std::move(body.error()));
    node.body = std::move(*body);
    if (auto r = expect_bare("done"); !r) return std::unexpected(std::move(r.error()));
    return ShellNode{std::move(node)};
  }

  std::expected<ShellNode, std::string> case_command() {
    ++pos_;
    if (at_end() || !t_[pos_].is_word()) {
      return std::unexpected(std::string("case needs a word to match"));
    }
    ShellNode::Case node{take(), {}};
    while (op_at(0, "\n")) ++pos_;
    if (auto r = expect_bare("in"); !r) return std::unexpected(std::move(r.error()));
    while (true) {
      while (!at_end() && (t_[pos_].is_op(";") || t_[pos_].is_op("\n"))) ++pos_;
      if (at_end()) return error("expected", "esac");
      if (bare_at(0, "esac")) {
        ++pos_;
        return ShellNode{std::move(node)};
      }
      if (op_at(0, "(")) ++pos_;
      CaseClause clause;
      while (true) {
        if (at_end() || !t_[pos_].is_word()) {
          return std::unexpected(std::string("case pattern expected"));
        }
        clause.patterns.push_back(take());
        if (!op_at(0, "|")) break;
        ++pos_;
      }
      if (auto r = expect_op(")"); !r) return std::unexpected(std::move(r.error()));
      auto body = parse_list({";;", "esac"});
      if (!body) return std::unexpected(std::move(body.error()));
      clause.body = std::move(*body);
      node.clauses.push_back(std::move(clause));
      if (op_at(0, ";") && op_at(1, ";")) pos_ += 2;
    }
  }

  std::expected<ShellNode, std::string> conditional() {
    ++pos_;
    size_t end = pos_;
    while (end < t_.size() && !t_[end].is_bare("]]")) ++end;
    if (end == t_.size()) return error("expected", "]]");
    TokenList tokens;
    tokens.reserve(end - pos_);
    for (size_t i = pos_; i < end; ++i) tokens.push_back(take_token(i));
    pos_ = end + 1;
    return ShellNode{ShellNode::Conditional{std::move(tokens)}};
  }

  std::span<const ShellToken> t_;
  ShellToken* owned_;  // the same tokens, writable, when the parser may move them out
  size_t pos_ = 0;
  uint32_t nesting_ = 0;
};

}  // namespace

bool is_name(std::string_view text) {
  if (text.empty()) return false;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  size_t i = 0;
  while (i < text.size()) {
    const bool first = i == 0;
    const uint8_t b = bytes[i];
    if (b < 0x80) {
      ++i;
      const bool digit = b >= '0' && b <= '9';
      if (first && digit) return false;
      if (!digit && b != '_' && !((b | 0x20) >= 'a' && (b | 0x20) <= 'z')) return false;
      continue;
    }
    UChar32 c;
    U8_NEXT(bytes, i, text.size(), c);
    if (c < 0) return false;
    if (first && u_isdigit(c)) return false;
    if (!u_isalpha(c) && !u_isdigit(c)) return false;
  }
  return true;
}

std::expected<NodeList, std::string> parse(std::span<const ShellToken> tokens) {
  return Parser(tokens, nullptr).parse_all();
}

std::expected<NodeList, std::string> parse_owned(TokenList tokens) {
  return Parser(tokens, tokens.data()).parse_all();
}

}  // namespace zl::shell
