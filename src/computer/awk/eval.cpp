#include "computer/awk/eval.hpp"

#include <cmath>
#include <string>
#include <utility>

#include "common/error.hpp"
#include "computer/awk/builtin_call.hpp"
#include "computer/awk/exec.hpp"
#include "computer/awk/records.hpp"
#include "computer/awk/streams.hpp"

namespace zl::awk {

namespace {

using Fail = std::unexpected<AwkError>;

AwkResult<double> eval_number(AwkInterpreter& in, const AwkExpr& e);

// The number of a field without building its value: an input text's number
// is its leading numeric prefix whether or not the whole text is numeric.
[[gnu::noinline]] AwkResult<double> field_number(AwkInterpreter& in, const expr::Field& f) {
  ++in.step_count;
  ++in.nesting;
  auto index = eval_number(in, *f.index);
  --in.nesting;
  if (!index) return index;
  const double i = integer_index(*index);
  if (i < 0) return Fail(runtime_error("awk: attempt to access field -1"));
  if (i == 0) return leading_number(in.record);
  if (i > static_cast<double>(in.fields.size())) return 0.0;
  return leading_number(in.fields[static_cast<size_t>(i) - 1]);
}

// Arithmetic operands are mostly fields, variables and literals: those are
// read as numbers in place, counting their step as an evaluation does.
AwkResult<double> eval_number(AwkInterpreter& in, const AwkExpr& e) {
  if (in.step_count < in.step_limit && in.nesting < k_max_nesting) {
    if (const auto* f = std::get_if<expr::Field>(&e.node)) return field_number(in, *f);
    if (const auto* n = std::get_if<expr::Number>(&e.node)) {
      ++in.step_count;
      return n->value;
    }
    if (const auto* var = std::get_if<expr::Var>(&e.node);
        var != nullptr && std::string_view(var->name) != "NF") {
      ++in.step_count;
      const AwkCell* cell = lookup_cell(in, var->name);
      if (cell == nullptr) return 0.0;
      const auto* scalar = std::get_if<AwkCell::Scalar>(&cell->content);
      return scalar != nullptr ? to_number(scalar->value) : 0.0;
    }
  }
  return to_number(ZL_TRY(eval_expr(in, e)));
}

AwkResult<std::string> eval_text(AwkInterpreter& in, const AwkExpr& e, std::string_view format) {
  AwkValue value = ZL_TRY(eval_expr(in, e));
  if (auto* s = std::get_if<Str>(&value)) return std::move(s->text);
  if (auto* s = std::get_if<StrNum>(&value)) return std::move(s->text);
  return to_text(value, format);
}

AwkValue boolean(bool b) { return Num{b ? 1.0 : 0.0}; }

[[gnu::noinline]] AwkResult<AwkValue> eval_field(AwkInterpreter& in, const expr::Field& f) {
  return get_field(in, integer_index(ZL_TRY(eval_number(in, *f.index))));
}

[[gnu::noinline]] AwkResult<AwkValue> eval_index(AwkInterpreter& in, const expr::Index& x) {
  std::string key = ZL_TRY(subscript_key(in, x.subscripts, &eval_expr));
  const AwkArrayRef array = ZL_TRY(array_ref(in, x.array));
  return array->try_emplace(std::move(key)).first->second;
}

[[gnu::noinline]] AwkResult<AwkValue> eval_in(AwkInterpreter& in, const expr::In& x) {
  const std::string key = ZL_TRY(subscript_key(in, x.subscripts, &eval_expr));
  return boolean(ZL_TRY(array_ref(in, x.array))->contains(key));
}

[[gnu::noinline]] AwkResult<AwkValue> eval_match(AwkInterpreter& in, const expr::Match& m) {
  const std::string format = convfmt_text(in);
  const std::string text = ZL_TRY(eval_text(in, *m.left, format));
  const AwkRegex regex = ZL_TRY(regex_operand(in, *m.right));
  return boolean(contains_match(*regex, text) != m.negated);
}

[[gnu::noinline]] AwkResult<AwkValue> eval_compare(AwkInterpreter& in, const expr::Compare& c) {
  const AwkValue left = ZL_TRY(eval_expr(in, *c.left));
  const AwkValue right = ZL_TRY(eval_expr(in, *c.right));
  int order = 0;  // -1 less, 0 equal, 1 greater
  if (std::holds_alternative<Str>(left) || std::holds_alternative<Str>(right)) {
    const std::string format = convfmt_text(in);
    const int cmp = to_text(left, format).compare(to_text(right, format));
    order = cmp < 0 ? -1 : (cmp > 0 ? 1 : 0);
  } else {
    const double l = to_number(left);
    const double r = to_number(right);
    if (std::isnan(l) || std::isnan(r)) return boolean(c.op == "!=");
    order = l < r ? -1 : (l > r ? 1 : 0);
  }
  const std::string& op = c.op;
  if (op == "<") return boolean(order < 0);
  if (op == "<=") return boolean(order <= 0);
  if (op == "==") return boolean(order == 0);
  if (op == "!=") return boolean(order != 0);
  if (op == ">=") return boolean(order >= 0);
  return boolean(order > 0);
}

[[gnu::noinline]] AwkResult<AwkValue> eval_concat(AwkInterpreter& in, const expr::Concat& c) {
  const std::string format = convfmt_text(in);
  std::string left = ZL_TRY(eval_text(in, *c.left, format));
  const std::string right = ZL_TRY(eval_text(in, *c.right, format));
  ZL_TRY(check_text_size(left.size() + right.size()));
  left.append(right);
  return Str{std::move(left)};
}

[[gnu::noinline]] AwkResult<AwkValue> eval_binary(AwkInterpreter& in, const expr::Binary& b) {
  const double left = ZL_TRY(eval_number(in, *b.left));
  const double right = ZL_TRY(eval_number(in, *b.right));
  return Num{ZL_TRY(arith(b.op, left, right))};
}

[[gnu::noinline]] AwkResult<AwkValue> eval_assign(AwkInterpreter& in, const expr::Assign& a) {
  AwkValue value = ZL_TRY(eval_expr(in, *a.value));
  ZL_TRY(assign(in, *a.target, value));
  return value;
}

[[gnu::noinline]] AwkResult<AwkValue> eval_compound(AwkInterpreter& in,
                                                    const expr::CompoundAssign& a) {
  const double right = ZL_TRY(eval_number(in, *a.value));
  const double left = ZL_TRY(eval_number(in, *a.target));
  const double result = ZL_TRY(arith(a.op.front(), left, right));
  ZL_TRY(assign(in, *a.target, Num{result}));
  return Num{result};
}

[[gnu::noinline]] AwkResult<AwkValue> eval_incdec(AwkInterpreter& in, const expr::IncDec& x) {
  const double before = ZL_TRY(eval_number(in, *x.target));
  const double after = x.increment ? before + 1 : before - 1;
  ZL_TRY(assign(in, *x.target, Num{after}));
  return Num{x.prefix ? after : before};
}

// The value a call leaves from its body's pending signal.
AwkValue call_value(AwkInterpreter& in) {
  if (auto* r = std::get_if<flow::Return>(&in.flow)) {
    AwkValue value = std::move(r->value);
    in.flow = flow::Normal{};
    return value;
  }
  return Uninit{};
}

[[gnu::noinline]] AwkResult<AwkValue> call_user(AwkInterpreter& in, const expr::Call& call) {
  auto found = in.functions.find(call.name);
  if (found == in.functions.end()) {
    return Fail(runtime_error("awk: calling undefined function " + call.name));
  }
  const AwkFunction& function = found->second;
  if (call.args.size() > function.params.size()) {
    return Fail(runtime_error("awk: function " + call.name + " called with " +
                              std::to_string(call.args.size()) + " args, accepts " +
                              std::to_string(function.params.size())));
  }
  ZL_TRY(enter_call(in));
  AwkFrame frame;
  for (size_t i = 0; i < function.params.size(); ++i) {
    AwkCell cell{AwkCell::Scalar{Uninit{}}};
    if (i < call.args.size()) {
      const AwkExpr& arg = call.args[i];
      const auto* var = std::get_if<expr::Var>(&arg.node);
      bool by_reference = false;
      if (var != nullptr) {
        const AwkCell* current = lookup_cell(in, var->name);
        by_reference =
            (current != nullptr && std::holds_alternative<AwkCell::Array>(current->content)) ||
            (i < function.array_params.size() && function.array_params[i]);
      }
      if (by_reference) {
        auto array = array_ref(in, var->name);
        if (!array) {
          leave_call(in);
          return Fail(std::move(array.error()));
        }
        cell = AwkCell{AwkCell::Array{std::move(*array)}};
      } else {
        auto value = eval_expr(in, arg);
        if (!value) {
          leave_call(in);
          return value;
        }
        cell = AwkCell{AwkCell::Scalar{std::move(*value)}};
      }
    }
    frame.insert_or_assign(function.params[i], std::move(cell));
  }
  in.frames.push_back(std::move(frame));
  for (const AwkStmt& statement : function.body) {
    auto done = exec_stmt(in, statement);
    if (!done) {
      in.frames.pop_back();
      leave_call(in);
      return Fail(std::move(done.error()));
    }
    if (!std::holds_alternative<flow::Normal>(in.flow)) break;
  }
  in.frames.pop_back();
  leave_call(in);
  return call_value(in);
}

[[gnu::noinline]] AwkResult<AwkValue> eval_regex_literal(AwkInterpreter& in,
                                                         const expr::RegexLiteral& r) {
  const AwkRegex regex = ZL_TRY(compiled_regex(in, translate_regex(r.text)));
  return boolean(contains_match(*regex, in.record));
}

[[gnu::noinline]] AwkResult<AwkValue> eval_group(AwkInterpreter& in, const expr::Group& group) {
  if (group.items.size() != 1) {
    return Fail(runtime_error("awk: an expression list is not a value here"));
  }
  return eval_expr(in, group.items.front());
}

[[gnu::noinline]] AwkResult<AwkValue> eval_ternary(AwkInterpreter& in, const expr::Ternary& t) {
  const bool holds = truth(ZL_TRY(eval_expr(in, *t.condition)));
  return eval_expr(in, holds ? *t.then : *t.otherwise);
}

[[gnu::noinline]] AwkResult<AwkValue> eval_logic(AwkInterpreter& in, const AwkExpr& left,
                                                 const AwkExpr& right, bool is_or) {
  if (truth(ZL_TRY(eval_expr(in, left))) == is_or) return boolean(is_or);
  return boolean(truth(ZL_TRY(eval_expr(in, right))));
}

[[gnu::noinline]] AwkResult<AwkValue> eval_unary(AwkInterpreter& in, const AwkExpr& operand,
                                                 char op) {
  const AwkValue value = ZL_TRY(eval_expr(in, operand));
  if (op == '!') return boolean(!truth(value));
  const double n = to_number(value);
  return Num{op == '-' ? -n : n};
}

[[gnu::noinline]] AwkResult<AwkValue> eval_getline(AwkInterpreter& in, const expr::Getline& g) {
  return getline(in, g.source, g.target ? &**g.target : nullptr);
}

[[gnu::noinline]] AwkResult<AwkValue> eval_builtin(AwkInterpreter& in,
                                                   const expr::BuiltinCall& call) {
  return call_builtin(in, call.name, call.args);
}

// Every case lives in a function of its own, so the frame that each level of
// nesting adds stays small.
AwkResult<AwkValue> dispatch(AwkInterpreter& in, const AwkExpr& e) {
  const AwkExpr::Node& n = e.node;
  switch (n.index()) {
    case 0:
      return Num{std::get<expr::Number>(n).value};
    case 1:
      return Str{std::get<expr::Str>(n).text};
    case 2:
      return eval_regex_literal(in, std::get<expr::RegexLiteral>(n));
    case 3:
      return get_variable(in, std::get<expr::Var>(n).name);
    case 4:
      return eval_field(in, std::get<expr::Field>(n));
    case 5:
      return eval_index(in, std::get<expr::Index>(n));
    case 6:
      return eval_group(in, std::get<expr::Group>(n));
    case 7:
      return eval_assign(in, std::get<expr::Assign>(n));
    case 8:
      return eval_compound(in, std::get<expr::CompoundAssign>(n));
    case 9:
      return eval_ternary(in, std::get<expr::Ternary>(n));
    case 10:
      return eval_logic(in, *std::get<expr::Or>(n).left, *std::get<expr::Or>(n).right, true);
    case 11:
      return eval_logic(in, *std::get<expr::And>(n).left, *std::get<expr::And>(n).right, false);
    case 12:
      return eval_in(in, std::get<expr::In>(n));
    case 13:
      return eval_match(in, std::get<expr::Match>(n));
    case 14:
      return eval_compare(in, std::get<expr::Compare>(n));
    case 15:
      return eval_concat(in, std::get<expr::Concat>(n));
    case 16:
      return eval_binary(in, std::get<expr::Binary>(n));
    case 17:
      return eval_unary(in, *std::get<expr::Neg>(n).operand, '-');
    case 18:
      return eval_unary(in, *std::get<expr::Plus>(n).operand, '+');
    case 19:
      return eval_unary(in, *std::get<expr::Not>(n).operand, '!');
    case 20:
      return eval_incdec(in, std::get<expr::IncDec>(n));
    case 21:
      return call_user(in, std::get<expr::Call>(n));
    case 22:
      return eval_builtin(in, std::get<expr::BuiltinCall>(n));
    default:
      return eval_getline(in, std::get<expr::Getline>(n));
  }
}

static_assert(std::variant_size_v<AwkExpr::Node> == 24);

}  // namespace

bool truth(const AwkValue& value) {
  switch (value.index()) {
    case 0:
      return false;
    case 1:
      return std::get<Num>(value).value != 0;
    case 2:
      return !std::get<Str>(value).text.empty();
    default:
      return std::get<StrNum>(value).number != 0;
  }
}

namespace {

// The failure of an evaluation that may not start: out of steps or nested
// too deeply. Kept out of line so eval_expr's own frame stays small.
[[gnu::noinline, gnu::cold]] AwkResult<AwkValue> refuse_eval(AwkInterpreter& in) {
  ZL_TRY(count_step(in));
  return Fail(runtime_error(std::string(k_nesting_message)));
}

}  // namespace

AwkResult<AwkValue> eval_expr(AwkInterpreter& in, const AwkExpr& e) {
  if (in.step_count >= in.step_limit || in.nesting >= k_max_nesting ||
      reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) < in.stack_floor) {
    return refuse_eval(in);
  }
  ++in.step_count;
  ++in.nesting;
  AwkResult<AwkValue> value = dispatch(in, e);
  --in.nesting;
  return value;
}

AwkResult<void> assign(AwkInterpreter& in, const AwkExpr& target, AwkValue value) {
  if (const auto* var = std::get_if<expr::Var>(&target.node)) {
    return set_variable(in, var->name, std::move(value));
  }
  if (const auto* field = std::get_if<expr::Field>(&target.node)) {
    const double index = ZL_TRY(eval_number(in, *field->index));
    const std::string format = convfmt_text(in);
    std::string text;
    if (auto* s = std::get_if<Str>(&value)) {
      text = std::move(s->text);
    } else if (auto* s = std::get_if<StrNum>(&value)) {
      text = std::move(s->text);
    } else {
      text = to_text(value, format);
    }
    return set_field(in, in.regex_cache, integer_index(index), std::move(text));
  }
  if (const auto* element = std::get_if<expr::Index>(&target.node)) {
    std::string key = ZL_TRY(subscript_key(in, element->subscripts, &eval_expr));
    ZL_TRY(array_ref(in, element->array))->insert_or_assign(std::move(key), std::move(value));
    return {};
  }
  return Fail(runtime_error("awk: assignment to something that is not a variable"));
}

AwkResult<double> arith(char op, double left, double right) {
  switch (op) {
    case '+':
      return left + right;
    case '-':
      return left - right;
    case '*':
      return left * right;
    case '/':
      if (right == 0) return Fail(runtime_error("awk: division by zero"));
      return left / right;
    case '%':
      if (right == 0) return Fail(runtime_error("awk: division by zero in %"));
      return std::fmod(left, right);
    case '^':
      return std::pow(left, right);
    default:
      return Fail(runtime_error(std::string("awk: unknown operator ") + op));
  }
}

AwkResult<AwkRegex> compiled_regex(AwkInterpreter& in, std::string_view pattern) {
  auto regex = cached_regex(in.regex_cache, pattern);
  if (!regex) return Fail(runtime_error(std::move(regex.error())));
  return std::move(*regex);
}

AwkResult<AwkRegex> regex_operand(AwkInterpreter& in, const AwkExpr& e) {
  if (const auto* literal = std::get_if<expr::RegexLiteral>(&e.node)) {
    return compiled_regex(in, translate_regex(literal->text));
  }
  const std::string format = convfmt_text(in);
  return compiled_regex(in, translate_regex(ZL_TRY(eval_text(in, e, format))));
}

}  // namespace zl::awk
