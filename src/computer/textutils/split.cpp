// split: one input cut into pieces of a fixed number of lines or bytes,
// each written to a file named by a prefix and a counting suffix.

#include <array>

#include "common/utf8.hpp"
#include "common/decimal.hpp"
#include "computer/path.hpp"
#include "computer/shell/support.hpp"
#include "computer/textutils/text_input.hpp"
#include "computer/textutils/textutils.hpp"

namespace zl::textutils {

namespace {

constexpr std::array<shell::LongOption, 4> k_long = {{
    {"lines", U'l'},
    {"bytes", U'b'},
    {"suffix-length", U'a'},
    {"numeric-suffixes", U'd'},
}};

// A longer suffix alone would exceed the longest name a file may have.
constexpr uint64_t k_max_suffix_length = computer::Vfs::k_max_name_bytes;

// "+", digits and one optional multiplier letter; the digits and the
// product must both fit in 64 bits.
std::optional<uint64_t> parse_size(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  uint64_t multiplier = 1;
  if (!text.empty()) {
    switch (text.back()) {
      case 'b':
        multiplier = 512;
        break;
      case 'K':
      case 'k':
        multiplier = 1024;
        break;
      case 'M':
      case 'm':
        multiplier = 1048576;
        break;
      case 'G':
      case 'g':
        multiplier = 1073741824;
        break;
      default:
        break;
    }
    if (multiplier != 1) text.remove_suffix(1);
  }
  if (text.starts_with('+')) return std::nullopt;  // one sign only, taken above
  const auto value = parse_decimal(text);
  if (!value || *value > UINT64_MAX / multiplier) return std::nullopt;
  return *value * multiplier;
}

// Whether `base` to the power `length` reaches `pieces` (no overflow: it
// stops multiplying once it does).
bool suffixes_suffice(uint64_t base, uint64_t length, uint64_t pieces) {
  uint64_t capacity = 1;
  for (uint64_t i = 0; i < length && capacity < pieces; ++i) capacity *= base;
  return capacity >= pieces;
}

// Piece `k` written in the alphabet, most significant first, padded with
// the alphabet's first character.
std::string suffix_of(uint64_t k, uint64_t length, bool numeric) {
  const uint64_t base = numeric ? 10 : 26;
  const char first = numeric ? '0' : 'a';
  std::string suffix(length, first);
  for (size_t i = suffix.size(); i > 0 && k > 0; --i) {
    suffix[i - 1] = static_cast<char>(first + k % base);
    k /= base;
  }
  return suffix;
}

}  // namespace

std::optional<ToolOutput> run_split(const CommandCall& call) {
  auto parsed = shell::parse_command_options("split", call.operands, "d", "lba", k_long);
  if (!parsed) return std::move(parsed.error());

  uint64_t suffix_length = 2;
  if (const auto value = parsed->value(U'a')) {
    auto count = parse_count("split", "suffix length", *value);
    if (!count) return std::move(count.error());
    if (*count > k_max_suffix_length) {
      return shell::usage_error_result("split: suffix length " + *value +
                                       " is too long (at most 255)");
    }
    suffix_length = *count;
  }

  const std::vector<std::string>& operands = parsed->operands;
  const std::string input_name = operands.empty() ? std::string("-") : operands[0];
  const std::string prefix = operands.size() >= 2 ? operands[1] : std::string("x");
  auto text = shell::read_input_text(call.machine, "split", input_name, call.stdin);
  if (!text) return std::move(text.error());

  const std::optional<std::string> bytes_value = parsed->value(U'b');
  const bool bytes_mode = bytes_value.has_value();
  uint64_t size = 1000;
  if (bytes_value) {
    const auto bytes = parse_size(*bytes_value);
    if (!bytes) {
      return shell::usage_error_result("split: invalid number of bytes: '" + *bytes_value + "'");
    }
    size = *bytes;
  } else if (const auto value = parsed->value(U'l')) {
    auto count = parse_count("split", "lines", *value);
    if (!count) return std::move(count.error());
    size = *count;
  }
  if (size == 0) size = 1;

  // Each piece as a range of the text; in lines mode the lines are views.
  std::vector<std::string_view> lines;
  uint64_t pieces = 0;
  if (bytes_mode) {
    pieces = text->size() / size + (text->size() % size != 0 ? 1 : 0);
  } else {
    lines = split_lines(*text);
    pieces = lines.size() / size + (lines.size() % size != 0 ? 1 : 0);
  }

  const bool numeric = parsed->has(U'd');
  if (!suffixes_suffice(numeric ? 10 : 26, suffix_length, pieces)) {
    return shell::failure_result("split: output file suffixes exhausted at length " +
                                 std::to_string(suffix_length));
  }

  computer::Computer& machine = call.machine;
  for (uint64_t k = 0; k < pieces; ++k) {
    std::string piece;
    if (bytes_mode) {
      const uint64_t begin = k * size;
      piece = utf8_lossy(std::string_view(*text).substr(begin, size));
    } else {
      const uint64_t begin = k * size;
      const uint64_t end = std::min<uint64_t>(begin + size, lines.size());
      for (uint64_t i = begin; i < end; ++i) piece.append(lines[i]).append("\n");
    }
    const std::string name = prefix + suffix_of(k, suffix_length, numeric);
    const std::string path = computer::normalize_path(machine.cwd, name);
    auto written = machine.vfs.write_file(path, computer::Bytes(piece.begin(), piece.end()),
                                          machine.user, call.now);
    if (!written) return shell::operand_vfs_error("split", name, written.error());
  }
  return standard_output({});
}

}  // namespace zl::textutils
