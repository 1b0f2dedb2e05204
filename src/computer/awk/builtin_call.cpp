#include "computer/awk/builtin_call.hpp"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/error.hpp"
#include "computer/awk/builtins.hpp"
#include "computer/awk/eval.hpp"
#include "computer/awk/streams.hpp"
#include "computer/awk/substitution.hpp"

namespace zl::awk {

namespace {

using Fail = std::unexpected<AwkError>;

struct Args {
  AwkInterpreter& in;
  const ExprList& list;
  const std::string& format;  // CONVFMT, fetched once per call

  AwkResult<std::string> text(size_t i) const {
    return to_text(ZL_TRY(eval_expr(in, list[i])), format);
  }
  AwkResult<double> number(size_t i) const { return to_number(ZL_TRY(eval_expr(in, list[i]))); }
};

const AwkExpr& whole_record() {
  static const AwkExpr record{expr::Field{Box<AwkExpr>(AwkExpr{expr::Number{0}})}};
  return record;
}

AwkResult<AwkValue> substitute_into(const Args& a, std::string_view name, bool global) {
  auto regex = ZL_TRY(regex_operand(a.in, a.list[0]));
  auto replacement = ZL_TRY(a.text(1));
  const AwkExpr& target = a.list.size() > 2 ? a.list[2] : whole_record();
  if (!is_lvalue(target)) {
    return Fail(
        runtime_error("awk: " + std::string(name) + "'s third argument must be assignable"));
  }
  const std::string text = to_text(ZL_TRY(eval_expr(a.in, target)), a.format);
  Substitution done = substitute(*regex, replacement, text, global);
  if (done.count == 0) return Num{0};
  ZL_TRY(check_text_size(done.text.size()));
  ZL_TRY(assign(a.in, target, Str{std::move(done.text)}));
  return Num{static_cast<double>(done.count)};
}

AwkResult<AwkValue> length_of(const Args& a) {
  if (a.list.empty()) return Num{static_cast<double>(char_count(a.in.record))};
  if (const auto* var = std::get_if<expr::Var>(&a.list[0].node)) {
    const AwkCell* cell = lookup_cell(a.in, var->name);
    if (cell != nullptr) {
      if (const auto* array = std::get_if<AwkCell::Array>(&cell->content)) {
        return Num{static_cast<double>(array->array->size())};
      }
    }
  }
  auto text = ZL_TRY(a.text(0));
  return Num{static_cast<double>(char_count(text))};
}

AwkResult<AwkValue> split_call(const Args& a) {
  auto text = ZL_TRY(a.text(0));
  const auto* var = std::get_if<expr::Var>(&a.list[1].node);
  if (var == nullptr) return Fail(runtime_error("awk: split's second argument must be an array"));
  std::string separator;
  if (a.list.size() < 3) {
    separator = variable_text(a.in, Special::FS);
  } else if (const auto* literal = std::get_if<expr::RegexLiteral>(&a.list[2].node)) {
    separator = literal->text;
  } else {
    auto sep = ZL_TRY(a.text(2));
    separator = std::move(sep);
  }
  auto count = ZL_TRY(split_into(a.in, a.in.regex_cache, text, var->name, separator));
  return Num{count};
}

AwkResult<AwkValue> system_call(const Args& a) {
  auto command = ZL_TRY(a.text(0));
  ZL_TRY(close_all_streams(a.in));
  shell::ExecResult run = run_command_text(a.in, command, std::string());
  a.in.stdout += run.stdout;
  a.in.stderr += run.stderr;
  ZL_TRY(check_text_size(a.in.stdout.size() + a.in.stderr.size()));
  return Num{static_cast<double>(run.exit_code)};
}

using Handler = AwkResult<AwkValue> (*)(const Args& a, std::string_view name);

// Each function is a handler of its own (kept out of line), so a nested call
// such as substr(substr(...)) adds only a small frame per level.
#define AWK_HANDLER(fn) \
  [[gnu::noinline]] AwkResult<AwkValue> fn(const Args& a, [[maybe_unused]] std::string_view name)

AWK_HANDLER(sub_handler) { return substitute_into(a, name, name == "gsub"); }
AWK_HANDLER(math_handler) { return Num{*unary_math(name, ZL_TRY(a.number(0)))}; }
AWK_HANDLER(rand_handler) { return Num{next_rand(a.in)}; }
AWK_HANDLER(index_handler) {
  const std::string text = ZL_TRY(a.text(0));
  return Num{index_of(text, ZL_TRY(a.text(1)))};
}
AWK_HANDLER(split_handler) { return split_call(a); }
AWK_HANDLER(match_handler) {
  const std::string text = ZL_TRY(a.text(0));
  const AwkRegex regex = ZL_TRY(regex_operand(a.in, a.list[1]));
  return Num{ZL_TRY(match_into(a.in, *regex, text))};
}
AWK_HANDLER(atan2_handler) {
  const double y = ZL_TRY(a.number(0));
  return Num{awk_atan2(y, ZL_TRY(a.number(1)))};
}
AWK_HANDLER(srand_handler) {
  std::optional<double> seed;
  if (!a.list.empty()) seed = ZL_TRY(a.number(0));
  return Num{reseed(a.in, seed, static_cast<int64_t>(a.in.now))};
}
AWK_HANDLER(close_handler) {
  return Num{static_cast<double>(ZL_TRY(close_stream(a.in, ZL_TRY(a.text(0)))))};
}
AWK_HANDLER(length_handler) { return length_of(a); }
AWK_HANDLER(substr_handler) {
  const std::string text = ZL_TRY(a.text(0));
  const double start = ZL_TRY(a.number(1));
  std::optional<double> count;
  if (a.list.size() > 2) count = ZL_TRY(a.number(2));
  return Str{substring(text, start, count)};
}
AWK_HANDLER(system_handler) { return system_call(a); }
AWK_HANDLER(fflush_handler) {
  if (a.list.empty()) {
    ZL_TRY(close_all_streams(a.in));
  } else {
    ZL_TRY(close_stream(a.in, ZL_TRY(a.text(0))));
  }
  return Num{0};
}
AWK_HANDLER(sprintf_handler) {
  std::vector<AwkValue> values;
  values.reserve(a.list.size());
  for (const AwkExpr& arg : a.list) values.push_back(ZL_TRY(eval_expr(a.in, arg)));
  std::string text = ZL_TRY(awk_sprintf(values, a.format));
  ZL_TRY(check_text_size(text.size()));
  return Str{std::move(text)};
}
AWK_HANDLER(case_handler) {
  const std::string text = ZL_TRY(a.text(0));
  return Str{name == "toupper" ? text_to_upper(text) : text_to_lower(text)};
}

#undef AWK_HANDLER

struct HandlerEntry {
  std::string_view name;
  Handler run;
};
constexpr HandlerEntry k_handlers[] = {
    {"sub", sub_handler},       {"sin", math_handler},        {"cos", math_handler},
    {"exp", math_handler},      {"log", math_handler},        {"int", math_handler},
    {"gsub", sub_handler},      {"sqrt", math_handler},       {"rand", rand_handler},
    {"index", index_handler},   {"split", split_handler},     {"match", match_handler},
    {"atan2", atan2_handler},   {"srand", srand_handler},     {"close", close_handler},
    {"length", length_handler}, {"substr", substr_handler},   {"system", system_handler},
    {"fflush", fflush_handler}, {"sprintf", sprintf_handler}, {"toupper", case_handler},
    {"tolower", case_handler},
};

}  // namespace

AwkResult<AwkValue> call_builtin(AwkInterpreter& in, std::string_view name, const ExprList& args) {
  const std::string format = convfmt_text(in);
  if (auto refused = check_builtin_call(name, args.size())) return Fail(std::move(*refused));
  for (const HandlerEntry& entry : k_handlers) {
    if (entry.name == name) return entry.run(Args{in, args, format}, name);
  }
  return Fail(runtime_error("awk: unknown function " + std::string(name)));
}

}  // namespace zl::awk
