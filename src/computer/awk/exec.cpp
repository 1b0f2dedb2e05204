#include "computer/awk/exec.hpp"

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "common/error.hpp"
#include "computer/awk/eval.hpp"

namespace zl::awk {

namespace {

using Fail = std::unexpected<AwkError>;

bool pending(const AwkInterpreter& in) { return !std::holds_alternative<flow::Normal>(in.flow); }

// A whole Num prints under CONVFMT like any value; only a fractional one
// (or NaN) takes OFMT.
void append_print_text(std::string& line, const AwkValue& value, std::string_view ofmt,
                       const AwkInterpreter& in) {
  switch (value.index()) {
    case 0:
      return;
    case 1: {
      const double n = std::get<Num>(value).value;
      if (std::isnan(n) || n != std::trunc(n)) {
        line += number_to_text(n, ofmt);
      } else {
        line += number_to_text(n, convfmt_text(in));
      }
      return;
    }
    case 2:
      line += std::get<Str>(value).text;
      return;
    default:
      line += std::get<StrNum>(value).text;
      return;
  }
}

[[gnu::noinline]] AwkResult<void> exec_print(AwkInterpreter& in, const stmt::Print& p) {
  const std::string ofs = variable_text(in, Special::OFS);
  const std::string ors = variable_text(in, Special::ORS);
  std::string ofmt = variable_text(in, Special::OFMT);
  if (ofmt.empty()) ofmt = k_default_number_format;
  std::string line;
  if (p.args.empty()) {
    line = in.record;
  } else {
    for (size_t i = 0; i < p.args.size(); ++i) {
      const AwkValue value = ZL_TRY(eval_expr(in, p.args[i]));
      if (i > 0) line += ofs;
      append_print_text(line, value, ofmt, in);
    }
  }
  line += ors;
  return write_output(in, p.redirect, line);
}

[[gnu::noinline]] AwkResult<void> exec_printf(AwkInterpreter& in, const stmt::Printf& p) {
  const std::string format_text = convfmt_text(in);
  const std::string format = to_text(ZL_TRY(eval_expr(in, p.args.front())), format_text);
  std::vector<AwkValue> values;
  values.reserve(p.args.size() - 1);
  for (size_t i = 1; i < p.args.size(); ++i) values.push_back(ZL_TRY(eval_expr(in, p.args[i])));
  return write_output(in, p.redirect, ZL_TRY(format_printf(format, values)));
}

AwkResult<bool> condition_holds(AwkInterpreter& in, const AwkExpr& condition) {
  return truth(ZL_TRY(eval_expr(in, condition)));
}

[[gnu::noinline]] AwkResult<void> exec_while(AwkInterpreter& in, const stmt::While& w) {
  for (;;) {
    if (!ZL_TRY(condition_holds(in, w.condition))) return {};
    ZL_TRY(exec_stmt(in, *w.body));
    if (loop_should_stop(in)) return {};
  }
}

[[gnu::noinline]] AwkResult<void> exec_do(AwkInterpreter& in, const stmt::DoWhile& d) {
  ZL_TRY(exec_stmt(in, *d.body));
  for (;;) {
    if (loop_should_stop(in)) return {};
    if (!ZL_TRY(condition_holds(in, d.condition))) return {};
    ZL_TRY(exec_stmt(in, *d.body));
  }
}

[[gnu::noinline]] AwkResult<void> exec_for(AwkInterpreter& in, const stmt::For& f) {
  if (f.init) ZL_TRY(exec_stmt(in, **f.init));
  for (;;) {
    if (f.condition && !ZL_TRY(condition_holds(in, *f.condition))) return {};
    ZL_TRY(exec_stmt(in, *f.body));
    if (loop_should_stop(in)) return {};
    if (f.step) ZL_TRY(exec_stmt(in, **f.step));
  }
}

[[gnu::noinline]] AwkResult<void> exec_for_in(AwkInterpreter& in, const stmt::ForIn& f) {
  std::vector<std::string> keys;
  {
    // The loop visits the keys present now, whatever the body does.
    const AwkArrayRef array = ZL_TRY(array_ref(in, f.array));
    keys.reserve(array->size());
    for (const auto& [key, value] : *array) keys.push_back(key);
  }
  for (const std::string& key : keys) {
    ZL_TRY(set_variable(in, f.var, from_input(key)));
    ZL_TRY(exec_stmt(in, *f.body));
    if (loop_should_stop(in)) return {};
  }
  return {};
}

[[gnu::noinline]] AwkResult<void> exec_delete(AwkInterpreter& in, const stmt::Delete& d) {
  if (d.subscripts.empty()) {
    ZL_TRY(array_ref(in, d.array))->clear();
    return {};
  }
  const std::string key = ZL_TRY(subscript_key(in, d.subscripts, &eval_expr));
  ZL_TRY(array_ref(in, d.array))->erase(key);
  return {};
}

// exit's status: truncated toward zero, clamped to 32 bits, NaN as 0.
int32_t exit_code_of(double n) {
  if (std::isnan(n)) return 0;
  if (n >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
    return std::numeric_limits<int32_t>::max();
  }
  if (n <= static_cast<double>(std::numeric_limits<int32_t>::min())) {
    return std::numeric_limits<int32_t>::min();
  }
  return static_cast<int32_t>(std::trunc(n));
}

[[gnu::noinline]] AwkResult<void> exec_expr(AwkInterpreter& in, const AwkExpr& e) {
  ZL_TRY(eval_expr(in, e));
  return {};
}

[[gnu::noinline]] AwkResult<void> exec_if(AwkInterpreter& in, const stmt::If& branch) {
  if (ZL_TRY(condition_holds(in, branch.condition))) return exec_stmt(in, *branch.then);
  if (branch.otherwise) return exec_stmt(in, **branch.otherwise);
  return {};
}

[[gnu::noinline]] AwkResult<void> exec_exit(AwkInterpreter& in, const stmt::Exit& e) {
  if (e.value) in.exit_status = exit_code_of(to_number(ZL_TRY(eval_expr(in, *e.value))));
  in.flow = flow::Exit{};
  return {};
}

[[gnu::noinline]] AwkResult<void> exec_return(AwkInterpreter& in, const stmt::Return& r) {
  AwkValue value = Uninit{};
  if (r.value) value = ZL_TRY(eval_expr(in, *r.value));
  in.flow = flow::Return{std::move(value)};
  return {};
}

// Every case lives in a function of its own, so the frame that each level of
// nesting adds stays small.
AwkResult<void> dispatch(AwkInterpreter& in, const AwkStmt& s) {
  const AwkStmt::Node& n = s.node;
  switch (n.index()) {
    case 0:
      return exec_expr(in, std::get<stmt::Expr>(n).expr);
    case 1:
      return exec_print(in, std::get<stmt::Print>(n));
    case 2:
      return exec_printf(in, std::get<stmt::Printf>(n));
    case 3:
      return exec_statements(in, std::get<stmt::Block>(n).body);
    case 4:
      return exec_if(in, std::get<stmt::If>(n));
    case 5:
      return exec_while(in, std::get<stmt::While>(n));
    case 6:
      return exec_do(in, std::get<stmt::DoWhile>(n));
    case 7:
      return exec_for(in, std::get<stmt::For>(n));
    case 8:
      return exec_for_in(in, std::get<stmt::ForIn>(n));
    case 9:
      return exec_delete(in, std::get<stmt::Delete>(n));
    case 10:
      in.flow = flow::Next{};
      return {};
    case 11:
      in.flow = flow::NextFile{};
      return {};
    case 12:
      return exec_exit(in, std::get<stmt::Exit>(n));
    case 13:
      return exec_return(in, std::get<stmt::Return>(n));
    case 14:
      in.flow = flow::Break{};
      return {};
    case 15:
      in.flow = flow::Continue{};
      return {};
    default:
      return {};
  }
}

[[gnu::noinline, gnu::cold]] AwkResult<void> refuse_stmt(AwkInterpreter& in) {
  ZL_TRY(count_step(in));
  return Fail(runtime_error(std::string(k_nesting_message)));
}

static_assert(std::variant_size_v<AwkStmt::Node> == 17);

}  // namespace

AwkResult<void> exec_stmt(AwkInterpreter& in, const AwkStmt& statement) {
  if (in.step_count >= in.step_limit || in.nesting >= k_max_nesting ||
      reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) < in.stack_floor) {
    return refuse_stmt(in);
  }
  ++in.step_count;
  ++in.nesting;
  AwkResult<void> done = dispatch(in, statement);
  --in.nesting;
  return done;
}

AwkResult<void> exec_statements(AwkInterpreter& in, const StmtList& statements) {
  for (const AwkStmt& statement : statements) {
    ZL_TRY(exec_stmt(in, statement));
    if (pending(in)) return {};
  }
  return {};
}

AwkResult<void> write_output(AwkInterpreter& in, const std::optional<AwkRedirect>& redirect,
                             std::string_view text) {
  if (!redirect) {
    ZL_TRY(check_text_size(in.stdout.size() + text.size()));
    in.stdout += text;
    return {};
  }
  const std::string format = convfmt_text(in);
  std::string name = to_text(ZL_TRY(eval_expr(in, redirect->target)), format);
  auto [it, inserted] = in.output_streams.try_emplace(std::move(name));
  if (inserted) it->second.kind = redirect->kind;
  ZL_TRY(check_text_size(it->second.buffer.size() + text.size()));
  it->second.buffer += text;
  return {};
}

}  // namespace zl::awk
