// comm: two sorted inputs merged into three columns: lines only in the
// first, lines only in the second, and lines in both.

#include <array>

#include "computer/shell/support.hpp"
#include "computer/textutils/text_input.hpp"
#include "computer/textutils/textutils.hpp"

namespace zl::textutils {

namespace {

constexpr std::array<shell::LongOption, 1> k_long = {{{"output-delimiter", U'D'}}};

struct Columns {
  std::array<bool, 3> shown{};
  // The prefix of each column: one delimiter per shown column before it.
  std::array<std::string, 3> prefix;
};

}  // namespace

std::optional<ToolOutput> run_comm(const CommandCall& call) {
  auto parsed = shell::parse_command_options("comm", call.operands, "123", "D", k_long);
  if (!parsed) return std::move(parsed.error());
  if (parsed->operands.size() != 2) {
    return shell::usage_error_result("comm: two file operands are required\n" +
                                     shell::usage_text("comm"));
  }
  const std::string delimiter = parsed->value(U'D').value_or("\t");

  auto first = shell::read_input_text(call.machine, "comm", parsed->operands[0], call.stdin);
  if (!first) return std::move(first.error());
  auto second = shell::read_input_text(call.machine, "comm", parsed->operands[1], call.stdin);
  if (!second) return std::move(second.error());

  Columns columns;
  for (size_t c = 0; c < 3; ++c) {
    columns.shown[c] = !parsed->has(static_cast<char32_t>(U'1' + c));
    for (size_t before = 0; before < c; ++before) {
      if (columns.shown[before]) columns.prefix[c] += delimiter;
    }
  }

  const std::vector<std::string_view> a = split_lines(*first);
  const std::vector<std::string_view> b = split_lines(*second);
  std::string out;
  bool too_large = false;
  const auto emit = [&](size_t column, std::string_view line) {
    if (!columns.shown[column]) return;
    const std::string& prefix = columns.prefix[column];
    // A long delimiter repeats on every line, so it can outgrow the inputs.
    if (exceeds_output_limit(out.size(), prefix.size() + line.size() + 1)) {
      too_large = true;
      return;
    }
    out.append(prefix).append(line).append("\n");
  };
  size_t i = 0, j = 0;
  while ((i < a.size() || j < b.size()) && !too_large) {
    if (i == a.size()) {
      emit(1, b[j++]);
    } else if (j == b.size()) {
      emit(0, a[i++]);
    } else if (a[i] == b[j]) {
      emit(2, a[i]);
      ++i, ++j;
    } else if (a[i] > b[j]) {
      emit(1, b[j++]);
    } else {
      emit(0, a[i++]);
    }
  }
  if (too_large) return output_too_large();
  return standard_output(std::move(out));
}

}  // namespace zl::textutils
