// nl: the inputs with line numbers in front of the lines the body style
// selects, numbered on without a break from the first input to the last.

#include <re2/re2.h>

#include <array>
#include <memory>

#include "computer/shell/regex_translate.hpp"
#include "computer/shell/support.hpp"
#include "computer/textutils/text_input.hpp"
#include "computer/textutils/textutils.hpp"

namespace zl::textutils {

namespace {

constexpr std::array<shell::LongOption, 5> k_long = {{
    {"body-numbering", U'b'},
    {"number-format", U'n'},
    {"number-width", U'w'},
    {"number-separator", U's'},
    {"starting-line-number", U'v'},
}};

// The number layout pads with the width in blanks on every unnumbered line,
// so a width beyond this would only multiply the output.
constexpr uint64_t k_max_width = 65535;

enum class Style { all, non_empty, none, pattern };

// A signed 64-bit decimal: an optional sign and ASCII digits, in range.
std::optional<int64_t> parse_start(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  uint64_t magnitude = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    if (magnitude > (limit - digit) / 10) return std::nullopt;
    magnitude = magnitude * 10 + digit;
  }
  // Two's complement: the magnitude 2^63 with a minus is the smallest value.
  return static_cast<int64_t>(negative ? uint64_t{0} - magnitude : magnitude);
}

// The number laid out in the format: "rn" right-aligned with blanks, "ln"
// left-aligned, "rz" right-aligned with zeros after any minus sign. A number
// wider than the field is written whole.
void append_number(std::string& out, std::string_view format, uint64_t width, int64_t number) {
  const bool negative = number < 0;
  const uint64_t magnitude =
      negative ? uint64_t{0} - static_cast<uint64_t>(number) : static_cast<uint64_t>(number);
  const std::string digits = std::to_string(magnitude);
  const size_t length = digits.size() + (negative ? 1 : 0);
  const size_t pad = width > length ? width - length : 0;
  if (format == "ln") {
    if (negative) out += '-';
    out += digits;
    out.append(pad, ' ');
  } else if (format == "rz") {
    if (negative) out += '-';
    out.append(pad, '0');
    out += digits;
  } else {
    out.append(pad, ' ');
    if (negative) out += '-';
    out += digits;
  }
}

}  // namespace

std::optional<ToolOutput> run_nl(const CommandCall& call) {
  auto parsed = shell::parse_command_options("nl", call.operands, "", "bnwsv", k_long);
  if (!parsed) return std::move(parsed.error());

  const std::string style_text = parsed->value(U'b').value_or("t");
  uint64_t width = 6;
  if (const auto value = parsed->value(U'w')) {
    auto count = parse_count("nl", "line-number width", *value);
    if (!count) return std::move(count.error());
    if (*count > k_max_width) {
      return shell::usage_error_result("nl: line-number width '" + *value +
                                       "' is too large (at most 65535)");
    }
    width = *count;
  }
  const std::string separator = unescape(parsed->value(U's').value_or("\t"));
  const std::string format = parsed->value(U'n').value_or("rn");
  int64_t start = 1;
  if (const auto value = parsed->value(U'v')) {
    const auto number = parse_start(*value);
    if (!number) {
      return shell::usage_error_result("nl: invalid starting line number: '" + *value + "'");
    }
    start = *number;
  }

  Style style = Style::non_empty;
  std::unique_ptr<RE2> pattern;
  if (style_text == "a") {
    style = Style::all;
  } else if (style_text == "n") {
    style = Style::none;
  } else if (style_text == "t") {
    style = Style::non_empty;
  } else if (style_text.starts_with('p')) {
    style = Style::pattern;
    auto translated = sed::translate_regex(std::string_view(style_text).substr(1), false);
    if (!translated) return std::move(translated.error());
    auto compiled = shell::compile_tool_regex(*translated, false);
    if (!compiled)
      return shell::usage_error_result("nl: invalid regular expression: " + compiled.error());
    pattern = std::move(*compiled);
  } else {
    return shell::usage_error_result("nl: invalid body numbering style: '" + style_text + "'");
  }

  auto inputs = read_inputs(call.machine, "nl", parsed->operands, call.stdin);
  if (!inputs) return std::move(inputs.error());

  const bool format_ok = format == "rn" || format == "ln" || format == "rz";
  const size_t blank_width = static_cast<size_t>(width) + separator.size();
  // Wrapping: numbering past the largest value goes on from the smallest.
  uint64_t counter = static_cast<uint64_t>(start);
  std::string out;
  std::optional<ToolOutput> failure;
  for (const NamedInput& input : *inputs) {
    for_each_line(input.text, [&](std::string_view line) {
      if (failure) return;
      bool numbered = false;
      switch (style) {
        case Style::all:
          numbered = true;
          break;
        case Style::non_empty:
          numbered = !line.empty();
          break;
        case Style::none:
          numbered = false;
          break;
        case Style::pattern:
          numbered = RE2::PartialMatch(line, *pattern);
          break;
      }
      if (exceeds_output_limit(out.size(), blank_width + 24 + line.size())) {
        failure = output_too_large();
        return;
      }
      if (!numbered) {
        out.append(blank_width, ' ').append(line).append("\n");
        return;
      }
      if (!format_ok) {
        failure = shell::usage_error_result("nl: invalid number format: '" + format + "'");
        return;
      }
      append_number(out, format, width, static_cast<int64_t>(counter));
      out.append(separator).append(line).append("\n");
      ++counter;
    });
    if (failure) return std::move(*failure);
  }
  return standard_output(std::move(out));
}

}  // namespace zl::textutils
