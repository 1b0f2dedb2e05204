// printf: the operands written through a format, the format applied again
// while operands remain.

#include "computer/shell/support.hpp"
#include "computer/textutils/numeric.hpp"
#include "computer/textutils/stream_tools.hpp"
#include "computer/textutils/text_input.hpp"

namespace zl::textutils {

namespace {

// Every "%" that starts a conversion: not the last character, not followed
// by "%", and preceded by an even run of "%".
size_t count_conversions(std::string_view format) {
  size_t count = 0;
  size_t run = 0;  // "%" characters directly before the current one
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      run = 0;
      continue;
    }
    const bool last = i + 1 == format.size();
    if (!last && format[i + 1] != '%' && run % 2 == 0) ++count;
    ++run;
  }
  return count;
}

}  // namespace

std::optional<ToolOutput> run_printf(const CommandCall& call) {
  if (call.operands.empty()) {
    return shell::usage_error_result("printf: missing operand\n" + shell::usage_text("printf"));
  }
  const std::string format = expand_printf_escapes(call.operands[0]);
  const size_t conversions = count_conversions(format);
  std::vector<awk::Value> values;
  values.reserve(call.operands.size() - 1);
  for (size_t i = 1; i < call.operands.size(); ++i) {
    values.push_back(awk::value_from_text(call.operands[i]));
  }

  if (conversions == 0 || values.empty()) {
    auto text = awk::format_printf(format, values);
    if (!text) return std::move(text.error());
    return plain_output(std::move(*text));
  }
  std::string out;
  for (size_t first = 0; first < values.size(); first += conversions) {
    const size_t count = std::min(conversions, values.size() - first);
    auto text =
        awk::format_printf(format, std::span<const awk::Value>(values).subspan(first, count));
    if (!text) return std::move(text.error());
    if (exceeds_output_limit(out.size(), text->size())) return output_too_large();
    out += *text;
  }
  return plain_output(std::move(out));
}

}  // namespace zl::textutils
