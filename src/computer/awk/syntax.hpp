#pragma once
// The awk syntax tree: the program exactly as written. Names stay names;
// only the array-parameter flags of functions are settled before the tree
// is handed to the interpreter.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace zl::awk {

// An owned child with deep-copy semantics, so tree nodes stay plain values.
template <typename T>
class Box {
 public:
  Box(T value) : ptr_(std::make_unique<T>(std::move(value))) {}  // NOLINT
  Box(const Box& other) : ptr_(std::make_unique<T>(*other.ptr_)) {}
  Box(Box&&) noexcept = default;
  Box& operator=(const Box& other) {
    if (this != &other) ptr_ = std::make_unique<T>(*other.ptr_);
    return *this;
  }
  Box& operator=(Box&&) noexcept = default;
  ~Box() = default;
  T& operator*() { return *ptr_; }
  const T& operator*() const { return *ptr_; }
  T* operator->() { return ptr_.get(); }
  const T* operator->() const { return ptr_.get(); }
  bool operator==(const Box& other) const { return *ptr_ == *other.ptr_; }

 private:
  std::unique_ptr<T> ptr_;
};

struct AwkExpr;
using ExprList = std::vector<AwkExpr>;

namespace expr {
struct Number {
  double value = 0;
  bool operator==(const Number&) const = default;
};
struct Str {
  std::string text;
  bool operator==(const Str&) const = default;
};
struct RegexLiteral {
  std::string text;
  bool operator==(const RegexLiteral&) const = default;
};
struct Var {
  std::string name;
  bool operator==(const Var&) const = default;
};
struct Field {
  Box<AwkExpr> index;
  bool operator==(const Field&) const = default;
};
struct Index {
  std::string array;
  ExprList subscripts;  // one or more
  bool operator==(const Index&) const = default;
};
struct Group {
  ExprList items;  // one or more
  bool operator==(const Group&) const = default;
};
struct Assign {
  Box<AwkExpr> target;
  Box<AwkExpr> value;
  bool operator==(const Assign&) const = default;
};
struct CompoundAssign {
  Box<AwkExpr> target;
  Box<AwkExpr> value;
  std::string op;  // "+=", "-=", "*=", "/=", "%=", "^="
  bool operator==(const CompoundAssign&) const = default;
};
struct Ternary {
  Box<AwkExpr> condition;
  Box<AwkExpr> then;
  Box<AwkExpr> otherwise;
  bool operator==(const Ternary&) const = default;
};
struct Or {
  Box<AwkExpr> left;
  Box<AwkExpr> right;
  bool operator==(const Or&) const = default;
};
struct And {
  Box<AwkExpr> left;
  Box<AwkExpr> right;
  bool operator==(const And&) const = default;
};
struct In {
  ExprList subscripts;  // one or more
  std::string array;
  bool operator==(const In&) const = default;
};
struct Match {
  bool negated = false;
  Box<AwkExpr> left;
  Box<AwkExpr> right;
  bool operator==(const Match&) const = default;
};
struct Compare {
  Box<AwkExpr> left;
  Box<AwkExpr> right;
  std::string op;  // "<", "<=", "==", "!=", ">=", ">"
  bool operator==(const Compare&) const = default;
};
struct Concat {
  Box<AwkExpr> left;
  Box<AwkExpr> right;
  bool operator==(const Concat&) const = default;
};
struct Binary {
  char op = '+';  // one of + - * / % ^
  Box<AwkExpr> left;
  Box<AwkExpr> right;
  bool operator==(const Binary&) const = default;
};
struct Neg {
  Box<AwkExpr> operand;
  bool operator==(const Neg&) const = default;
};
struct Plus {
  Box<AwkExpr> operand;
  bool operator==(const Plus&) const = default;
};
struct Not {
  Box<AwkExpr> operand;
  bool operator==(const Not&) const = default;
};
struct IncDec {
  bool prefix = false;
  bool increment = true;
  Box<AwkExpr> target;
  bool operator==(const IncDec&) const = default;
};
struct Call {
  std::string name;
  ExprList args;
  bool operator==(const Call&) const = default;
};
struct BuiltinCall {
  std::string name;
  ExprList args;
  bool operator==(const BuiltinCall&) const = default;
};
}  // namespace expr

// Where getline reads from.
namespace getline_source {
struct Input {
  bool operator==(const Input&) const = default;
};
struct File {
  Box<AwkExpr> name;
  bool operator==(const File&) const = default;
};
struct Command {
  Box<AwkExpr> command;
  bool operator==(const Command&) const = default;
};
}  // namespace getline_source
using AwkGetlineSource =
    std::variant<getline_source::Input, getline_source::File, getline_source::Command>;

namespace expr {
struct Getline {
  std::optional<Box<AwkExpr>> target;  // an lvalue when present
  AwkGetlineSource source;
  bool operator==(const Getline&) const = default;
};
}  // namespace expr

struct AwkExpr {
  using Node = std::variant<expr::Number, expr::Str, expr::RegexLiteral, expr::Var, expr::Field,
                            expr::Index, expr::Group, expr::Assign, expr::CompoundAssign,
                            expr::Ternary, expr::Or, expr::And, expr::In, expr::Match,
                            expr::Compare, expr::Concat, expr::Binary, expr::Neg, expr::Plus,
                            expr::Not, expr::IncDec, expr::Call, expr::BuiltinCall, expr::Getline>;
  Node node;
  bool operator==(const AwkExpr&) const = default;
};

// Var, Field and Index: what assignment, ++/-- and getline may target.
bool is_lvalue(const AwkExpr& e);

enum class RedirectKind : uint8_t { File, Append, Pipe };
struct AwkRedirect {
  RedirectKind kind = RedirectKind::File;
  AwkExpr target;
  bool operator==(const AwkRedirect&) const = default;
};

struct AwkStmt;
using StmtList = std::vector<AwkStmt>;

namespace stmt {
struct Expr {
  AwkExpr expr;
  bool operator==(const Expr&) const = default;
};
struct Print {
  ExprList args;
  std::optional<AwkRedirect> redirect;
  bool operator==(const Print&) const = default;
};
struct Printf {
  ExprList args;  // one or more; the first is the format
  std::optional<AwkRedirect> redirect;
  bool operator==(const Printf&) const = default;
};
struct Block {
  StmtList body;
  bool operator==(const Block&) const = default;
};
struct If {
  AwkExpr condition;
  Box<AwkStmt> then;
  std::optional<Box<AwkStmt>> otherwise;
  bool operator==(const If&) const = default;
};
struct While {
  AwkExpr condition;
  Box<AwkStmt> body;
  bool operator==(const While&) const = default;
};
struct DoWhile {
  Box<AwkStmt> body;
  AwkExpr condition;
  bool operator==(const DoWhile&) const = default;
};
struct For {
  std::optional<Box<AwkStmt>> init;  // a simple statement
  std::optional<AwkExpr> condition;
  std::optional<Box<AwkStmt>> step;  // a simple statement
  Box<AwkStmt> body;
  bool operator==(const For&) const = default;
};
struct ForIn {
  std::string var;
  std::string array;
  Box<AwkStmt> body;
  bool operator==(const ForIn&) const = default;
};
struct Delete {
  std::string array;
  ExprList subscripts;  // empty: the whole array
  bool operator==(const Delete&) const = default;
};
struct Next {
  bool operator==(const Next&) const = default;
};
struct NextFile {
  bool operator==(const NextFile&) const = default;
};
struct Exit {
  std::optional<AwkExpr> value;
  bool operator==(const Exit&) const = default;
};
struct Return {
  std::optional<AwkExpr> value;
  bool operator==(const Return&) const = default;
};
struct Break {
  bool operator==(const Break&) const = default;
};
struct Continue {
  bool operator==(const Continue&) const = default;
};
struct Empty {
  bool operator==(const Empty&) const = default;
};
}  // namespace stmt

struct AwkStmt {
  using Node =
      std::variant<stmt::Expr, stmt::Print, stmt::Printf, stmt::Block, stmt::If, stmt::While,
                   stmt::DoWhile, stmt::For, stmt::ForIn, stmt::Delete, stmt::Next, stmt::NextFile,
                   stmt::Exit, stmt::Return, stmt::Break, stmt::Continue, stmt::Empty>;
  Node node;
  bool operator==(const AwkStmt&) const = default;
};

namespace pattern {
struct Range {
  AwkExpr start;
  AwkExpr end;
  bool operator==(const Range&) const = default;
};
struct Begin {
  bool operator==(const Begin&) const = default;
};
struct End {
  bool operator==(const End&) const = default;
};
struct Always {
  bool operator==(const Always&) const = default;
};
struct Expr {
  AwkExpr expr;
  bool operator==(const Expr&) const = default;
};
}  // namespace pattern
using AwkPattern =
    std::variant<pattern::Range, pattern::Begin, pattern::End, pattern::Always, pattern::Expr>;

struct AwkItem {
  AwkPattern pattern;
  // Absent (no braces) means "print the record"; present and empty is `{}`.
  std::optional<StmtList> action;
  bool operator==(const AwkItem&) const = default;
};

struct AwkFunction {
  std::vector<std::string> params;  // duplicates kept
  StmtList body;
  std::vector<bool> array_params;  // one per param; set when the body uses it as an array
  bool operator==(const AwkFunction&) const = default;
};

struct AwkProgram {
  std::vector<AwkItem> items;
  std::map<std::string, AwkFunction> functions;
  bool operator==(const AwkProgram&) const = default;
};

}  // namespace zl::awk
