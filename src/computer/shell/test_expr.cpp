// The test builtin's expressions: zero to three operands, file tests made as
// the machine's user, text and integer comparisons. There is no "!", no
// -a/-o and no grouping at this level.

#include "computer/path.hpp"
#include "computer/shell/builtins.hpp"
#include "computer/shell/expand_text.hpp"
#include "computer/shell/support.hpp"

namespace zl::shell {

namespace {

using Answer = std::variant<bool, ToolOutput>;

ToolOutput unsupported_operator(std::string_view op) {
  return usage_error_result("unsupported test operator `" + std::string(op) + "`");
}

ToolOutput unsupported_expression() { return usage_error_result("unsupported test expression"); }

// The file tests of the two-operand form; nullopt for any other operator.
std::optional<bool> file_test(const computer::Computer& machine, std::string_view op,
                              std::string_view operand) {
  const computer::Vfs& vfs = machine.vfs;
  const std::string path = computer::normalize_path(machine.cwd, operand);
  const auto access = [&](bool read, bool write, bool execute) {
    return vfs.check_access(path, machine.user, read, write, execute).has_value();
  };
  if (op == "-e") return vfs.metadata(path, true).has_value();
  if (op == "-f") {
    // A readable regular file: what reading it as a file would accept.
    if (!access(true, false, false)) return false;
    const auto meta = vfs.metadata(path, true);
    return meta && !meta->is_dir;
  }
  if (op == "-d") {
    if (!access(true, false, true)) return false;
    const auto meta = vfs.metadata(path, true);
    return meta && meta->is_dir;
  }
  if (op == "-s") {
    const auto meta = vfs.metadata(path, true);
    return meta && meta->size != 0;
  }
  if (op == "-L" || op == "-h") {
    const auto meta = vfs.metadata(path, false);
    return meta && meta->is_symlink;
  }
  if (op == "-r") return access(true, false, false);
  if (op == "-w") return access(false, true, false);
  if (op == "-x") return access(false, false, true);
  return std::nullopt;
}

Answer unary(const computer::Computer& machine, std::string_view op, std::string_view operand) {
  if (op == "-n") return !operand.empty();
  if (op == "-z") return operand.empty();
  if (const auto answer = file_test(machine, op, operand)) return *answer;
  // Two characters, not bytes: "-é" is an operator this test does not know.
  if (op.starts_with('-') && detail::count_chars(op) == 2) return unsupported_operator(op);
  return unsupported_expression();
}

std::optional<uint64_t> modified_time(const computer::Computer& machine, std::string_view path) {
  const auto meta = machine.vfs.metadata(computer::normalize_path(machine.cwd, path), true);
  if (!meta) return std::nullopt;
  return meta->modified;
}

Answer binary(const computer::Computer& machine, std::string_view left, std::string_view op,
              std::string_view right) {
  if (op == "=" || op == "==") return left == right;
  if (op == "!=") return left != right;
  if (op == "-eq" || op == "-ne" || op == "-lt" || op == "-gt" || op == "-le" || op == "-ge") {
    int64_t a = 0;
    int64_t b = 0;
    if (!detail::parse_decimal_i64(left, a) || !detail::parse_decimal_i64(right, b)) {
      return failure_result("invalid integer");
    }
    if (op == "-eq") return a == b;
    if (op == "-ne") return a != b;
    if (op == "-lt") return a < b;
    if (op == "-gt") return a > b;
    if (op == "-le") return a <= b;
    return a >= b;
  }
  if (op == "-nt" || op == "-ot") {
    const auto l = modified_time(machine, left);
    const auto r = modified_time(machine, right);
    // A missing file is older than any existing one.
    if (op == "-nt") return l && (!r || *l > *r);
    return r && (!l || *l < *r);
  }
  return unsupported_operator(op);
}

}  // namespace

std::variant<bool, ToolOutput> test_expression(const computer::Computer& machine,
                                               std::span<const std::string> operands) {
  switch (operands.size()) {
    case 0:
      return false;
    case 1:
      return !operands[0].empty();
    case 2:
      return unary(machine, operands[0], operands[1]);
    case 3:
      return binary(machine, operands[0], operands[1], operands[2]);
    default:
      return unsupported_expression();
  }
}

}  // namespace zl::shell
