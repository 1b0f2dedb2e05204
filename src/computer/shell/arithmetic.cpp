// Integer arithmetic of "$(( ))": precedence climbing over checked signed
// 64-bit values. The evaluator only reads variables.
//
// The climbing is driven by an explicit stack of pending calls rather than
// by recursion, so neither deeply nested parentheses nor a long run of
// unary signs can exhaust the native stack: each open group or sign costs one
// small heap entry.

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
constexpr uint32_t k_operand_only = 3;  // no infix operator binds this tightly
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

std::unexpected<std::string> fail(std::string_view message) {
  return std::unexpected(std::string(message));
}

std::expected<int64_t, std::string> variable_value(const ArithParser& p, std::string_view name) {
  const auto it = p.machine.env.find(std::string(name));
  if (it == p.machine.env.end()) return 0;
  int64_t value = 0;
  if (!detail::parse_decimal_i64(it->second, value)) return fail("invalid arithmetic integer");
  return value;
}

// A number or a name: the operand when no sign or parenthesis starts it.
std::expected<int64_t, std::string> word_operand(ArithParser& p) {
  const size_t length = detail::word_run(p.text, p.position);
  if (length == 0) return fail(k_expected_operand);
  const std::string_view word = p.text.substr(p.position, length);
  p.position += length;
  bool digits = true;
  for (const char c : word) digits = digits && is_ascii_digit(c);
  int64_t value = 0;
  // A numeral too large for 64 bits falls through to a variable lookup.
  if (digits && detail::parse_decimal_i64(word, value)) return value;
  return variable_value(p, word);
}

bool is_operator(char c) { return c == '+' || c == '-' || c == '*' || c == '/' || c == '%'; }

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
  if (overflow) return fail(k_overflow_or_zero);
  return out;
}

// What a pending call does with the value of the call it started.
enum class Awaiting : uint8_t {
  Group,     // after "(": a ")" must follow, then the value is its operand
  Plus,      // after unary "+": the value is its operand
  Minus,     // after unary "-": the negated value is its operand
  RightSide  // after an infix operator: combine with the left value
};

// One evaluation with a minimum precedence that is waiting on another.
struct Call {
  uint32_t min_precedence = 0;
  Awaiting awaiting = Awaiting::Group;
  char op = 0;
  int64_t left = 0;
};

}  // namespace

std::expected<int64_t, std::string> eval_arithmetic(ArithParser& parser, uint32_t min_precedence) {
  std::vector<Call> calls;
  uint32_t current = min_precedence;  // the minimum precedence of the running call
  for (;;) {
    // The running call starts: read its operand, opening a new call for a
    // group or a unary sign.
    skip_white_space(parser);
    if (at_end(parser)) return fail(k_expected_operand);
    const char c = parser.text[parser.position];
    if (c == '(' || c == '+' || c == '-') {
      ++parser.position;
      const Awaiting awaiting =
          c == '(' ? Awaiting::Group : (c == '+' ? Awaiting::Plus : Awaiting::Minus);
      calls.push_back(Call{current, awaiting, 0, 0});
      current = c == '(' ? 0 : k_operand_only;
      continue;
    }
    int64_t value = ZL_TRY(word_operand(parser));

    // Infix operators of the running call; when it returns, its value goes
    // to the call that waits on it, which carries on with its own operators.
    for (;;) {
      skip_white_space(parser);
      const bool more = !at_end(parser) && is_operator(parser.text[parser.position]) &&
                        precedence(parser.text[parser.position]) >= current;
      if (more) {
        const char op = parser.text[parser.position];
        ++parser.position;
        calls.push_back(Call{current, Awaiting::RightSide, op, value});
        current = precedence(op) + 1;
        break;  // the right side starts with its operand
      }
      // The running call returns `value`.
      if (calls.empty()) return value;
      const Call waiting = calls.back();
      calls.pop_back();
      current = waiting.min_precedence;
      switch (waiting.awaiting) {
        case Awaiting::Group:
          skip_white_space(parser);
          if (at_end(parser) || parser.text[parser.position] != ')') {
            return fail("unclosed arithmetic group");
          }
          ++parser.position;
          break;
        case Awaiting::Plus:
          break;
        case Awaiting::Minus:
          if (value == k_min) return fail("arithmetic overflow");
          value = -value;
          break;
        case Awaiting::RightSide:
          value = ZL_TRY(combine(waiting.op, waiting.left, value));
          break;
      }
    }
  }
}

std::expected<int64_t, std::string> eval_arithmetic(std::string_view expression,
                                                    const computer::Computer& machine) {
  ArithParser parser{expression, 0, machine};
  const int64_t value = ZL_TRY(eval_arithmetic(parser, 0));
  skip_white_space(parser);
  if (!at_end(parser)) return fail("unexpected arithmetic token");
  return value;
}

}  // namespace zl::shell
