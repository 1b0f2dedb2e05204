#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "computer/shell/syntax.hpp"

namespace zl::shell {
namespace {

std::string show(const ShellToken& token) {
  if (const std::string* op = token.op_text()) return *op == "\n" ? "\\n" : *op;
  std::string text;
  for (const WordPart& part : token.as_word()->parts) text += part.text;
  return text;
}

std::string show(const NodeList& nodes);

std::string show_tokens(const TokenList& tokens) {
  std::string out;
  for (const ShellToken& t : tokens) out += (out.empty() ? "" : " ") + show(t);
  return out;
}

// A compact picture of a tree: S(...) simple runs, {...} groups, (...)
// subshells, [left op right] chains, nodes of a list separated by " ; ".
std::string show(const ShellNode& node) {
  return std::visit(
      [](const auto& n) -> std::string {
        using T = std::decay_t<decltype(n)>;
        if constexpr (std::is_same_v<T, ShellNode::Simple>) {
          return "S(" + show_tokens(n.tokens) + ")";
        } else if constexpr (std::is_same_v<T, ShellNode::If>) {
          std::string out = "if";
          for (const IfBranch& b : n.branches) {
            out += "[" + show(b.condition) + " ? " + show(b.body) + "]";
          }
          if (!n.else_body.empty()) out += "else[" + show(n.else_body) + "]";
          return out;
        } else if constexpr (std::is_same_v<T, ShellNode::For>) {
          std::string out = "for " + n.variable;
          if (n.words) out += " in(" + show_tokens(*n.words) + ")";
          return out + "{" + show(n.body) + "}";
        } else if constexpr (std::is_same_v<T, ShellNode::Loop>) {
          return std::string(n.until ? "until" : "while") + "[" + show(n.condition) + "]{" +
                 show(n.body) + "}";
        } else if constexpr (std::is_same_v<T, ShellNode::Case>) {
          std::string out = "case " + show(n.subject) + "{";
          for (const CaseClause& c : n.clauses) {
            for (size_t i = 0; i < c.patterns.size(); ++i) {
              out += (i ? "|" : "") + show(c.patterns[i]);
            }
            out += ": " + show(c.body) + ";";
          }
          return out + "}";
        } else if constexpr (std::is_same_v<T, ShellNode::Function>) {
          return "fn " + n.name + "{" + show(*n.body) + "}";
        } else if constexpr (std::is_same_v<T, ShellNode::Subshell>) {
          return "(" + show(n.body) + ")";
        } else if constexpr (std::is_same_v<T, ShellNode::Group>) {
          return "{" + show(n.body) + "}";
        } else if constexpr (std::is_same_v<T, ShellNode::Chain>) {
          return "[" + show(*n.left) + " " + n.op + " " + show(*n.right) + "]";
        } else if constexpr (std::is_same_v<T, ShellNode::Redirected>) {
          std::string out = "redir(";
          for (size_t i = 0; i < n.redirections.size(); ++i) {
            const Redirection& r = n.redirections[i];
            out += (i ? "," : "") + r.op;
            if (r.target) out += " " + show(*r.target);
          }
          return out + ")" + show(*n.command);
        } else {
          return "[[" + show_tokens(n.tokens) + "]]";
        }
      },
      node.value);
}

std::string show(const NodeList& nodes) {
  std::string out;
  for (const ShellNode& n : nodes) out += (out.empty() ? "" : " ; ") + show(n);
  return out;
}

std::expected<std::string, std::string> parsed(const std::string& line) {
  auto tokens = tokenize(line, false);
  if (!tokens) return std::unexpected("tokenize: " + tokens.error());
  auto borrowed = parse(*tokens);
  auto owned = parse_owned(*tokens);
  // Both entry points build the same tree.
  EXPECT_EQ(borrowed.has_value(), owned.has_value()) << line;
  if (borrowed && owned) {
    EXPECT_EQ(show(*borrowed), show(*owned)) << line;
  }
  if (!borrowed) return std::unexpected(borrowed.error());
  return show(*borrowed);
}

TEST(Parser, BuildsTrees) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"a & b", "S(a) ; S(b)"},
      {"a; b\nc", "S(a) ; S(b) ; S(c)"},
      // Plain commands keep their joints and redirections in one run.
      {"a && b | c > f 2>&1 || d", "S(a && b | c > f 2>&1 || d)"},
      {"a (", "S(a ()"},
      {"a |", "S(a |)"},
      {"{ a; } && b", "[{S(a)} && S(b)]"},
      {"{ a; } | b | { c; }", "[[{S(a)} | S(b)] | {S(c)}]"},
      {"a && b | (c)", "[S(a && b) | (S(c))]"},
      {"{ a; } b", "{S(a)} ; S(b)"},
      {"(a; (b))", "(S(a) ; (S(b)))"},
      {"if a; then b; elif c; then d; else e; fi", "if[S(a) ? S(b)][S(c) ? S(d)]else[S(e)]"},
      {"if then fi", "if[ ? ]"},
      {"while a; do b; done; until c\ndo d; done", "while[S(a)]{S(b)} ; until[S(c)]{S(d)}"},
      {"for x in a 'b c' do echo $x; done", "for x in(a b c){S(echo $x)}"},
      {"for x in; do :; done", "for x in(){S(:)}"},
      {"for x\ndo :; done", "for x{S(:)}"},
      {"case $v in a|b) x;; (c) y;; *) z\nesac", "case $v{a|b: S(x);c: S(y);*: S(z);}"},
      {"case x\nin esac", "case x{}"},
      {"case x in a) ;; esac", "case x{a: ;}"},
      {"[[ a == b ]] && c", "[[[a == b]] && S(c)]"},
      {"[[ ]]", "[[]]"},
      {"f() { a; }", "fn f{S(a)}"},
      {"f ( ) \n { a; }", "fn f{S(a)}"},
      {"function g { a; } > out 2>&1", "redir(> out,2>&1)fn g{S(a)}"},
      {"function g() { a; }", "fn g{S(a)}"},
      {"{ a; } < in <<doc\nbody\ndoc", "redir(< in,<< body\n){S(a)}"},
      {"if a; then b; fi >>log", "redir(>> log)if[S(a) ? S(b)]"},
      {"{ a; } &>o", "redir(&> o){S(a)}"},
      // Quoted keywords are ordinary words.
      {"'if' a; \"{\" b", "S(if a) ; S({ b)"},
      {"é_1() { :; }", "fn é_1{S(:)}"},
  };
  for (const auto& [line, expected] : cases) {
    auto got = parsed(line);
    ASSERT_TRUE(got) << line << ": " << got.error();
    EXPECT_EQ(*got, expected) << line;
  }
}

TEST(Parser, Errors) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {")", "unexpected `)`"},
      {"a; ;", ""},  // separators alone are fine
      {"a && ;", ""},
      {"| { a; }", "unexpected `|`"},
      {"{ a; } |", "missing command after `|`"},
      {"{ a; } ||", "missing command after `||`"},
      {"{ a; } (", "unexpected `(`"},
      {"(a) (b)", "unexpected `(`"},
      {"{ a }", "expected `}`"},
      {"{ a; ", "expected `}`"},
      {"(a", "expected `)`"},
      {"if a; b; fi", "expected `then`"},
      {"if a; then b", "expected `fi`"},
      {"while a; done", "expected `do`"},
      {"until a; do b", "expected `done`"},
      {"for 1x in a; do b; done", "invalid function name"},
      {"for 'x' in a; do b; done", "invalid function name"},
      {"for x in a & do b; done", "expected `do`"},
      {"for", "invalid function name"},
      {"function fi { a; }", "invalid function name"},
      {"function { a; }", "invalid function name"},
      {"f() ( a )", "expected `{`"},
      {"function f", "expected `{`"},
      {"f() { a; } > out", "unexpected `>`"},
      {"case", "case needs a word to match"},
      {"case ; in esac", "case needs a word to match"},
      {"case x; in esac", "expected `in`"},
      {"case x in a) b", "expected `esac`"},
      {"case x in ) b;; esac", "case pattern expected"},
      {"case x in a| ) b;; esac", "case pattern expected"},
      {"case x in a b;; esac", "expected `)`"},
      {"[[ a == b", "expected `]]`"},
      {"[[ a ']]'", "expected `]]`"},
      {"{ a; } >", "missing target for `>`"},
      {"{ a; } > ;", "missing target for `>`"},
  };
  for (const auto& [line, message] : cases) {
    auto got = parsed(line);
    if (message.empty()) {
      EXPECT_TRUE(got) << line << ": " << got.error();
      continue;
    }
    ASSERT_FALSE(got) << line << " parsed as " << *got;
    EXPECT_EQ(got.error(), message) << line;
  }
}

TEST(Parser, NestingIsBounded) {
  const auto nested = [](int levels, const std::string& open, const std::string& close) {
    std::string s;
    for (int i = 0; i < levels; ++i) s += open;
    s += "a";
    for (int i = 0; i < levels; ++i) s += close;
    return s;
  };
  EXPECT_TRUE(parsed(nested(256, "(", ")")));
  EXPECT_TRUE(parsed(nested(128, "{ f() { ", "; }; }")));
  for (const std::string& line :
       {nested(257, "(", ")"), nested(257, "if a; then ", "; fi"),
        nested(200, "f() { while a; do ", "; done; }"), nested(32000, "(", ")")}) {
    auto got = parsed(line);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), "command nesting exceeds 256");
  }
  // Chains are built without recursion: a long one is fine.
  std::string chain = "(a)";
  for (int i = 0; i < 10000; ++i) chain += "|(a)";
  auto tokens = tokenize(chain, false);
  ASSERT_TRUE(tokens);
  EXPECT_TRUE(parse(*tokens));
}

TEST(Parser, FunctionBodyIsShared) {
  auto tokens = tokenize("f() { a; b; }", false);
  ASSERT_TRUE(tokens);
  auto nodes = parse(*tokens);
  ASSERT_TRUE(nodes);
  const auto& fn = std::get<ShellNode::Function>(nodes->at(0).value);
  const SharedBody copy = fn.body;
  EXPECT_EQ(copy.get(), fn.body.get());
  EXPECT_EQ(copy->size(), 2u);
}

TEST(Parser, IsName) {
  for (const char* yes : {"a", "_", "_1", "abc_DEF9", "é", "日本", "x١"}) {
    EXPECT_TRUE(is_name(yes)) << yes;
  }
  for (const char* no : {"", "1a", "١x", "a-b", "a b", "a.b", "$a", "\xFF", "a\xC3"}) {
    EXPECT_FALSE(is_name(no)) << no;
  }
}

}  // namespace
}  // namespace zl::shell
