#include "computer/awk/parser.hpp"

#include <utility>

#include "common/error.hpp"
#include "computer/textutils/numeric.hpp"

namespace zl::awk {

bool is_lvalue(const AwkExpr& e) {
  return std::holds_alternative<expr::Var>(e.node) || std::holds_alternative<expr::Field>(e.node) ||
         std::holds_alternative<expr::Index>(e.node);
}

namespace {

template <typename... Fs>
struct Overloaded : Fs... {
  using Fs::operator()...;
};

std::unexpected<shell::ToolOutput> fail(std::string message) {
  shell::ToolOutput out;
  out.stderr = std::move(message);
  out.exit_code = 2;
  return std::unexpected(std::move(out));
}

// Counts nesting while a level function runs; every step beyond the budget
// is refused, and the count is given back when the function returns.
class DepthScope {
 public:
  explicit DepthScope(AwkParser& p) : p_(p) {}
  DepthScope(const DepthScope&) = delete;
  DepthScope& operator=(const DepthScope&) = delete;
  ~DepthScope() { p_.depth -= added_; }
  bool step() {
    ++p_.depth;
    ++added_;
    return p_.depth <= k_max_parse_depth;
  }

 private:
  AwkParser& p_;
  std::size_t added_ = 0;
};

#define AWK_DEPTH_STEP(scope) \
  if (!(scope).step()) return fail(std::string(k_too_deep_message))

bool at_end(const AwkParser& p) { return p.pos >= p.tokens.size(); }
const AwkToken* peek(const AwkParser& p, std::size_t ahead = 0) {
  return p.pos + ahead < p.tokens.size() ? &p.tokens[p.pos + ahead] : nullptr;
}
bool next_is(const AwkParser& p, TokenKind kind, std::string_view text, std::size_t ahead = 0) {
  const AwkToken* t = peek(p, ahead);
  return t != nullptr && t->kind == kind && t->text == text;
}
bool next_op(const AwkParser& p, std::string_view text) { return next_is(p, TokenKind::Op, text); }
bool next_kind(const AwkParser& p, TokenKind kind, std::size_t ahead = 0) {
  const AwkToken* t = peek(p, ahead);
  return t != nullptr && t->kind == kind;
}

void skip_newlines(AwkParser& p) {
  while (next_kind(p, TokenKind::Newline)) ++p.pos;
}
void skip_terminators(AwkParser& p) {
  while (next_kind(p, TokenKind::Newline) || next_op(p, ";")) ++p.pos;
}
bool at_statement_end(const AwkParser& p) {
  return at_end(p) || next_kind(p, TokenKind::Newline) || next_op(p, ")") || next_op(p, ";") ||
         next_op(p, "}");
}
bool eat_keyword(AwkParser& p, std::string_view word) {
  if (!next_is(p, TokenKind::Keyword, word)) return false;
  ++p.pos;
  return true;
}

ParseResult<void> expect_op(AwkParser& p, char c) {
  if (next_op(p, std::string_view(&c, 1))) {
    ++p.pos;
    return {};
  }
  return fail(std::string("awk: syntax error: expected `") + c + "`, found " + describe_token(p));
}

AwkExpr make(AwkExpr::Node node) { return AwkExpr{std::move(node)}; }

ParseResult<AwkExpr> parse_ternary(AwkParser& p, bool f);
ParseResult<AwkExpr> parse_concat(AwkParser& p);
ParseResult<AwkExpr> parse_unary(AwkParser& p);
ParseResult<AwkExpr> parse_postfix(AwkParser& p);
ParseResult<AwkExpr> parse_primary(AwkParser& p);

ParseResult<AwkExpr> parse_and(AwkParser& p, bool f);

ParseResult<AwkExpr> parse_comparison(AwkParser& p, bool f);

ParseResult<AwkExpr> parse_match_in(AwkParser& p, bool f) {
  DepthScope scope(p);
  AwkExpr left = ZL_TRY(parse_comparison(p, f));
  while (next_op(p, "~") || next_op(p, "!~")) {
    AWK_DEPTH_STEP(scope);
    const bool negated = p.tokens[p.pos].text == "!~";
    ++p.pos;
    AwkExpr right = ZL_TRY(parse_comparison(p, f));
    left = make(expr::Match{negated, std::move(left), std::move(right)});
  }
  while (next_is(p, TokenKind::Keyword, "in")) {
    AWK_DEPTH_STEP(scope);
    ++p.pos;
    if (!next_kind(p, TokenKind::Name)) return fail("awk: `in` needs an array name");
    std::string array = p.tokens[p.pos++].text;
    ExprList subscripts;
    if (auto* group = std::get_if<expr::Group>(&left.node)) {
      subscripts = std::move(group->items);
    } else {
      subscripts.push_back(std::move(left));
    }
    left = make(expr::In{std::move(subscripts), std::move(array)});
  }
  return left;
}

ParseResult<AwkExpr> parse_and(AwkParser& p, bool f) {
  DepthScope scope(p);
  AwkExpr left = ZL_TRY(parse_match_in(p, f));
  while (next_op(p, "&&")) {
    AWK_DEPTH_STEP(scope);
    ++p.pos;
    skip_newlines(p);
    AwkExpr right = ZL_TRY(parse_match_in(p, f));
    left = make(expr::And{std::move(left), std::move(right)});
  }
  return left;
}

ParseResult<AwkExpr> parse_ternary(AwkParser& p, bool f) {
  DepthScope scope(p);
  AwkExpr left = ZL_TRY(parse_and(p, f));
  while (next_op(p, "||")) {
    AWK_DEPTH_STEP(scope);
    ++p.pos;
    skip_newlines(p);
    AwkExpr right = ZL_TRY(parse_and(p, f));
    left = make(expr::Or{std::move(left), std::move(right)});
  }
  if (next_op(p, "?")) {
    ++p.pos;
    skip_newlines(p);
    AwkExpr then = ZL_TRY(parse_expr(p, f));
    skip_newlines(p);
    ZL_TRY(expect_op(p, ':'));
    skip_newlines(p);
    AwkExpr otherwise = ZL_TRY(parse_expr(p, f));
    left = make(expr::Ternary{std::move(left), std::move(then), std::move(otherwise)});
  }
  return left;
}

ParseResult<AwkExpr> parse_pipe_getline(AwkParser& p);

ParseResult<AwkExpr> parse_comparison(AwkParser& p, bool f) {
  AwkExpr left = ZL_TRY(parse_pipe_getline(p));
  const AwkToken* t = peek(p);
  if (t != nullptr && t->kind == TokenKind::Op &&
      (t->text == "<" || t->text == "<=" || t->text == "==" || t->text == "!=" || t->text == ">=" ||
       (t->text == ">" && !f))) {
    std::string op = t->text;
    ++p.pos;
    AwkExpr right = ZL_TRY(parse_pipe_getline(p));
    left = make(expr::Compare{std::move(left), std::move(right), std::move(op)});
  }
  return left;
}

ParseResult<std::optional<AwkExpr>> parse_lvalue(AwkParser& p);

ParseResult<AwkExpr> parse_pipe_getline(AwkParser& p) {
  DepthScope scope(p);
  AwkExpr left = ZL_TRY(parse_concat(p));
  while (next_op(p, "|") && next_is(p, TokenKind::Keyword, "getline", 1)) {
    AWK_DEPTH_STEP(scope);
    p.pos += 2;
    std::optional<AwkExpr> target = ZL_TRY(parse_lvalue(p));
    expr::Getline g{std::nullopt, getline_source::Command{std::move(left)}};
    if (target) g.target = Box<AwkExpr>(std::move(*target));
    left = make(std::move(g));
  }
  return left;
}

bool starts_operand(const AwkParser& p) {
  const AwkToken* t = peek(p);
  if (t == nullptr) return false;
  switch (t->kind) {
    case TokenKind::Number:
    case TokenKind::String:
    case TokenKind::RegexLiteral:
    case TokenKind::FuncName:
    case TokenKind::Name:
    case TokenKind::Builtin:
      return true;
    case TokenKind::Keyword:
      return t->text == "getline";
    case TokenKind::Op:
      return t->text == "!" || t->text == "$" || t->text == "(" || t->text == "++" ||
             t->text == "--";
    default:
      return false;
  }
}

ParseResult<AwkExpr> parse_additive(AwkParser& p);

ParseResult<AwkExpr> parse_concat(AwkParser& p) {
  DepthScope scope(p);
  AwkExpr left = ZL_TRY(parse_additive(p));
  while (starts_operand(p)) {
    AWK_DEPTH_STEP(scope);
    AwkExpr right = ZL_TRY(parse_additive(p));
    left = make(expr::Concat{std::move(left), std::move(right)});
  }
  return left;
}

ParseResult<AwkExpr> parse_multiplicative(AwkParser& p);

ParseResult<AwkExpr> parse_additive(AwkParser& p) {
  DepthScope scope(p);
  AwkExpr left = ZL_TRY(parse_multiplicative(p));
  while (next_op(p, "+") || next_op(p, "-")) {
    AWK_DEPTH_STEP(scope);
    const char op = p.tokens[p.pos++].text[0];
    AwkExpr right = ZL_TRY(parse_multiplicative(p));
    left = make(expr::Binary{op, std::move(left), std::move(right)});
  }
  return left;
}

ParseResult<AwkExpr> parse_multiplicative(AwkParser& p) {
  DepthScope scope(p);
  AwkExpr left = ZL_TRY(parse_unary(p));
  while (next_op(p, "*") || next_op(p, "/") || next_op(p, "%")) {
    AWK_DEPTH_STEP(scope);
    const char op = p.tokens[p.pos++].text[0];
    AwkExpr right = ZL_TRY(parse_unary(p));
    left = make(expr::Binary{op, std::move(left), std::move(right)});
  }
  return left;
}

ParseResult<AwkExpr> parse_unary(AwkParser& p) {
  DepthScope scope(p);
  AWK_DEPTH_STEP(scope);
  if (next_op(p, "-") || next_op(p, "+") || next_op(p, "!")) {
    const char op = p.tokens[p.pos++].text[0];
    AwkExpr operand = ZL_TRY(parse_unary(p));
    if (op == '-') return make(expr::Neg{std::move(operand)});
    if (op == '+') return make(expr::Plus{std::move(operand)});
    return make(expr::Not{std::move(operand)});
  }
  AwkExpr base = ZL_TRY(parse_postfix(p));
  if (next_op(p, "^")) {
    ++p.pos;
    AwkExpr exponent = ZL_TRY(parse_unary(p));
    return make(expr::Binary{'^', std::move(base), std::move(exponent)});
  }
  return base;
}

ParseResult<AwkExpr> parse_postfix(AwkParser& p) {
  AwkExpr base = ZL_TRY(parse_primary(p));
  if (is_lvalue(base) && (next_op(p, "++") || next_op(p, "--"))) {
    const bool increment = p.tokens[p.pos++].text == "++";
    return make(expr::IncDec{false, increment, std::move(base)});
  }
  return base;
}

// After the opening "(" of a call: arguments up to and including ")".
ParseResult<ExprList> parse_call_args(AwkParser& p) {
  ExprList args;
  skip_newlines(p);
  if (next_op(p, ")")) {
    ++p.pos;
    return args;
  }
  for (;;) {
    args.push_back(ZL_TRY(parse_expr(p, false)));
    if (!next_op(p, ",")) break;
    ++p.pos;
    skip_newlines(p);
  }
  ZL_TRY(expect_op(p, ')'));
  return args;
}

// After an array name and its "[": subscripts up to and including `close`.
ParseResult<ExprList> parse_subscripts(AwkParser& p, char close) {
  ExprList subscripts;
  for (;;) {
    subscripts.push_back(ZL_TRY(parse_expr(p, false)));
    if (!next_op(p, ",")) break;
    ++p.pos;
  }
  ZL_TRY(expect_op(p, close));
  return subscripts;
}

ParseResult<AwkExpr> parse_name_or_index(AwkParser& p) {
  std::string name = p.tokens[p.pos++].text;
  if (next_op(p, "[")) {
    ++p.pos;
    ExprList subscripts = ZL_TRY(parse_subscripts(p, ']'));
    return make(expr::Index{std::move(name), std::move(subscripts)});
  }
  return make(expr::Var{std::move(name)});
}

ParseResult<std::optional<AwkExpr>> parse_lvalue(AwkParser& p) {
  if (next_op(p, "$")) {
    DepthScope scope(p);
    AWK_DEPTH_STEP(scope);
    ++p.pos;
    AwkExpr index = ZL_TRY(parse_primary(p));
    return make(expr::Field{std::move(index)});
  }
  if (next_kind(p, TokenKind::Name)) return ZL_TRY(parse_name_or_index(p));
  return std::optional<AwkExpr>();
}

ParseResult<AwkExpr> parse_primary(AwkParser& p) {
  const AwkToken* t = peek(p);
  if (t == nullptr) return fail("awk: syntax error at end of program");
  DepthScope scope(p);
  switch (t->kind) {
    case TokenKind::Number:
      ++p.pos;
      return make(expr::Number{t->number});
    case TokenKind::String:
      ++p.pos;
      return make(expr::Str{t->text});
    case TokenKind::RegexLiteral:
      ++p.pos;
      return make(expr::RegexLiteral{t->text});
    case TokenKind::FuncName: {
      AWK_DEPTH_STEP(scope);
      std::string name = t->text;
      ++p.pos;
      ZL_TRY(expect_op(p, '('));
      ExprList args = ZL_TRY(parse_call_args(p));
      return make(expr::Call{std::move(name), std::move(args)});
    }
    case TokenKind::Name:
      if (next_is(p, TokenKind::Op, "[", 1)) {
        AWK_DEPTH_STEP(scope);
      }
      return parse_name_or_index(p);
    case TokenKind::Builtin: {
      std::string name = t->text;
      ++p.pos;
      if (next_op(p, "(")) {
        AWK_DEPTH_STEP(scope);
        ++p.pos;
        ExprList args = ZL_TRY(parse_call_args(p));
        return make(expr::BuiltinCall{std::move(name), std::move(args)});
      }
      if (name != "length") return fail("awk: `" + name + "` needs an argument list");
      return make(expr::BuiltinCall{std::move(name), {}});
    }
    case TokenKind::Keyword:
      if (t->text == "getline") {
        ++p.pos;
        std::optional<AwkExpr> target = ZL_TRY(parse_lvalue(p));
        expr::Getline g{std::nullopt, getline_source::Input{}};
        if (target) g.target = Box<AwkExpr>(std::move(*target));
        if (next_op(p, "<")) {
          ++p.pos;
          AwkExpr file = ZL_TRY(parse_concat(p));
          g.source = getline_source::File{std::move(file)};
        }
        return make(std::move(g));
      }
      break;
    case TokenKind::Op:
      if (t->text == "$") {
        AWK_DEPTH_STEP(scope);
        ++p.pos;
        AwkExpr index = ZL_TRY(parse_postfix(p));
        return make(expr::Field{std::move(index)});
      }
      if (t->text == "(") {
        AWK_DEPTH_STEP(scope);
        ++p.pos;
        skip_newlines(p);
        ExprList items;
        items.push_back(ZL_TRY(parse_expr(p, false)));
        while (next_op(p, ",")) {
          ++p.pos;
          skip_newlines(p);
          items.push_back(ZL_TRY(parse_expr(p, false)));
        }
        ZL_TRY(expect_op(p, ')'));
        return make(expr::Group{std::move(items)});
      }
      if (t->text == "++" || t->text == "--") {
        AWK_DEPTH_STEP(scope);
        std::string op = t->text;
        ++p.pos;
        AwkExpr target = ZL_TRY(parse_primary(p));
        if (!is_lvalue(target)) return fail("awk: `" + op + "` needs a variable");
        return make(expr::IncDec{true, op == "++", std::move(target)});
      }
      break;
    default:
      break;
  }
  return fail("awk: syntax error at " + describe_token(p));
}

bool is_assignment_op(const AwkToken* t) {
  if (t == nullptr || t->kind != TokenKind::Op) return false;
  const std::string& s = t->text;
  return s == "=" || s == "+=" || s == "-=" || s == "*=" || s == "/=" || s == "%=" || s == "^=";
}

AwkStmt make_stmt(AwkStmt::Node node) { return AwkStmt{std::move(node)}; }

ParseResult<AwkStmt> parse_print(AwkParser& p) {
  const bool is_printf = p.tokens[p.pos++].text == "printf";
  ExprList args;
  const AwkToken* t = peek(p);
  const bool none =
      t == nullptr || t->kind == TokenKind::Newline ||
      (t->kind == TokenKind::Op && (t->text == ">" || t->text == ">>" || t->text == "|" ||
                                    t->text == ";" || t->text == ")" || t->text == "}"));
  if (!none) {
    for (;;) {
      args.push_back(ZL_TRY(parse_expr(p, true)));
      if (!next_op(p, ",")) break;
      ++p.pos;
      skip_newlines(p);
    }
  }
  if (args.size() == 1) {
    if (auto* group = std::get_if<expr::Group>(&args.front().node);
        group != nullptr && group->items.size() >= 2) {
      ExprList items = std::move(group->items);
      args = std::move(items);
    }
  }
  std::optional<AwkRedirect> redirect;
  if (next_op(p, ">") || next_op(p, ">>") || next_op(p, "|")) {
    const std::string op = p.tokens[p.pos++].text;
    const RedirectKind kind = op == ">"    ? RedirectKind::File
                              : op == ">>" ? RedirectKind::Append
                                           : RedirectKind::Pipe;
    AwkExpr target = ZL_TRY(parse_expr(p, true));
    redirect = AwkRedirect{kind, std::move(target)};
  }
  if (!is_printf) return make_stmt(stmt::Print{std::move(args), std::move(redirect)});
  if (args.empty()) return fail("awk: printf needs a format string");
  return make_stmt(stmt::Printf{std::move(args), std::move(redirect)});
}

}  // namespace

std::string describe_token(const AwkParser& p) {
  const AwkToken* t = peek(p);
  if (t == nullptr) return "end of program";
  switch (t->kind) {
    case TokenKind::Newline:
      return "end of line";
    case TokenKind::Number:
      return "`" + textutils::shortest_fixed(t->number) + "`";
    case TokenKind::String:
      return "string `" + t->text + "`";
    case TokenKind::RegexLiteral:
      return "/" + t->text + "/";
    default:
      return "`" + t->text + "`";
  }
}

ParseResult<AwkExpr> parse_expr(AwkParser& p, bool print_context) {
  DepthScope scope(p);
  AWK_DEPTH_STEP(scope);
  AwkExpr left = ZL_TRY(parse_ternary(p, print_context));
  const AwkToken* t = peek(p);
  if (is_assignment_op(t) && is_lvalue(left)) {
    std::string op = t->text;
    ++p.pos;
    skip_newlines(p);
    AwkExpr value = ZL_TRY(parse_expr(p, print_context));
    if (op == "=") return make(expr::Assign{std::move(left), std::move(value)});
    return make(expr::CompoundAssign{std::move(left), std::move(value), std::move(op)});
  }
  return left;
}

ParseResult<AwkStmt> parse_simple_statement(AwkParser& p) {
  if (next_is(p, TokenKind::Keyword, "print") || next_is(p, TokenKind::Keyword, "printf")) {
    return parse_print(p);
  }
  if (next_is(p, TokenKind::Keyword, "delete")) {
    ++p.pos;
    if (!next_kind(p, TokenKind::Name) && !next_kind(p, TokenKind::FuncName)) {
      return fail("awk: `delete` needs an array name");
    }
    std::string array = p.tokens[p.pos++].text;
    ExprList subscripts;
    if (next_op(p, "[")) {
      ++p.pos;
      subscripts = ZL_TRY(parse_subscripts(p, ']'));
    } else if (next_op(p, "(")) {
      ++p.pos;
      subscripts = ZL_TRY(parse_subscripts(p, ')'));
    }
    return make_stmt(stmt::Delete{std::move(array), std::move(subscripts)});
  }
  AwkExpr e = ZL_TRY(parse_expr(p, false));
  return make_stmt(stmt::Expr{std::move(e)});
}

ParseResult<AwkStmt> parse_statement(AwkParser& p) {
  DepthScope scope(p);
  AWK_DEPTH_STEP(scope);
  const AwkToken* t = peek(p);
  if (t == nullptr) return parse_simple_statement(p);
  if (t->kind == TokenKind::Op && t->text == ";") {
    ++p.pos;
    return make_stmt(stmt::Empty{});
  }
  if (t->kind == TokenKind::Op && t->text == "{") {
    StmtList body = ZL_TRY(parse_block(p));
    return make_stmt(stmt::Block{std::move(body)});
  }
  if (t->kind != TokenKind::Keyword) return parse_simple_statement(p);
  const std::string word = t->text;
  if (word == "if") {
    ++p.pos;
    ZL_TRY(expect_op(p, '('));
    AwkExpr condition = ZL_TRY(parse_expr(p, false));
    ZL_TRY(expect_op(p, ')'));
    skip_newlines(p);
    AwkStmt then = ZL_TRY(parse_statement(p));
    stmt::If node{std::move(condition), std::move(then), std::nullopt};
    const std::size_t mark = p.pos;
    skip_terminators(p);
    if (eat_keyword(p, "else")) {
      skip_newlines(p);
      node.otherwise = Box<AwkStmt>(ZL_TRY(parse_statement(p)));
    } else {
      p.pos = mark;
    }
    return make_stmt(std::move(node));
  }
  if (word == "while") {
    ++p.pos;
    ZL_TRY(expect_op(p, '('));
    AwkExpr condition = ZL_TRY(parse_expr(p, false));
    ZL_TRY(expect_op(p, ')'));
    skip_newlines(p);
    AwkStmt body = ZL_TRY(parse_statement(p));
    return make_stmt(stmt::While{std::move(condition), std::move(body)});
  }
  if (word == "do") {
    ++p.pos;
    skip_newlines(p);
    AwkStmt body = ZL_TRY(parse_statement(p));
    skip_terminators(p);
    if (!eat_keyword(p, "while")) return fail("awk: `do` body must be followed by `while`");
    ZL_TRY(expect_op(p, '('));
    AwkExpr condition = ZL_TRY(parse_expr(p, false));
    ZL_TRY(expect_op(p, ')'));
    return make_stmt(stmt::DoWhile{std::move(body), std::move(condition)});
  }
  if (word == "for") {
    ++p.pos;
    ZL_TRY(expect_op(p, '('));
    if (next_kind(p, TokenKind::Name) && next_is(p, TokenKind::Keyword, "in", 1) &&
        next_kind(p, TokenKind::Name, 2) && next_is(p, TokenKind::Op, ")", 3)) {
      std::string var = p.tokens[p.pos].text;
      std::string array = p.tokens[p.pos + 2].text;
      p.pos += 4;
      skip_newlines(p);
      AwkStmt body = ZL_TRY(parse_statement(p));
      return make_stmt(stmt::ForIn{std::move(var), std::move(array), std::move(body)});
    }
    std::optional<Box<AwkStmt>> init;
    if (!next_op(p, ";")) init = Box<AwkStmt>(ZL_TRY(parse_simple_statement(p)));
    ZL_TRY(expect_op(p, ';'));
    skip_newlines(p);
    std::optional<AwkExpr> condition;
    if (!next_op(p, ";")) condition = ZL_TRY(parse_expr(p, false));
    ZL_TRY(expect_op(p, ';'));
    skip_newlines(p);
    std::optional<Box<AwkStmt>> step;
    if (!next_op(p, ")")) step = Box<AwkStmt>(ZL_TRY(parse_simple_statement(p)));
    ZL_TRY(expect_op(p, ')'));
    skip_newlines(p);
    AwkStmt body = ZL_TRY(parse_statement(p));
    return make_stmt(
        stmt::For{std::move(init), std::move(condition), std::move(step), std::move(body)});
  }
  if (word == "break" || word == "continue" || word == "next" || word == "nextfile") {
    ++p.pos;
    if (word == "break") return make_stmt(stmt::Break{});
    if (word == "continue") return make_stmt(stmt::Continue{});
    if (word == "next") return make_stmt(stmt::Next{});
    return make_stmt(stmt::NextFile{});
  }
  if (word == "exit" || word == "return") {
    ++p.pos;
    std::optional<AwkExpr> value;
    if (!at_statement_end(p)) value = ZL_TRY(parse_expr(p, false));
    if (word == "exit") return make_stmt(stmt::Exit{std::move(value)});
    return make_stmt(stmt::Return{std::move(value)});
  }
  return parse_simple_statement(p);
}

ParseResult<StmtList> parse_block(AwkParser& p) {
  ZL_TRY(expect_op(p, '{'));
  skip_terminators(p);
  StmtList body;
  for (;;) {
    if (at_end(p)) return fail("awk: unexpected end of program, missing `}`");
    if (next_op(p, "}")) {
      ++p.pos;
      return body;
    }
    body.push_back(ZL_TRY(parse_statement(p)));
    skip_terminators(p);
  }
}

namespace {

ParseResult<void> parse_function(AwkParser& p, std::map<std::string, AwkFunction>& functions) {
  if (!next_kind(p, TokenKind::FuncName) && !next_kind(p, TokenKind::Name)) {
    return fail("awk: `function` needs a name");
  }
  std::string name = p.tokens[p.pos++].text;
  ZL_TRY(expect_op(p, '('));
  std::vector<std::string> params;
  for (;;) {
    if (next_op(p, ")")) break;
    if (!next_kind(p, TokenKind::Name)) return fail("awk: bad parameter list");
    params.push_back(p.tokens[p.pos++].text);
    if (!next_op(p, ",")) break;
    ++p.pos;
    skip_newlines(p);
  }
  ZL_TRY(expect_op(p, ')'));
  skip_newlines(p);
  StmtList body = ZL_TRY(parse_block(p));
  AwkFunction fn;
  fn.array_params.assign(params.size(), false);
  fn.params = std::move(params);
  fn.body = std::move(body);
  functions.insert_or_assign(std::move(name), std::move(fn));
  return {};
}

}  // namespace

ParseResult<AwkProgram> parse_program(std::vector<AwkToken> tokens) {
  AwkParser p;
  p.tokens = std::move(tokens);
  AwkProgram program;
  skip_terminators(p);
  while (!at_end(p)) {
    const AwkToken& t = p.tokens[p.pos];
    if (t.kind == TokenKind::Keyword && t.text == "function") {
      ++p.pos;
      ZL_TRY(parse_function(p, program.functions));
      skip_terminators(p);
      continue;
    }
    AwkItem item{pattern::Always{}, std::nullopt};
    if (t.kind == TokenKind::Op && t.text == "{") {
      item.action = ZL_TRY(parse_block(p));
    } else if (t.kind == TokenKind::Keyword && (t.text == "BEGIN" || t.text == "END")) {
      if (t.text == "BEGIN") {
        item.pattern = pattern::Begin{};
      } else {
        item.pattern = pattern::End{};
      }
      ++p.pos;
      skip_newlines(p);
      item.action = ZL_TRY(parse_block(p));
    } else {
      AwkExpr start = ZL_TRY(parse_expr(p, false));
      if (next_op(p, ",")) {
        ++p.pos;
        skip_newlines(p);
        AwkExpr end = ZL_TRY(parse_expr(p, false));
        item.pattern = pattern::Range{std::move(start), std::move(end)};
      } else {
        item.pattern = pattern::Expr{std::move(start)};
      }
      if (next_op(p, "{")) item.action = ZL_TRY(parse_block(p));
    }
    program.items.push_back(std::move(item));
    skip_terminators(p);
  }
  infer_array_params(program.functions);
  return program;
}

ParseResult<AwkProgram> parse_program_text(std::string_view program) {
  auto tokens = tokenize(program);
  if (!tokens) return fail(std::move(tokens.error()));
  return parse_program(std::move(*tokens));
}

void infer_array_params(std::map<std::string, AwkFunction>& functions) {
  bool changed = true;
  while (changed) {
    changed = false;
    for (auto& [name, fn] : functions) {
      auto mark = [&](const std::string& used) {
        for (std::size_t i = 0; i < fn.params.size(); ++i) {
          if (fn.params[i] != used) continue;
          if (!fn.array_params[i]) {
            fn.array_params[i] = true;
            changed = true;
          }
          return;
        }
      };
      std::vector<const AwkStmt*> stmts;
      std::vector<const AwkExpr*> exprs;
      for (const AwkStmt& s : fn.body) stmts.push_back(&s);
      auto add_list = [&](const ExprList& list) {
        for (const AwkExpr& e : list) exprs.push_back(&e);
      };
      auto add_stmt = [&](const AwkStmt& s) { stmts.push_back(&s); };
      while (!stmts.empty() || !exprs.empty()) {
        if (!stmts.empty()) {
          const AwkStmt* s = stmts.back();
          stmts.pop_back();
          std::visit(Overloaded{
                         [&](const stmt::Expr& n) { exprs.push_back(&n.expr); },
                         [&](const stmt::Print& n) {
                           add_list(n.args);
                           if (n.redirect) exprs.push_back(&n.redirect->target);
                         },
                         [&](const stmt::Printf& n) {
                           add_list(n.args);
                           if (n.redirect) exprs.push_back(&n.redirect->target);
                         },
                         [&](const stmt::Block& n) {
                           for (const AwkStmt& c : n.body) add_stmt(c);
                         },
                         [&](const stmt::If& n) {
                           exprs.push_back(&n.condition);
                           add_stmt(*n.then);
                           if (n.otherwise) add_stmt(**n.otherwise);
                         },
                         [&](const stmt::While& n) {
                           exprs.push_back(&n.condition);
                           add_stmt(*n.body);
                         },
                         [&](const stmt::DoWhile& n) {
                           exprs.push_back(&n.condition);
                           add_stmt(*n.body);
                         },
                         [&](const stmt::For& n) {
                           if (n.init) add_stmt(**n.init);
                           if (n.condition) exprs.push_back(&*n.condition);
                           if (n.step) add_stmt(**n.step);
                           add_stmt(*n.body);
                         },
                         [&](const stmt::ForIn& n) {
                           mark(n.array);
                           add_stmt(*n.body);
                         },
                         [&](const stmt::Delete& n) {
                           mark(n.array);
                           add_list(n.subscripts);
                         },
                         [&](const stmt::Exit& n) {
                           if (n.value) exprs.push_back(&*n.value);
                         },
                         [&](const stmt::Return& n) {
                           if (n.value) exprs.push_back(&*n.value);
                         },
                         [](const stmt::Next&) {},
                         [](const stmt::NextFile&) {},
                         [](const stmt::Break&) {},
                         [](const stmt::Continue&) {},
                         [](const stmt::Empty&) {},
                     },
                     s->node);
          continue;
        }
        const AwkExpr* e = exprs.back();
        exprs.pop_back();
        std::visit(
            Overloaded{
                [](const expr::Number&) {},
                [](const expr::Str&) {},
                [](const expr::RegexLiteral&) {},
                [](const expr::Var&) {},
                [&](const expr::Field& n) { exprs.push_back(&*n.index); },
                [&](const expr::Index& n) {
                  mark(n.array);
                  add_list(n.subscripts);
                },
                [&](const expr::Group& n) { add_list(n.items); },
                [&](const expr::Assign& n) {
                  exprs.push_back(&*n.target);
                  exprs.push_back(&*n.value);
                },
                [&](const expr::CompoundAssign& n) {
                  exprs.push_back(&*n.target);
                  exprs.push_back(&*n.value);
                },
                [&](const expr::Ternary& n) {
                  exprs.push_back(&*n.condition);
                  exprs.push_back(&*n.then);
                  exprs.push_back(&*n.otherwise);
                },
                [&](const expr::Or& n) {
                  exprs.push_back(&*n.left);
                  exprs.push_back(&*n.right);
                },
                [&](const expr::And& n) {
                  exprs.push_back(&*n.left);
                  exprs.push_back(&*n.right);
                },
                [&](const expr::In& n) {
                  mark(n.array);
                  add_list(n.subscripts);
                },
                [&](const expr::Match& n) {
                  exprs.push_back(&*n.left);
                  exprs.push_back(&*n.right);
                },
                [&](const expr::Compare& n) {
                  exprs.push_back(&*n.left);
                  exprs.push_back(&*n.right);
                },
                [&](const expr::Concat& n) {
                  exprs.push_back(&*n.left);
                  exprs.push_back(&*n.right);
                },
                [&](const expr::Binary& n) {
                  exprs.push_back(&*n.left);
                  exprs.push_back(&*n.right);
                },
                [&](const expr::Neg& n) { exprs.push_back(&*n.operand); },
                [&](const expr::Plus& n) { exprs.push_back(&*n.operand); },
                [&](const expr::Not& n) { exprs.push_back(&*n.operand); },
                [&](const expr::IncDec& n) { exprs.push_back(&*n.target); },
                [&](const expr::Call& n) {
                  add_list(n.args);
                  auto callee = functions.find(n.name);
                  if (callee == functions.end()) return;
                  const std::vector<bool>& flags = callee->second.array_params;
                  for (std::size_t k = 0; k < n.args.size() && k < flags.size(); ++k) {
                    const auto* var = std::get_if<expr::Var>(&n.args[k].node);
                    if (var != nullptr && flags[k]) mark(var->name);
                  }
                },
                [&](const expr::BuiltinCall& n) {
                  add_list(n.args);
                  if (n.name == "split" && n.args.size() >= 2) {
                    if (const auto* var = std::get_if<expr::Var>(&n.args[1].node)) {
                      mark(var->name);
                    }
                  }
                },
                [&](const expr::Getline& n) {
                  if (n.target) exprs.push_back(&**n.target);
                  std::visit(
                      Overloaded{
                          [](const getline_source::Input&) {},
                          [&](const getline_source::File& s) { exprs.push_back(&*s.name); },
                          [&](const getline_source::Command& s) { exprs.push_back(&*s.command); },
                      },
                      n.source);
                },
            },
            e->node);
      }
    }
  }
}

}  // namespace zl::awk
