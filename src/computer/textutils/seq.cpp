// seq: an arithmetic sequence in binary floating point, shown with as many
// decimals as its operands need, and never more than a million values.

#include <array>
#include <charconv>
#include <cmath>

#include "computer/shell/support.hpp"
#include "computer/textutils/numeric.hpp"
#include "computer/textutils/stream_tools.hpp"
#include "computer/textutils/text_input.hpp"

namespace zl::textutils {

namespace {

constexpr size_t k_max_values = 1000000;

constexpr std::array<shell::LongOption, 3> k_long = {{
    {"separator", U's'},
    {"format", U'f'},
    {"equal-width", U'w'},
}};

// Digits after the point in the value's shortest positional form.
size_t decimals_of(double value) {
  if (!std::isfinite(value)) return 0;
  const std::string text = shortest_fixed(value);
  const size_t point = text.find('.');
  return point == std::string::npos ? 0 : text.size() - point - 1;
}

std::string fixed_text(double value, size_t decimals) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  std::string buffer(decimals + 330, '\0');
  const auto r = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                               std::chars_format::fixed, static_cast<int>(decimals));
  buffer.resize(static_cast<size_t>(r.ptr - buffer.data()));
  return buffer;
}

}  // namespace

std::expected<double, ToolOutput> parse_seq_number(std::string_view operand) {
  if (const auto value = parse_float_literal(operand)) return *value;
  std::string message = "seq: invalid floating point argument: '";
  message.append(operand).append("'");
  return std::unexpected(shell::usage_error_result(std::move(message)));
}

std::optional<ToolOutput> run_seq(const CommandCall& call) {
  auto parsed = shell::parse_command_options("seq", call.operands, "w", "sf", k_long);
  if (!parsed) return std::move(parsed.error());
  std::vector<double> numbers;
  for (const std::string& operand : parsed->operands) {
    auto number = parse_seq_number(operand);
    if (!number) return std::move(number.error());
    numbers.push_back(*number);
  }
  if (numbers.empty() || numbers.size() > 3) {
    return shell::usage_error_result("seq: missing operand\n" + shell::usage_text("seq"));
  }
  double first = 1;
  double increment = 1;
  double last = numbers.back();
  if (numbers.size() >= 2) first = numbers[0];
  if (numbers.size() == 3) increment = numbers[1];
  if (increment == 0) return shell::usage_error_result("seq: invalid Zero increment value: '0'");

  std::vector<double> values;
  double current = first;
  while ((increment > 0 && current <= last + 1e-9) || (increment < 0 && current >= last - 1e-9)) {
    if (values.size() == k_max_values) {
      return shell::usage_error_result("seq: refusing to generate over 1000000 values");
    }
    values.push_back(current);
    current += increment;
  }
  if (values.empty()) return plain_output({});

  const auto format = parsed->value(U'f');
  const size_t decimals = std::max({decimals_of(first), decimals_of(increment), decimals_of(last)});
  std::vector<std::string> texts;
  texts.reserve(values.size());
  size_t total = 0;  // bytes of the values written so far, one separator each
  for (const double value : values) {
    if (format) {
      const awk::Value arg = awk::Num{value};
      auto text = awk::format_printf(*format, std::span<const awk::Value>(&arg, 1));
      texts.push_back(text ? std::move(*text) : shortest_fixed(value));
    } else {
      texts.push_back(fixed_text(value, decimals));
    }
    // Checked as the texts are made, so a wide format cannot build far more
    // than it may print.
    if (exceeds_output_limit(total, texts.back().size() + 1)) return output_too_large();
    total += texts.back().size() + 1;
  }
  if (parsed->has(U'w') && !format) {
    size_t width = 0;
    for (const std::string& text : texts) width = std::max(width, text.size());
    if (width + 1 > shell::k_max_command_output / texts.size()) return output_too_large();
    for (std::string& text : texts) {
      if (text.size() < width) text.insert(text.starts_with('-') ? 1 : 0, width - text.size(), '0');
    }
  }

  const std::string separator =
      parsed->value(U's') ? unescape(*parsed->value(U's')) : std::string("\n");
  std::string out;
  for (size_t i = 0; i < texts.size(); ++i) {
    const size_t more = texts[i].size() + separator.size() + 1;
    if (exceeds_output_limit(out.size(), more)) return output_too_large();
    if (i > 0) out += separator;
    out += texts[i];
  }
  out += '\n';
  return plain_output(std::move(out));
}

}  // namespace zl::textutils
