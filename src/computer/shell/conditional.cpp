// The "[[ ]]" evaluator: "||" chains over "&&" chains over primaries, with
// the string, pattern, regular-expression, integer and file tests. It only
// reads the machine.

#include <re2/re2.h>

#include <array>
#include <string>
#include <string_view>
#include <variant>

#include "computer/shell/builtins.hpp"
#include "computer/shell/execute.hpp"
#include "computer/shell/expand.hpp"

namespace zl::shell {

namespace {

// The compiled-size budget of "=~" expressions, as the message states it.
constexpr int64_t k_regex_size_limit = 10485760;
// Parentheses recurse; a line of nothing but "(" must not exhaust the stack.
constexpr uint32_t k_max_group_depth = 256;

using Elements = std::span<const CondElement>;
using Value = std::expected<bool, std::string>;

struct Evaluator {
  computer::Computer& machine;
  Elements elements;
  size_t& pos;
  uint32_t groups = 0;

  bool at_op(std::string_view text) const {
    return pos < elements.size() && elements[pos].is_operator && elements[pos].text == text;
  }

  // Every chain is evaluated, also once the answer is known: the first
  // error anywhere decides.
  Value any() {
    Value value = all();
    if (!value) return value;
    bool result = *value;
    while (at_op("||")) {
      ++pos;
      value = all();
      if (!value) return value;
      result = result || *value;
    }
    return result;
  }

  Value all() {
    Value value = primary();
    if (!value) return value;
    bool result = *value;
    while (at_op("&&")) {
      ++pos;
      value = primary();
      if (!value) return value;
      result = result && *value;
    }
    return result;
  }

  Value primary() {
    // A run of "!" words negates what follows; counted rather than recursed.
    bool negate = false;
    while (pos < elements.size() && !elements[pos].is_operator && elements[pos].text == "!") {
      negate = !negate;
      ++pos;
    }
    Value value = operand();
    if (value && negate) return !*value;
    return value;
  }

  Value operand() {
    if (pos >= elements.size()) return std::unexpected(std::string("expected an operand"));
    const CondElement& first = elements[pos];
    if (first.is_operator) {
      if (first.text != "(") return std::unexpected(std::string("expected an operand"));
      if (groups >= k_max_group_depth) {
        return std::unexpected("expression nesting exceeds " + std::to_string(k_max_group_depth));
      }
      ++pos;
      ++groups;
      Value value = any();
      --groups;
      if (!value) return value;
      if (!at_op(")")) return std::unexpected(std::string("expected `)`"));
      ++pos;
      return value;
    }
    ++pos;
    if (pos < elements.size()) {
      const CondElement& next = elements[pos];
      if (is_binary(next)) {
        ++pos;
        if (pos >= elements.size() || elements[pos].is_operator) {
          return std::unexpected("`" + next.text + "` needs a right operand");
        }
        return binary(first, next.text, elements[pos++]);
      }
      if (!next.is_operator && is_unary_operator(first.text)) {
        ++pos;
        const std::array<std::string, 2> words{first.text, next.text};
        return tested(test_expression(machine, words));
      }
    }
    return !first.text.empty();
  }

  static bool is_binary(const CondElement& e) {
    if (e.is_operator) return e.text == "<" || e.text == ">";
    static constexpr std::string_view words[] = {"=",   "==",  "!=",  "=~",  "-eq", "-ne",
                                                 "-lt", "-gt", "-le", "-ge", "-nt", "-ot"};
    for (std::string_view w : words) {
      if (e.text == w) return true;
    }
    return false;
  }

  // Two characters, the first "-" (the second may be any character).
  static bool is_unary_operator(std::string_view text) {
    if (text.size() < 2 || text[0] != '-') return false;
    size_t chars = 0;
    for (char c : text) chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return chars == 2;
  }

  static Value tested(std::variant<bool, ToolOutput> answer) {
    if (auto* error = std::get_if<ToolOutput>(&answer)) {
      return std::unexpected(std::move(error->stderr));
    }
    return std::get<bool>(answer);
  }

  Value binary(const CondElement& left, const std::string& op, const CondElement& right) {
    if (op == "<") return left.text < right.text;
    if (op == ">") return left.text > right.text;
    if (op == "=" || op == "==" || op == "!=") {
      const bool same =
          right.unquoted ? glob_match(right.text, left.text) : left.text == right.text;
      return op == "!=" ? !same : same;
    }
    if (op == "=~") {
      RE2::Options options;
      options.set_log_errors(false);
      // The engine spends two thirds of its budget on the compiled program.
      options.set_max_mem(k_regex_size_limit / 2 * 3);
      const RE2 regex(right.text, options);
      if (!regex.ok()) return std::unexpected(conditional_regex_error(regex));
      return conditional_regex_match(regex, left.text);
    }
    const std::array<std::string, 3> words{left.text, op, right.text};
    return tested(test_expression(machine, words));
  }
};

}  // namespace

bool conditional_regex_match(const re2::RE2& regex, std::string_view text) {
  return RE2::PartialMatch(text, regex);
}

std::string conditional_regex_error(const re2::RE2& regex) {
  if (regex.error_code() == RE2::ErrorPatternTooLarge) {
    return "Compiled regex exceeds size limit of " + std::to_string(k_regex_size_limit) + " bytes.";
  }
  return regex.error();
}

std::expected<bool, std::string> eval_conditional(computer::Computer& machine,
                                                  std::span<const CondElement> elements,
                                                  size_t& position) {
  Evaluator evaluator{machine, elements, position};
  return evaluator.any();
}

}  // namespace zl::shell
