#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "computer/awk/lexer.hpp"
#include "computer/awk/parser.hpp"
#include "computer/textutils/numeric.hpp"

namespace zl::awk {
namespace {

template <typename... Fs>
struct Overloaded : Fs... {
  using Fs::operator()...;
};

// A compact, unambiguous text form of tokens and trees for table tests.
std::string show(const AwkToken& t) {
  switch (t.kind) {
    case TokenKind::Number:
      return "N:" + textutils::shortest_fixed(t.number);
    case TokenKind::String:
      return "S:" + t.text;
    case TokenKind::RegexLiteral:
      return "R:" + t.text;
    case TokenKind::FuncName:
      return "F:" + t.text;
    case TokenKind::Name:
      return "V:" + t.text;
    case TokenKind::Builtin:
      return "B:" + t.text;
    case TokenKind::Keyword:
      return "K:" + t.text;
    case TokenKind::Op:
      return t.text;
    case TokenKind::Newline:
      return "NL";
  }
  return "?";
}

std::string lex(std::string_view program) {
  auto tokens = tokenize(program);
  if (!tokens) return "error: " + tokens.error();
  std::string out;
  for (const AwkToken& t : *tokens) {
    if (!out.empty()) out += ' ';
    out += show(t);
  }
  return out;
}

std::string show(const AwkExpr& e);
std::string show(const ExprList& list) {
  std::string out;
  for (const AwkExpr& e : list) out += (out.empty() ? "" : " ") + show(e);
  return out;
}

std::string show(const AwkExpr& e) {
  return std::visit(
      Overloaded{
          [](const expr::Number& n) { return textutils::shortest_fixed(n.value); },
          [](const expr::Str& n) { return "\"" + n.text + "\""; },
          [](const expr::RegexLiteral& n) { return "/" + n.text + "/"; },
          [](const expr::Var& n) { return n.name; },
          [](const expr::Field& n) { return "($ " + show(*n.index) + ")"; },
          [](const expr::Index& n) { return "(idx " + n.array + " " + show(n.subscripts) + ")"; },
          [](const expr::Group& n) { return "(grp " + show(n.items) + ")"; },
          [](const expr::Assign& n) {
            return "(= " + show(*n.target) + " " + show(*n.value) + ")";
          },
          [](const expr::CompoundAssign& n) {
            return "(" + n.op + " " + show(*n.target) + " " + show(*n.value) + ")";
          },
          [](const expr::Ternary& n) {
            return "(? " + show(*n.condition) + " " + show(*n.then) + " " + show(*n.otherwise) +
                   ")";
          },
          [](const expr::Or& n) { return "(|| " + show(*n.left) + " " + show(*n.right) + ")"; },
          [](const expr::And& n) { return "(&& " + show(*n.left) + " " + show(*n.right) + ")"; },
          [](const expr::In& n) { return "(in " + show(n.subscripts) + " " + n.array + ")"; },
          [](const expr::Match& n) {
            return std::string(n.negated ? "(!~ " : "(~ ") + show(*n.left) + " " + show(*n.right) +
                   ")";
          },
          [](const expr::Compare& n) {
            return "(" + n.op + " " + show(*n.left) + " " + show(*n.right) + ")";
          },
          [](const expr::Concat& n) {
            return "(cat " + show(*n.left) + " " + show(*n.right) + ")";
          },
          [](const expr::Binary& n) {
            return "(" + std::string(1, n.op) + " " + show(*n.left) + " " + show(*n.right) + ")";
          },
          [](const expr::Neg& n) { return "(neg " + show(*n.operand) + ")"; },
          [](const expr::Plus& n) { return "(pos " + show(*n.operand) + ")"; },
          [](const expr::Not& n) { return "(! " + show(*n.operand) + ")"; },
          [](const expr::IncDec& n) {
            const std::string op = n.increment ? "++" : "--";
            return "(" + (n.prefix ? op + "pre " : op + "post ") + show(*n.target) + ")";
          },
          [](const expr::Call& n) {
            return "(call " + n.name + (n.args.empty() ? "" : " ") + show(n.args) + ")";
          },
          [](const expr::BuiltinCall& n) {
            return "(" + n.name + (n.args.empty() ? "" : " ") + show(n.args) + ")";
          },
          [](const expr::Getline& n) {
            std::string out = "(getline";
            if (n.target) out += " " + show(**n.target);
            std::visit(
                Overloaded{
                    [&](const getline_source::Input&) {},
                    [&](const getline_source::File& s) { out += " <" + show(*s.name); },
                    [&](const getline_source::Command& s) { out += " |" + show(*s.command); },
                },
                n.source);
            return out + ")";
          },
      },
      e.node);
}

std::string show(const AwkStmt& s);
std::string show(const StmtList& list) {
  std::string out = "{";
  for (const AwkStmt& s : list) out += " " + show(s);
  return out + " }";
}
std::string show_redirect(const std::optional<AwkRedirect>& r) {
  if (!r) return "";
  const char* op = r->kind == RedirectKind::File     ? " >"
                   : r->kind == RedirectKind::Append ? " >>"
                                                     : " |";
  return op + show(r->target);
}

std::string show(const AwkStmt& s) {
  return std::visit(
      Overloaded{
          [](const stmt::Expr& n) { return show(n.expr); },
          [](const stmt::Print& n) {
            return "[print " + show(n.args) + show_redirect(n.redirect) + "]";
          },
          [](const stmt::Printf& n) {
            return "[printf " + show(n.args) + show_redirect(n.redirect) + "]";
          },
          [](const stmt::Block& n) { return show(n.body); },
          [](const stmt::If& n) {
            return "[if " + show(n.condition) + " " + show(*n.then) +
                   (n.otherwise ? " else " + show(**n.otherwise) : std::string()) + "]";
          },
          [](const stmt::While& n) {
            return "[while " + show(n.condition) + " " + show(*n.body) + "]";
          },
          [](const stmt::DoWhile& n) {
            return "[do " + show(*n.body) + " " + show(n.condition) + "]";
          },
          [](const stmt::For& n) {
            return "[for " + (n.init ? show(**n.init) : std::string("-")) + "; " +
                   (n.condition ? show(*n.condition) : std::string("-")) + "; " +
                   (n.step ? show(**n.step) : std::string("-")) + " " + show(*n.body) + "]";
          },
          [](const stmt::ForIn& n) {
            return "[for " + n.var + " in " + n.array + " " + show(*n.body) + "]";
          },
          [](const stmt::Delete& n) {
            return "[delete " + n.array + (n.subscripts.empty() ? "" : " ") + show(n.subscripts) +
                   "]";
          },
          [](const stmt::Next&) { return std::string("next"); },
          [](const stmt::NextFile&) { return std::string("nextfile"); },
          [](const stmt::Exit& n) {
            return n.value ? "[exit " + show(*n.value) + "]" : std::string("exit");
          },
          [](const stmt::Return& n) {
            return n.value ? "[return " + show(*n.value) + "]" : std::string("return");
          },
          [](const stmt::Break&) { return std::string("break"); },
          [](const stmt::Continue&) { return std::string("continue"); },
          [](const stmt::Empty&) { return std::string("empty"); },
      },
      s.node);
}

std::string show(const AwkProgram& program) {
  std::string out;
  for (const AwkItem& item : program.items) {
    if (!out.empty()) out += " | ";
    out += std::visit(
        Overloaded{
            [](const pattern::Range& r) { return "range " + show(r.start) + " " + show(r.end); },
            [](const pattern::Begin&) { return std::string("BEGIN"); },
            [](const pattern::End&) { return std::string("END"); },
            [](const pattern::Always&) { return std::string("always"); },
            [](const pattern::Expr& e) { return show(e.expr); },
        },
        item.pattern);
    out += item.action ? " " + show(*item.action) : std::string(" (no action)");
  }
  for (const auto& [name, fn] : program.functions) {
    if (!out.empty()) out += " | ";
    out += "function " + name + "(";
    for (std::size_t i = 0; i < fn.params.size(); ++i) {
      out += (i ? "," : "") + fn.params[i] + (fn.array_params[i] ? "[]" : "");
    }
    out += ") " + show(fn.body);
  }
  return out;
}

std::string parse(std::string_view program) {
  auto result = parse_program_text(program);
  if (!result) {
    EXPECT_EQ(result.error().exit_code, 2u);
    EXPECT_EQ(result.error().stdout, "");
    return "error: " + result.error().stderr;
  }
  return show(*result);
}

// The tree of one action statement list, for expression tables.
std::string action(std::string_view body) {
  const std::string text = "{" + std::string(body) + "}";
  std::string out = parse(text);
  if (out.rfind("always { ", 0) == 0 && out.size() >= 11) return out.substr(9, out.size() - 11);
  return out;
}

struct Case {
  std::string_view input;
  std::string_view expected;
};

TEST(AwkLexer, TokenTable) {
  const std::vector<Case> cases = {
      {"", ""},
      {"  # only a comment\n\n", ""},
      {"a**2", "V:a ^ N:2"},
      {"a**=2", "V:a ^= N:2"},
      {"func f(x)", "K:function F:f ( V:x )"},
      {"foo (x)", "V:foo ( V:x )"},
      {"length(x) length x getline", "B:length ( V:x ) B:length V:x K:getline"},
      {"1e5x 1.e3 1.2.3 5. .5", "N:100000 V:x N:1000 N:1.2 N:0.3 N:5 N:0.5"},
      {"1e 1e+ 0x1A 1abc", "N:1 V:e N:1 V:e + N:0 V:x1A N:1 V:abc"},
      {"x = 1 /2/ 3", "V:x = N:1 / N:2 / N:3"},
      {"n /= 2; n / 2", "V:n /= N:2 ; V:n / N:2"},
      {"print /a/; $0 ~ /a/", "K:print R:a ; $ N:0 ~ R:a"},
      {"x++ / 2", "V:x ++ / N:2"},
      {"/a\\/b/\n/[/]/\n/a\\.b/", "R:a/b NL R:[/] NL R:a\\.b"},
      {"/a\\\nb/", "R:a\\\nb"},
      {"\"\\101\" \"\\1012\" \"\\q\" \"\\\"\\/\\\\\"", "S:A S:A2 S:\\q S:\"/\\"},
      {"\"\\400\" \"\\t\\n\"", "S:\xc4\x80 S:\t\n"},
      {"\"a\\\nb\"", "S:a\\\nb"},
      {"{\nx &&\ny else\nz do\n}\n", "{ V:x && V:y K:else V:z K:do } NL"},
      {"f()\nx]\nnext\n$\ni--\n\"s\"\n", "F:f ( ) NL V:x ] NL K:next NL $ NL V:i -- NL S:s NL"},
      {"a \\\n b", "V:a V:b"},
      {"a\r\nb\r\n", "V:a NL V:b NL"},
      {"a <= b != c || d !~ e >> f", "V:a <= V:b != V:c || V:d !~ V:e >> V:f"},
  };
  for (const Case& c : cases) EXPECT_EQ(lex(c.input), c.expected) << c.input;
}

TEST(AwkLexer, Errors) {
  const std::vector<Case> cases = {
      {"\"abc", "error: awk: unterminated string"},
      {"\"ab\ncd\"", "error: awk: newline in string"},
      {"/abc", "error: awk: unterminated regular expression"},
      {"/ab\nc/", "error: awk: newline in regular expression"},
      {"length / 2\n", "error: awk: newline in regular expression"},
      {"length / 2", "error: awk: unterminated regular expression"},
      {"x = .", "error: awk: unexpected character `.` in program"},
      {"caf\xc3\xa9", "error: awk: unexpected character `\xc3\xa9` in program"},
      {"a \\ b", "error: awk: unexpected character `\\` in program"},
      {"x @ y", "error: awk: unexpected character `@` in program"},
  };
  for (const Case& c : cases) EXPECT_EQ(lex(c.input), c.expected) << c.input;
}

TEST(AwkLexer, DecodeEscapeEdges) {
  const std::vector<char32_t> text = {'\\', '1', '2'};
  EXPECT_EQ(decode_escape(text, 3).text, "\\");
  EXPECT_EQ(decode_escape(text, 3).consumed, 0u);
  const DecodedEscape octal = decode_escape(text, 1);
  EXPECT_EQ(octal.text, "\n");
  EXPECT_EQ(octal.consumed, 2u);
  // A backslash ending the program stays a backslash inside a string.
  EXPECT_EQ(lex("\"a\\"), "error: awk: unterminated string");
}

TEST(AwkParser, ExpressionShapes) {
  const std::vector<Case> cases = {
      {"1 + 2 * 3 ^ 2", "(+ 1 (* 2 (^ 3 2)))"},
      {"2 ^ 3 ^ 2", "(^ 2 (^ 3 2))"},
      {"-2 ^ 2; 2 ^ -1", "(neg (^ 2 2)) (^ 2 (neg 1))"},
      {"a - b - c", "(- (- a b) c)"},
      {"a b + c", "(cat a (+ b c))"},
      {"a b c", "(cat (cat a b) c)"},
      {"a -1; a (b); a !b", "(- a 1) (cat a (grp b)) (cat a (! b))"},
      {"x = y = 3", "(= x (= y 3))"},
      {"x += y -= 2; x **= 2", "(+= x (-= y 2)) (^= x 2)"},
      {"a ? b : c ? d : e", "(? a b (? c d e))"},
      {"a || b ? c : d", "(? (|| a b) c d)"},
      {"a || b && c", "(|| a (&& b c))"},
      {"a ~ b ~ c", "(~ (~ a b) c)"},
      {"$1 !~ /x/", "(!~ ($ 1) /x/)"},
      {"k in a in b", "(in (in k a) b)"},
      {"(i, j) in arr; (i) in arr", "(in i j arr) (in i arr)"},
      {"(i, j)", "(grp i j)"},
      {"\"cmd\" | getline line > 0", "(> (getline line |\"cmd\") 0)"},
      {"\"cmd\" | getline", "(getline |\"cmd\")"},
      {"getline < \"a\" \"b\"", "(getline <(cat \"a\" \"b\"))"},
      {"getline line < dir \"/\" name", "(getline line <(cat (cat dir \"/\") name))"},
      {"getline line; getline $0; getline a[1]",
       "(getline line) (getline ($ 0)) (getline (idx a 1))"},
      {"$i++; $++i; ++$i", "($ (++post i)) ($ (++pre i)) (++pre ($ i))"},
      {"$x^2; $NF-1", "(^ ($ x) 2) (- ($ NF) 1)"},
      {"x++ + ++y; z--", "(+ (++post x) (++pre y)) (--post z)"},
      {"length; length(); length x", "(length) (length) (cat (length) x)"},
      {"substr(s, 2)\nf(a,\n b)", "(substr s 2) (call f a b)"},
      {"f (x)", "(cat f (grp x))"},
      {"a[i, j] = 1", "(= (idx a i j) 1)"},
      {"x = \n 1; c ?\n 1\n :\n 2", "(= x 1) (? c 1 2)"},
      {"!x; +x; - -x", "(! x) (pos x) (neg (neg x))"},
  };
  for (const Case& c : cases) EXPECT_EQ(action(c.input), c.expected) << c.input;
}

TEST(AwkParser, StatementShapes) {
  const std::vector<Case> cases = {
      {"print > \"out\"", "[print  >\"out\"]"},
      {"print a, b >> \"log\"; print | \"sort\"", "[print a b >>\"log\"] [print  |\"sort\"]"},
      {"print a > b; print a, b > c d", "[print a >b] [print a b >(cat c d)]"},
      {"print (a > b); print a >= b", "[print (grp (> a b))] [print (>= a b)]"},
      {"print (a, b) > \"f\"; print (a)", "[print a b >\"f\"] [print (grp a)]"},
      {"printf(\"%d\\n\", x)", "[printf \"%d\n\" x]"},
      {"if (x) print \"a\"; else print \"b\"", "[if x [print \"a\"] else [print \"b\"]]"},
      {"if (x) print \"a\"\nelse print \"b\"", "[if x [print \"a\"] else [print \"b\"]]"},
      {"if (x) print \"a\"\nprint \"b\"", "[if x [print \"a\"]] [print \"b\"]"},
      {"if (x) ; else print \"b\"", "[if x empty else [print \"b\"]]"},
      {"while (sub(/a/, \"b\")) ;", "[while (sub /a/ \"b\") empty]"},
      {"do x++; while (x < 5)", "[do (++post x) (< x 5)]"},
      {"do { x++ } while (x < 5)", "[do { (++post x) } (< x 5)]"},
      {"for (k in a) print k", "[for k in a [print k]]"},
      {"for (i = 0; i < 3; i++) print i", "[for (= i 0); (< i 3); (++post i) [print i]]"},
      {"for (;;) break", "[for -; -; - break]"},
      {"for (print \"x\"; 0; ) x", "[for [print \"x\"]; 0; - x]"},
      {"exit\n", "exit"},
      {"exit 1 + 2; return a > b", "[exit (+ 1 2)] [return (> a b)]"},
      {"delete a; delete a[i, j]; delete a(i, j)", "[delete a] [delete a i j] [delete a i j]"},
      {"print 1 print 2", "[print 1] [print 2]"},
      {"next; nextfile; continue; { }", "next nextfile continue { }"},
  };
  for (const Case& c : cases) EXPECT_EQ(action(c.input), c.expected) << c.input;
}

TEST(AwkParser, Programs) {
  const std::vector<Case> cases = {
      {"", ""},
      {"BEGIN { print \"x\" }", "BEGIN { [print \"x\"] }"},
      {"BEGIN\n{ print \"x\" }", "BEGIN { [print \"x\"] }"},
      {"NR==1\n{ print }", "(== NR 1) (no action) | always { [print ] }"},
      {"NR == 1 {}", "(== NR 1) { }"},
      {"/a/,/b/", "range /a/ /b/ (no action)"},
      {"/a/,\n/b/ { next }", "range /a/ /b/ { next }"},
      {"BEGIN{x=1}{print x};;END{}", "BEGIN { (= x 1) } | always { [print x] } | END { }"},
      {"function f(a, b) { return a + b }", "function f(a,b) { [return (+ a b)] }"},
      {"func g(a,) {}", "function g(a) { }"},
      {"function f(x) { return 1 }\nfunction f(y) { return 2 }", "function f(y) { [return 2] }"},
  };
  for (const Case& c : cases) EXPECT_EQ(parse(c.input), c.expected) << c.input;
}

TEST(AwkParser, SyntaxErrors) {
  const std::vector<Case> cases = {
      {"BEGIN", "awk: syntax error: expected `{`, found end of program"},
      {"BEGIN print", "awk: syntax error: expected `{`, found `print`"},
      {"function f(a b) {}", "awk: syntax error: expected `)`, found `b`"},
      {"function length(x) {}", "awk: `function` needs a name"},
      {"function", "awk: `function` needs a name"},
      {"function f(1) {}", "awk: bad parameter list"},
      {"function f(a,", "awk: bad parameter list"},
      {"{ do x++\nprint }", "awk: `do` body must be followed by `while`"},
      {"{ printf; }", "awk: printf needs a format string"},
      {"{ printf > \"f\" }", "awk: printf needs a format string"},
      {"{ delete 5 }", "awk: `delete` needs an array name"},
      {"{ x = 1", "awk: unexpected end of program, missing `}`"},
      {"}", "awk: syntax error at `}`"},
      {"else", "awk: syntax error at `else`"},
      {"{ for ((k) in a) x }", "awk: syntax error: expected `;`, found `)`"},
      {"{ f(a\n) }", "awk: syntax error: expected `)`, found end of line"},
      {"{ x ? 1 \"x\" }", "awk: syntax error: expected `:`, found `}`"},
      {"{ c ? 1 ; }", "awk: syntax error: expected `:`, found `;`"},
      {"{ 1 = 2 }", "awk: syntax error at `=`"},
      {"{ a < b < c }", "awk: syntax error at `<`"},
      {"{ x in 1 }", "awk: `in` needs an array name"},
      {"{ x in f(1) }", "awk: `in` needs an array name"},
      {"{ substr }", "awk: `substr` needs an argument list"},
      {"{ ++(x) }", "awk: `++` needs a variable"},
      {"{ --1 }", "awk: `--` needs a variable"},
      {"{ $-1 }", "awk: syntax error at `-`"},
      {"{ x = }", "awk: syntax error at `}`"},
      {"{ x = 100 ) }", "awk: syntax error at `)`"},
      {"{ (1 2 }", "awk: syntax error: expected `)`, found `}`"},
      {"{ (1 \"a b\" }", "awk: syntax error: expected `)`, found `}`"},
      {"{ a[1; }", "awk: syntax error: expected `]`, found `;`"},
      {"{ f(1 100 }", "awk: syntax error: expected `)`, found `}`"},
      {"{ if x }", "awk: syntax error: expected `(`, found `x`"},
      {"BEGIN \"a b\"", "awk: syntax error: expected `{`, found string `a b`"},
      {"BEGIN /x+/", "awk: syntax error: expected `{`, found /x+/"},
      {"{ if (1 100 ; }", "awk: syntax error: expected `)`, found `;`"},
      {"{ x = (1, 0.5 2 ", "awk: syntax error: expected `)`, found end of program"},
      {"{ while (x) ", "awk: syntax error at end of program"},
      {"\"abc", "awk: unterminated string"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(parse(c.input), "error: " + std::string(c.expected)) << c.input;
}

TEST(AwkParser, TokenDescriptions) {
  AwkParser p;
  p.tokens = *tokenize("100 0.5 1e3 \"a b\"\n/x+/ ) else foo\n");
  const std::vector<std::string> expected = {
      "`100`", "`0.5`",  "`1000`", "string `a b`", "end of line",   "/x+/",
      "`)`",   "`else`", "`foo`",  "end of line",  "end of program"};
  for (const std::string& text : expected) {
    EXPECT_EQ(describe_token(p), text);
    ++p.pos;
  }
}

TEST(AwkParser, ArrayParameterInference) {
  const std::vector<Case> cases = {
      {"function f(a) { a[\"x\"] = 1 }", "f(a[])"},
      {"function f(a) { return length(a) }", "f(a)"},
      {"function f(a) { split(\"x y\", a) }", "f(a[])"},
      {"function f(a, b) { split(a, b) }", "f(a,b[])"},
      {"function f(a, b, c) { if (1 in a) delete b; for (k in c) ; }", "f(a[],b[],c[])"},
      {"function f(a) { getline a[1] < \"x\" }", "f(a[])"},
      {"function g(x) { x[1] = 1 } function f(y) { g(y) }", "f(y[]) g(x[])"},
      {"function f(y) { g(y) } function g(x) { x[1] = 1 }", "f(y[]) g(x[])"},
      {"function a(p) { b(p) } function b(q) { c(1, q) } function c(r, s) { s[0] }",
       "a(p[]) b(q[]) c(r,s[])"},
      {"function f(a) { f(a); a[1] = 1 }", "f(a[])"},
      {"function f(a) { f(a) }", "f(a)"},
      {"function f(a, a) { a[1] = 1 }", "f(a[],a)"},
      {"function f(a) { g(a, a) } function g(x) { x[1] }", "f(a[]) g(x[])"},
      {"function f(a) { h(a) } function g() { arr[1] }", "f(a) g()"},
      {"function f(a, b) { print b > (x ? a[1] : 0) }", "f(a[],b)"},
  };
  for (const Case& c : cases) {
    auto program = parse_program_text(c.input);
    ASSERT_TRUE(program) << c.input;
    std::string out;
    for (const auto& [name, fn] : program->functions) {
      out += (out.empty() ? "" : " ") + name + "(";
      for (std::size_t i = 0; i < fn.params.size(); ++i) {
        out += (i ? "," : "") + fn.params[i] + (fn.array_params[i] ? "[]" : "");
      }
      out += ")";
    }
    EXPECT_EQ(out, c.expected) << c.input;
  }
}

TEST(AwkParser, DeepNestingIsRefusedNotOverflowed) {
  const std::string message = "error: " + std::string(k_too_deep_message);
  auto nested = [](std::string_view open, std::string_view middle, std::string_view close,
                   std::size_t n) {
    std::string text;
    for (std::size_t i = 0; i < n; ++i) text += open;
    text += middle;
    for (std::size_t i = 0; i < n; ++i) text += close;
    return text;
  };
  const std::size_t huge = 100000;
  EXPECT_EQ(parse("{ x = " + nested("(", "1", ")", huge) + " }"), message);
  EXPECT_EQ(parse("{ x = " + nested("- ", "1", "", huge) + " }"), message);
  EXPECT_EQ(parse("{ x = " + nested("$", "1", "", huge) + " }"), message);
  EXPECT_EQ(parse(nested("{", "", "}", huge)), message);
  EXPECT_EQ(parse("{ " + nested("if (1) ", "x", "", huge) + " }"), message);
  EXPECT_EQ(parse("{ x = " + nested("a[", "1", "]", huge) + " }"), message);
  EXPECT_EQ(parse("{ x = " + nested("2^", "1", "", huge) + " }"), message);
  EXPECT_EQ(parse("{ x = " + nested("f(", "1", ")", huge) + " }"), message);
  EXPECT_EQ(parse("{ x = " + nested("substr(", "1", ")", huge) + " }"), message);
  EXPECT_EQ(parse("{ x = " + nested("++", "x", "", huge) + " }"), message);
  EXPECT_EQ(parse("{ x = " + nested("x ? ", "1", " : 2", huge) + " }"), message);
  EXPECT_EQ(parse("{ " + nested("while (1) ", "x", "", huge) + " }"), message);
  // Long operator chains would make the tree itself too deep to walk.
  EXPECT_EQ(parse("{ x = 1" + nested("", "", " + 1", huge) + " }"), message);
  EXPECT_EQ(parse("{ x = 1" + nested("", "", " a", huge) + " }"), message);
  // Ordinary nesting stays well within the budget.
  EXPECT_NE(parse("{ x = " + nested("(", "1", ")", 40) + " }").substr(0, 6), "error:");
  EXPECT_NE(parse(nested("{", "x", "}", 60)).substr(0, 6), "error:");
  EXPECT_NE(parse("{ x = 1" + nested("", "", " + 1", 100) + " }").substr(0, 6), "error:");
}

TEST(AwkSyntax, TreesCopyDeeply) {
  auto program = parse_program_text("function f(a) { a[1] = $2 + 1 } { f(x) }");
  ASSERT_TRUE(program);
  AwkProgram copy = *program;
  EXPECT_EQ(copy, *program);
  auto& body = copy.functions.at("f").body;
  std::get<stmt::Expr>(body.front().node).expr = AwkExpr{expr::Number{0}};
  EXPECT_NE(copy, *program);
}

}  // namespace
}  // namespace zl::awk
