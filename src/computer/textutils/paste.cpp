// paste: the inputs merged line by line, or each input joined into one line.

#include <algorithm>
#include <array>
#include <map>

#include "computer/shell/support.hpp"
#include "computer/textutils/text_input.hpp"
#include "computer/textutils/textutils.hpp"

namespace zl::textutils {

namespace {

constexpr std::array<shell::LongOption, 3> k_long = {{
    {"delimiters", U'd'},
    {"serial", U's'},
    {"zero-terminated", U'z'},
}};

// The delimiters, one character each, used in turn.
std::vector<std::string_view> delimiter_list(const std::string& text) {
  std::vector<std::string_view> list;
  for (size_t i = 0; i < text.size();) {
    const size_t length = char_at(text, i).length;
    list.push_back(std::string_view(text).substr(i, length));
    i += length;
  }
  return list;
}

}  // namespace

std::optional<ToolOutput> run_paste(const CommandCall& call) {
  auto parsed = shell::parse_command_options("paste", call.operands, "sz", "d", k_long);
  if (!parsed) return std::move(parsed.error());
  if (parsed->has(U'z')) {
    return shell::usage_error_result(
        "paste: -z (NUL-terminated lines) is not modelled by this world");
  }
  std::string delimiters = "\t";
  if (const auto value = parsed->value(U'd')) {
    delimiters = unescape(*value);
    if (delimiters.empty()) delimiters.assign(1, '\0');
  }
  const std::vector<std::string_view> list = delimiter_list(delimiters);

  auto inputs = read_inputs(call.machine, "paste", parsed->operands, call.stdin);
  if (!inputs) return std::move(inputs.error());
  // The line lists, one per distinct text: an operand named many times
  // shares one list.
  std::vector<std::vector<std::string_view>> lists;
  std::map<std::pair<const char*, size_t>, size_t> list_of_text;
  std::vector<size_t> list_index;
  list_index.reserve(inputs->size());
  for (const NamedInput& input : *inputs) {
    const auto [it, added] =
        list_of_text.try_emplace({input.text.data(), input.text.size()}, lists.size());
    if (added) lists.push_back(split_lines(input.text));
    list_index.push_back(it->second);
  }

  std::string out;
  bool too_large = false;
  // Many inputs, or one named many times, can outgrow what they hold:
  // every piece is checked before it is added.
  const auto append = [&](std::string_view piece) {
    if (exceeds_output_limit(out.size(), piece.size())) {
      too_large = true;
      return;
    }
    out += piece;
  };
  const auto joint = [&](size_t k) { append(list[(k - 1) % list.size()]); };
  if (parsed->has(U's')) {
    for (size_t k = 0; k < list_index.size() && !too_large; ++k) {
      const std::vector<std::string_view>& input = lists[list_index[k]];
      for (size_t j = 0; j < input.size() && !too_large; ++j) {
        if (j > 0) joint(j);
        append(input[j]);
      }
      append("\n");
    }
  } else {
    size_t rows = 0;
    for (const auto& input : lists) rows = std::max(rows, input.size());
    for (size_t r = 0; r < rows && !too_large; ++r) {
      for (size_t k = 0; k < list_index.size() && !too_large; ++k) {
        if (k > 0) joint(k);
        const std::vector<std::string_view>& input = lists[list_index[k]];
        if (r < input.size()) append(input[r]);
      }
      append("\n");
    }
  }
  if (too_large) return output_too_large();
  return standard_output(std::move(out));
}

}  // namespace zl::textutils
