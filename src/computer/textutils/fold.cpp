// fold: lines longer than a width broken into several, counting characters
// or bytes; every unit is one column wide.

#include <algorithm>
#include <array>

#include "common/utf8.hpp"
#include "computer/shell/support.hpp"
#include "computer/textutils/text_input.hpp"
#include "computer/textutils/textutils.hpp"

namespace zl::textutils {

namespace {

constexpr std::array<shell::LongOption, 3> k_long = {{
    {"width", U'w'},
    {"spaces", U's'},
    {"bytes", U'b'},
}};

// "-40" is "-w40".
std::vector<std::string> rewrite_arguments(std::span<const std::string> args) {
  std::vector<std::string> out;
  out.reserve(args.size());
  for (const std::string& arg : args) {
    const bool dash_digits =
        arg.size() >= 2 && arg[0] == '-' &&
        std::all_of(arg.begin() + 1, arg.end(), [](char c) { return c >= '0' && c <= '9'; });
    out.push_back(dash_digits ? "-w" + arg.substr(1) : arg);
  }
  return out;
}

// Appends the segments of one line given as the byte offsets of its units
// (`bounds[i]` starts unit i, `bounds[L]` is the line's end).
void fold_units(std::string& out, std::string_view line, const std::vector<size_t>& bounds,
                uint64_t width, bool at_spaces, bool bytes) {
  const size_t units = bounds.size() - 1;
  size_t s = 0;
  while (s < units) {
    const bool fits = width >= units - s;
    size_t e = fits ? units : s + static_cast<size_t>(width);
    if (at_spaces && !fits) {
      for (size_t p = e - 1; p > s; --p) {
        if (line[bounds[p]] == ' ' && bounds[p + 1] - bounds[p] == 1) {
          e = p + 1;
          break;
        }
      }
    }
    const std::string_view segment = line.substr(bounds[s], bounds[e] - bounds[s]);
    // A break inside a character leaves bytes that are no text of their
    // own; like the other byte-counting tools, they read as U+FFFD.
    if (bytes) {
      out += utf8_lossy(segment);
    } else {
      out += segment;
    }
    out += '\n';
    s = e;
  }
}

}  // namespace

std::optional<ToolOutput> run_fold(const CommandCall& call) {
  const std::vector<std::string> args = rewrite_arguments(call.operands);
  auto parsed = shell::parse_command_options("fold", args, "sb", "w", k_long);
  if (!parsed) return std::move(parsed.error());

  uint64_t width = 80;
  if (const auto value = parsed->value(U'w')) {
    auto count = parse_count("fold", "width", *value);
    if (!count) return std::move(count.error());
    if (*count == 0) return shell::usage_error_result("fold: invalid number of columns: '0'");
    width = *count;
  }
  auto inputs = read_inputs(call.machine, "fold", parsed->operands, call.stdin);
  if (!inputs) return std::move(inputs.error());

  const bool at_spaces = parsed->has(U's');
  const bool bytes = parsed->has(U'b');
  std::string out;
  std::vector<size_t> bounds;
  RepeatedOutput repeats;
  bool too_large = false;
  for (const NamedInput& input : *inputs) {
    // An operand named many times ("-" above all) repeats its text: its
    // folding is copied, and the copies are bounded.
    if (repeats.replay(input.text, out, too_large)) {
      if (too_large) return output_too_large();
      continue;
    }
    const size_t start = out.size();
    for_each_line(input.text, [&](std::string_view line) {
      if (line.empty()) {
        out += '\n';
        return;
      }
      bounds.clear();
      for (size_t i = 0; i < line.size();) {
        bounds.push_back(i);
        i += bytes ? 1 : char_at(line, i).length;
      }
      bounds.push_back(line.size());
      fold_units(out, line, bounds, width, at_spaces, bytes);
    });
    if (out.size() > shell::k_max_command_output) return output_too_large();
    repeats.record(input.text, out, start);
  }
  return standard_output(std::move(out));
}

}  // namespace zl::textutils
