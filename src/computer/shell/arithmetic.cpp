// Integer arithmetic of "$(( ))": precedence climbing over checked signed
// 64-bit values. The evaluator only reads variables.

#include <cstdint>
#include <limits>
#include <vector>

#include "common/ascii.hpp"
#include "common/error.hpp"
#include "computer/shell/expand.hpp"
#include "computer/shell/expand_text.hpp"
#include "computer/white_space.hpp"

namespace zl::shell {
namespace {

constexpr int64_t k_min = std::numeric_limits<int64_t>::min();
constexpr std::string_view k_expected_operand = "expected arithmetic operand";
constexpr std::string_view k_overflow_or_zero = "arithmetic overflow or division by zero";

void skip_white_space(ArithParser& p) {
  while (p.position < p.text.size()) {
    const size_t n = computer::white_space_at(p.text.substr(p.position));
    if (n == 0) break;
    p.position += n;
  }
}

bool at_end(const ArithParser& p) { return p.position >= p.text.size(); }

std::expected<int64_t, std::string> variable_value(const ArithParser& p, std::string_view name) {
  const auto it = p.machine.env.find(std::string(name));
  if (it == p.machine.env.end()) return 0;
  int64_t value = 0;
  if (!detail::parse_decimal_i64(it->second, value)) {
    return std::unexpected(std::string("invalid arithmetic integer"));
  }
  return value;
}

// A number or a name, after any unary signs and outside parentheses.
std::expected<int64_t, std::string> word_operand(ArithParser& p) {
  const size_t length = detail::word_run(p.text, p.position);
  if (length == 0) return std::unexpected(std::string(k_expected_operand));
  const std::string_view word = p.text.substr(p.position, length);
  p.position += length;
  bool digits = true;
  for (const char c : word) digits = digits && is_ascii_digit(c);
  int64_t value = 0;
  // A numeral too large for 64 bits falls through to a variable lookup.
  if (digits && detail::parse_decimal_i64(word, value)) return value;
  return variable_value(p, word);
}

// One operand: unary signs, then a parenthesised expression or a word. Signs
// are gathered in a loop rather than by recursion, so a long run of them
// cannot exhaust the stack; each applies to what follows it, innermost first.
std::expected<int64_t, std::string> operand(ArithParser& p) {
  std::vector<bool> negations;
  for (;;) {
    skip_white_space(p);
    if (at_end(p)) return std::unexpected(std::string(k_expected_operand));
    const char c = p.text[p.position];
    if (c != '+' && c != '-') break;
    negations.push_back(c == '-');
    ++p.position;
  }
  int64_t value = 0;
  if (p.text[p.position] == '(') {
    ++p.position;
    value = ZL_TRY(eval_arithmetic(p, 0));
    skip_white_space(p);
    if (at_end(p) || p.text[p.position] != ')') {
      return std::unexpected(std::string("unclosed arithmetic group"));
    }
    ++p.position;
  } else {
    value = ZL_TRY(word_operand(p));
  }
  for (auto it = negations.rbegin(); it != negations.rend(); ++it) {
    if (!*it) continue;
    if (value == k_min) return std::unexpected(std::string("arithmetic overflow"));
    value = -value;
  }
  return value;
}

uint32_t precedence(char op) { return op == '+' || op == '-' ? 1 : 2; }

std::expected<int64_t, std::string> combine(char op, int64_t left, int64_t right) {
  int64_t out = 0;
  bool overflow = false;
  switch (op) {
    case '+':
      overflow = __builtin_add_overflow(left, right, &out);
      break;
    case '-':
      overflow = __builtin_sub_overflow(left, right, &out);
      break;
    case '*':
      overflow = __builtin_mul_overflow(left, right, &out);
      break;
    default:  // "/" and "%": C++ truncates toward zero and keeps the dividend's sign
      if (right == 0 || (left == k_min && right == -1)) {
        overflow = true;
        break;
      }
      out = op == '/' ? left / right : left % right;
      break;
  }
  if (overflow) return std::unexpected(std::string(k_overflow_or_zero));
  return out;
}

}  // namespace

std::expected<int64_t, std::string> eval_arithmetic(ArithParser& parser, uint32_t min_precedence) {
  int64_t value = ZL_TRY(operand(parser));
  for (;;) {
    skip_white_space(parser);
    if (at_end(parser)) return value;
    const char op = parser.text[parser.position];
    if (op != '+' && op != '-' && op != '*' && op != '/' && op != '%') return value;
    const uint32_t prec = precedence(op);
    if (prec < min_precedence) return value;
    ++parser.position;
    const int64_t right = ZL_TRY(eval_arithmetic(parser, prec + 1));
    value = ZL_TRY(combine(op, value, right));
  }
}

std::expected<int64_t, std::string> eval_arithmetic(std::string_view expression,
                                                    const computer::Computer& machine) {
  ArithParser parser{expression, 0, machine};
  const int64_t value = ZL_TRY(eval_arithmetic(parser, 0));
  skip_white_space(parser);
  if (!at_end(parser)) return std::unexpected(std::string("unexpected arithmetic token"));
  return value;
}

}  // namespace zl::shell
