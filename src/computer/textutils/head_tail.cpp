// head and tail: the beginning or the end of each input, by lines or bytes.

#include <algorithm>
#include <array>

#include "common/utf8.hpp"
#include "computer/shell/support.hpp"
#include "computer/textutils/text_input.hpp"
#include "computer/textutils/textutils.hpp"

namespace zl::textutils {

namespace {

constexpr std::array<shell::LongOption, 7> k_long = {{
    {"lines", U'n'},
    {"bytes", U'c'},
    {"quiet", U'q'},
    {"silent", U'q'},
    {"verbose", U'v'},
    {"zero-terminated", U'z'},
    {"follow", U'f'},
}};

bool is_dash_digits(std::string_view arg) {
  return arg.size() >= 2 && arg[0] == '-' &&
         std::all_of(arg.begin() + 1, arg.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "-5" is "-n 5", except as the value of a "-n" or "-c" just before it.
std::vector<std::string> rewrite_arguments(std::span<const std::string> args) {
  std::vector<std::string> out;
  out.reserve(args.size() + 1);
  for (size_t i = 0; i < args.size(); ++i) {
    const bool is_value = i > 0 && (args[i - 1] == "-n" || args[i - 1] == "-c");
    if (!is_value && is_dash_digits(args[i])) {
      out.emplace_back("-n");
      out.emplace_back(args[i].substr(1));
    } else {
      out.push_back(args[i]);
    }
  }
  return out;
}

enum class Sign { none, minus, plus };

struct Count {
  uint64_t value = 10;
  Sign sign = Sign::none;
};

// The selected [begin, end) of `size` units.
std::pair<uint64_t, uint64_t> select(bool head, Count count, uint64_t size) {
  const uint64_t k = count.value;
  if (head) {
    if (count.sign == Sign::minus) return {0, k >= size ? 0 : size - k};
    return {0, std::min(k, size)};
  }
  if (count.sign == Sign::plus) {
    const uint64_t first = std::max<uint64_t>(k, 1) - 1;
    return {std::min(first, size), size};
  }
  return {size - std::min(k, size), size};
}

}  // namespace

std::optional<ToolOutput> run_head_tail(const CommandCall& call) {
  const std::string_view name = call.lname;
  const bool head = name == "head";
  const std::vector<std::string> args = rewrite_arguments(call.operands);
  auto parsed = shell::parse_command_options(name, args, "qvzf", "nc", k_long);
  if (!parsed) return std::move(parsed.error());

  if (parsed->has(U'z')) {
    return shell::usage_error_result(std::string(name) +
                                     ": -z (NUL-terminated lines) is not modelled by this world");
  }
  if (parsed->has(U'f')) {
    return shell::usage_error_result(
        "tail: -f (follow) has nothing to follow: this world's files change only when a command "
        "in this same shell writes them, so a follow would never wake");
  }
  if (parsed->has(U'n') && parsed->has(U'c')) {
    return shell::usage_error_result(std::string(name) + ": cannot use -n and -c together");
  }

  Count count;
  bool bytes = false;
  std::optional<std::string> value = parsed->value(U'n');
  if (!value) {
    value = parsed->value(U'c');
    bytes = value.has_value();
  }
  if (value) {
    std::string_view digits = *value;
    if (digits.starts_with('-')) {
      count.sign = Sign::minus;
      digits.remove_prefix(1);
    } else if (digits.starts_with('+')) {
      count.sign = Sign::plus;
      digits.remove_prefix(1);
    }
    auto parsed_count = parse_count(name, "lines", digits);
    if (!parsed_count) return std::move(parsed_count.error());
    count.value = *parsed_count;
  }

  auto inputs = read_inputs(call.machine, name, parsed->operands, call.stdin);
  if (!inputs) return std::move(inputs.error());

  const bool headers = !parsed->has(U'q') && (parsed->has(U'v') || inputs->size() >= 2);
  std::string out;
  std::vector<std::string_view> lines;
  RepeatedOutput repeats;
  for (size_t n = 0; n < inputs->size(); ++n) {
    const NamedInput& input = (*inputs)[n];
    if (headers) {
      if (n > 0) out += '\n';
      out.append("==> ")
          .append(input.name == shell::k_stdin_operand ? std::string_view("standard input")
                                                       : std::string_view(input.name))
          .append(" <==\n");
    }
    // An operand named many times ("-" above all) repeats its text: its
    // selection is copied, and the copies are bounded.
    bool too_large = false;
    if (repeats.replay(input.text, out, too_large)) {
      if (too_large) return output_too_large();
      continue;
    }
    const size_t start = out.size();
    if (bytes) {
      const auto [begin, end] = select(head, count, input.text.size());
      out += utf8_lossy(input.text.substr(begin, end - begin));
    } else {
      lines.clear();
      for_each_line(input.text, [&](std::string_view line) { lines.push_back(line); });
      const auto [begin, end] = select(head, count, lines.size());
      for (uint64_t i = begin; i < end; ++i) out.append(lines[i]).append("\n");
    }
    if (out.size() > shell::k_max_command_output) return output_too_large();
    repeats.record(input.text, out, start);
  }
  return standard_output(std::move(out));
}

}  // namespace zl::textutils
