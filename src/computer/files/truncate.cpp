// truncate: sets each operand's size, absolutely, relative to its own or a
// reference file's size, or rounded to a multiple.

#include <array>
#include <optional>

#include "computer/files/copy_commands.hpp"
#include "computer/files/file_length.hpp"
#include "computer/files/plan.hpp"
#include "computer/path.hpp"
#include "computer/shell/support.hpp"

namespace zl::files {

namespace {

constexpr std::array<shell::LongOption, 3> k_truncate_long = {{
    {"no-create", U'c'},
    {"size", U's'},
    {"reference", U'r'},
}};

// Files are held in memory whole; growing one past this is refused rather
// than allocated. It is the largest size one unit letter names (1G).
constexpr uint64_t k_max_file_length = uint64_t{1} << 30;

// A requested size as written: an optional prefix, digits, an optional unit.
struct SizeRequest {
  char prefix = 0;  // 0 (absolute) or one of "+-<>/%"
  uint64_t value = 0;
};

std::optional<SizeRequest> parse_size(std::string_view text) {
  SizeRequest request;
  if (!text.empty() && std::string_view("+-<>/%").find(text[0]) != std::string_view::npos) {
    request.prefix = text[0];
    text.remove_prefix(1);
  }
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  uint64_t unit = 1;
  if (!text.empty()) {
    switch (text.back()) {
      case 'K':
      case 'k':
        unit = uint64_t{1} << 10;
        break;
      case 'M':
        unit = uint64_t{1} << 20;
        break;
      case 'G':
        unit = uint64_t{1} << 30;
        break;
      default:
        break;
    }
    if (unit != 1) text.remove_suffix(1);
  }
  if (text.empty()) return std::nullopt;
  uint64_t number = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    // Checked: a number past 64 bits is malformed.
    if (__builtin_mul_overflow(number, uint64_t{10}, &number) ||
        __builtin_add_overflow(number, static_cast<uint64_t>(c - '0'), &number)) {
      return std::nullopt;
    }
  }
  if (__builtin_mul_overflow(number, unit, &request.value)) return std::nullopt;
  return request;
}

// The new size from the base size; nullopt for a zero divisor. Growth
// saturates at the largest 64-bit value, shrinking stops at 0.
std::optional<uint64_t> new_size(const SizeRequest& request, uint64_t base) {
  const uint64_t n = request.value;
  uint64_t out = 0;
  switch (request.prefix) {
    case '+':
      return __builtin_add_overflow(base, n, &out) ? UINT64_MAX : out;
    case '-':
      return base > n ? base - n : 0;
    case '<':
      return std::min(base, n);
    case '>':
      return std::max(base, n);
    case '/':
      if (n == 0) return std::nullopt;
      return base - base % n;
    case '%': {
      if (n == 0) return std::nullopt;
      const uint64_t rest = base % n;
      if (rest == 0) return base;
      return __builtin_add_overflow(base, n - rest, &out) ? UINT64_MAX : out;
    }
    default:
      return n;
  }
}

shell::CommandOutcome fail(shell::ToolOutput out) {
  return shell::CommandOutcome::finished(std::move(out));
}

}  // namespace

computer::VfsResult<void> set_file_length(computer::Vfs& vfs, std::string_view path,
                                          uint64_t length, std::string_view user, uint64_t now) {
  computer::Bytes bytes;
  if (vfs.resolve(path, true)) {
    ZL_TRY(vfs.check_access(path, user, true, false, false));
    bytes = ZL_TRY(vfs.read_file(path));
  }
  bytes.resize(static_cast<size_t>(length), 0);
  return vfs.write_file(path, std::move(bytes), user, now);
}

shell::CommandOutcome run_truncate(const shell::CommandCall& call) {
  computer::Computer& machine = call.machine;
  auto parsed = shell::parse_command_options("truncate", call.operands, "c", "sr", k_truncate_long);
  if (!parsed) return fail(std::move(parsed.error()));
  if (parsed->operands.empty()) {
    return fail(shell::usage_error_result("truncate: missing file operand"));
  }
  std::optional<uint64_t> reference_size;
  if (const auto reference = parsed->value(U'r')) {
    const auto meta = machine.vfs.metadata(computer::normalize_path(machine.cwd, *reference), true);
    if (!meta) {
      return fail(
          shell::failure_result("cannot stat '" + *reference + "': No such file or directory"));
    }
    reference_size = meta->size;
  }
  const std::optional<std::string> size_text = parsed->value(U's');
  if (!size_text && !reference_size) {
    return fail(shell::usage_error_result("truncate: you must specify either -s or -r"));
  }

  for (const std::string& operand : parsed->operands) {
    const std::string path = computer::normalize_path(machine.cwd, operand);
    uint64_t current = 0;
    if (machine.vfs.metadata(path, false)) {
      const auto followed = machine.vfs.metadata(path, true);
      if (!followed) return fail(shell::vfs_error_result(followed.error()));
      current = followed->size;
    } else if (parsed->has(U'c')) {
      continue;
    }
    uint64_t length = reference_size.value_or(0);
    if (size_text) {
      const auto request = parse_size(*size_text);
      const auto computed = request ? new_size(*request, reference_size.value_or(current)) : std::nullopt;
      if (!computed) {
        return fail(shell::usage_error_result("truncate: invalid number '" + *size_text + "'"));
      }
      length = *computed;
    }
    if (length > k_max_file_length && length > current) {
      return fail(shell::failure_result("failed to truncate '" + operand + "' at " +
                                        std::to_string(length) + " bytes: File too large"));
    }
    if (auto resized = set_file_length(machine.vfs, path, length, machine.user, call.now);
        !resized) {
      return fail(shell::vfs_error_result(resized.error()));
    }
  }
  return shell::CommandOutcome::output({});
}

}  // namespace zl::files
