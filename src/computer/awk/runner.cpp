#include "computer/awk/runner.hpp"

#include <utility>
#include <vector>

#include "common/error.hpp"
#include "common/utf8.hpp"
#include "computer/awk/eval.hpp"
#include "computer/awk/exec.hpp"
#include "computer/awk/lexer.hpp"
#include "computer/awk/records.hpp"
#include "computer/awk/streams.hpp"
#include "computer/shell/support.hpp"

namespace zl::awk {

namespace {

bool is_word_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool is_word_char(char c) { return is_word_start(c) || (c >= '0' && c <= '9'); }

// NR or FNR one more, continuing whatever the program stored there.
AwkResult<void> count_record(AwkInterpreter& in, Special which) {
  if (AwkCell* cell = special_cell(in, which)) {
    if (auto* scalar = std::get_if<AwkCell::Scalar>(&cell->content)) {
      scalar->value = Num{to_number(scalar->value) + 1};
      return {};
    }
  }
  const std::string_view name = special_name(which);
  return set_variable(in, name, Num{to_number(get_variable(in, name)) + 1});
}

void start_input(AwkInterpreter& in, AwkCurrentInput input, std::string filename) {
  in.current_input = std::move(input);
  (void)set_variable(in, "FILENAME", Str{std::move(filename)});
  (void)set_variable(in, "FNR", Num{0});
}

AwkResult<bool> pattern_holds(AwkInterpreter& in, const AwkExpr& e) {
  return truth(ZL_TRY(eval_expr(in, e)));
}

// Whether rule j runs in this phase (and, for ranges, the flag's update).
AwkResult<bool> selected(AwkInterpreter& in, size_t j, AwkPhase phase) {
  const AwkPattern& pattern = in.items[j].pattern;
  switch (pattern.index()) {
    case 1:  // Begin
      return phase == AwkPhase::Begin;
    case 2:  // End
      return phase == AwkPhase::End;
    case 3:  // Always
      return phase == AwkPhase::Main;
    case 4:  // Expr
      if (phase != AwkPhase::Main) return false;
      return pattern_holds(in, std::get<pattern::Expr>(pattern).expr);
    default: {
      if (phase != AwkPhase::Main) return false;
      const auto& range = std::get<pattern::Range>(pattern);
      if (!in.range_active[j]) {
        if (!ZL_TRY(pattern_holds(in, range.start))) return false;
        in.range_active[j] = !ZL_TRY(pattern_holds(in, range.end));
        return true;
      }
      if (ZL_TRY(pattern_holds(in, range.end))) in.range_active[j] = false;
      return true;
    }
  }
}

void define(AwkInterpreter& in, std::string_view name, AwkValue value) {
  in.globals.insert_or_assign(std::string(name), AwkCell{AwkCell::Scalar{std::move(value)}});
}

}  // namespace

void define_special_variables(AwkInterpreter& in, const std::map<std::string, std::string>& env) {
  define(in, "FS", Str{" "});
  define(in, "OFS", Str{" "});
  define(in, "ORS", Str{"\n"});
  define(in, "RS", Str{"\n"});
  define(in, "SUBSEP", Str{"\x1c"});
  define(in, "CONVFMT", Str{"%.6g"});
  define(in, "OFMT", Str{"%.6g"});
  define(in, "FILENAME", Str{""});
  define(in, "NR", Num{0});
  define(in, "FNR", Num{0});
  define(in, "RSTART", Num{0});
  define(in, "RLENGTH", Num{-1});
  auto environ = std::make_shared<AwkArray>();
  for (const auto& [name, value] : env) environ->emplace(name, from_input(value));
  in.globals.insert_or_assign("ENVIRON", AwkCell{AwkCell::Array{std::move(environ)}});
}

std::optional<AwkAssignment> split_assignment(std::string_view text) {
  const size_t equals = text.find('=');
  if (equals == std::string_view::npos || equals == 0) return std::nullopt;
  const std::string_view name = text.substr(0, equals);
  if (!is_word_start(name.front())) return std::nullopt;
  for (char c : name) {
    if (!is_word_char(c)) return std::nullopt;
  }
  return AwkAssignment{std::string(name), std::string(text.substr(equals + 1))};
}

std::string unescape_text(std::string_view text) {
  std::vector<char32_t> cps;
  for (size_t i = 0; i < text.size();) {
    const Utf8Char c = utf8_char_at(text, i);
    cps.push_back(c.code);
    i += c.length;
  }
  std::string out;
  for (size_t i = 0; i < cps.size();) {
    if (cps[i] == '\\' && i + 1 < cps.size()) {
      DecodedEscape escape = decode_escape(cps, i + 1);
      out += escape.text;
      i += 1 + escape.consumed;
      continue;
    }
    append_utf8(out, cps[i]);
    ++i;
  }
  return out;
}

namespace {

// The next main record as a view into the current input's text; it lasts
// until the current input changes.
AwkResult<std::optional<std::string_view>> next_main_view(AwkInterpreter& in) {
  for (;;) {
    if (in.current_input) {
      auto record = ZL_TRY(read_record_view(in, in.regex_cache, *in.current_input));
      if (record) {
        ZL_TRY(count_record(in, Special::NR));
        ZL_TRY(count_record(in, Special::FNR));
        return record;
      }
      in.current_input.reset();
      continue;
    }
    if (in.next_operand < in.operands.size()) {
      const std::string operand = in.operands[in.next_operand++];
      if (auto assignment = split_assignment(operand)) {
        ZL_TRY(set_variable(in, assignment->name, from_input(unescape_text(assignment->value))));
        continue;
      }
      if (operand == shell::k_stdin_operand || operand == "/dev/stdin") {
        in.stdin_used = true;
        start_input(in, in.stdin_text, operand);
        continue;
      }
      if (in.machine == nullptr) return std::nullopt;
      start_input(in, ZL_TRY(shell::read_input_text(*in.machine, "awk", operand, *in.stdin_text)),
                  operand);
      continue;
    }
    if (in.stdin_used) return std::nullopt;
    for (const std::string& operand : in.operands) {
      if (!split_assignment(operand)) return std::nullopt;
    }
    in.stdin_used = true;
    start_input(in, in.stdin_text, "");
  }
}

}  // namespace

AwkResult<std::optional<std::string>> next_main_record(AwkInterpreter& in) {
  const auto record = ZL_TRY(next_main_view(in));
  if (!record) return std::nullopt;
  return std::string(*record);
}

AwkResult<void> run_rules(AwkInterpreter& in, AwkPhase phase) {
  for (size_t j = 0; j < in.items.size(); ++j) {
    if (!ZL_TRY(selected(in, j, phase))) continue;
    const AwkItem& item = in.items[j];
    if (!item.action) {
      const std::string ors = variable_text(in, Special::ORS);
      ZL_TRY(check_text_size(in.stdout.size() + in.record.size() + ors.size()));
      in.stdout += in.record;
      in.stdout += ors;
    } else {
      ZL_TRY(exec_statements(in, *item.action));
    }
    if (std::holds_alternative<flow::Next>(in.flow) ||
        std::holds_alternative<flow::NextFile>(in.flow) ||
        std::holds_alternative<flow::Exit>(in.flow)) {
      return {};
    }
    in.flow = flow::Normal{};
  }
  return {};
}

AwkResult<void> run_program(AwkInterpreter& in) {
  bool has_main_rules = false;
  for (const AwkItem& item : in.items) {
    if (!std::holds_alternative<pattern::Begin>(item.pattern)) has_main_rules = true;
  }
  ZL_TRY(run_rules(in, AwkPhase::Begin));
  if (!std::holds_alternative<flow::Exit>(in.flow)) {
    in.flow = flow::Normal{};
    if (has_main_rules || in.next_operand < in.operands.size()) {
      for (;;) {
        const auto record = ZL_TRY(next_main_view(in));
        if (!record) break;
        set_record(in, in.regex_cache, *record);
        ZL_TRY(run_rules(in, AwkPhase::Main));
        if (std::holds_alternative<flow::NextFile>(in.flow)) in.current_input.reset();
        if (std::holds_alternative<flow::Exit>(in.flow)) break;
        in.flow = flow::Normal{};
      }
    }
  }
  in.flow = flow::Normal{};
  ZL_TRY(run_rules(in, AwkPhase::End));
  return close_all_streams(in);
}

}  // namespace zl::awk
