// uniq: runs of adjacent lines with equal comparison texts collapsed into
// one, optionally counted or filtered by their length.

#include <array>

#include "computer/shell/support.hpp"
#include "computer/textutils/text_input.hpp"
#include "computer/textutils/textutils.hpp"
#include "protocol/unicode_text.hpp"

namespace zl::textutils {

namespace {

constexpr std::array<shell::LongOption, 8> k_long = {{
    {"count", U'c'},
    {"repeated", U'd'},
    {"all-repeated", U'D'},
    {"unique", U'u'},
    {"ignore-case", U'i'},
    {"skip-fields", U'f'},
    {"skip-chars", U's'},
    {"check-chars", U'w'},
}};

bool is_blank(char c) { return c == ' ' || c == '\t'; }

struct KeyOptions {
  uint64_t skip_fields = 0;
  uint64_t skip_chars = 0;
  std::optional<uint64_t> check_chars;
  bool ignore_case = false;
};

// Past `count` characters of the text from byte `i`, stopping at its end.
size_t skip_chars(std::string_view text, size_t i, uint64_t count) {
  for (; count > 0 && i < text.size(); --count) i += char_at(text, i).length;
  return i;
}

// The part of the line that is compared. A field is the blanks before a
// word and the word; skipping N fields lands at the start of field N+1,
// whose own blanks are then passed over too.
std::string_view uniq_key(std::string_view line, const KeyOptions& options) {
  size_t i = 0;
  for (uint64_t n = 0; n < options.skip_fields && i < line.size(); ++n) {
    while (i < line.size() && is_blank(line[i])) ++i;
    while (i < line.size() && !is_blank(line[i])) ++i;
  }
  if (options.skip_fields > 0) {
    while (i < line.size() && is_blank(line[i])) ++i;
  }
  i = skip_chars(line, i, options.skip_chars);
  std::string_view key = line.substr(i);
  if (options.check_chars) key = key.substr(0, skip_chars(key, 0, *options.check_chars));
  return key;
}

}  // namespace

std::optional<ToolOutput> run_uniq(const CommandCall& call) {
  auto parsed = shell::parse_command_options("uniq", call.operands, "cduDi", "fsw", k_long);
  if (!parsed) return std::move(parsed.error());

  KeyOptions options;
  options.ignore_case = parsed->has(U'i');
  if (const auto value = parsed->value(U'f')) {
    auto count = parse_count("uniq", "fields to skip", *value);
    if (!count) return std::move(count.error());
    options.skip_fields = *count;
  }
  if (const auto value = parsed->value(U's')) {
    auto count = parse_count("uniq", "bytes to skip", *value);
    if (!count) return std::move(count.error());
    options.skip_chars = *count;
  }
  if (const auto value = parsed->value(U'w')) {
    auto count = parse_count("uniq", "bytes to compare", *value);
    if (!count) return std::move(count.error());
    options.check_chars = *count;
  }

  const std::string operand =
      parsed->operands.empty() ? std::string(shell::k_stdin_operand) : parsed->operands[0];
  auto text = shell::read_input_text(call.machine, "uniq", operand, call.stdin);
  if (!text) return std::move(text.error());

  const bool count = parsed->has(U'c');
  const bool repeated = parsed->has(U'd');
  const bool all_repeated = parsed->has(U'D');
  const bool unique = parsed->has(U'u');

  std::string out;
  std::string_view first;  // the current group's first line
  std::string group_key;   // its comparison text, kept only when upper-cased
  std::string_view key_view;
  uint64_t size = 0;
  bool too_large = false;
  const auto flush = [&] {
    if (size == 0) return;
    if (repeated || all_repeated) {
      if (size < 2) return;
    } else if (unique && size != 1) {
      return;
    }
    if (all_repeated) {
      // The first line stands for every line of its group, so a long first
      // line before many short ones multiplies the output.
      const size_t line = first.size() + 1;
      if (size > shell::k_max_command_output / line ||
          exceeds_output_limit(out.size(), static_cast<size_t>(size) * line)) {
        too_large = true;
        return;
      }
      for (uint64_t k = 0; k < size; ++k) out.append(first).append("\n");
      return;
    }
    // A count in front of every short line can outgrow the input.
    if (exceeds_output_limit(out.size(), first.size() + 28)) {
      too_large = true;
      return;
    }
    if (count) {
      const std::string number = std::to_string(size);
      if (number.size() < 7) out.append(7 - number.size(), ' ');
      out.append(number).append(" ");
    }
    out.append(first).append("\n");
  };
  for_each_line(*text, [&](std::string_view line) {
    if (too_large) return;
    std::string_view key = uniq_key(line, options);
    std::string folded;
    if (options.ignore_case) {
      folded = protocol::to_upper_full(key);
      key = folded;
    }
    if (size > 0 && key == key_view) {
      ++size;
      return;
    }
    flush();
    first = line;
    size = 1;
    if (options.ignore_case) {
      group_key = std::move(folded);
      key_view = group_key;
    } else {
      key_view = key;
    }
  });
  flush();
  if (too_large) return output_too_large();
  return standard_output(std::move(out));
}

}  // namespace zl::textutils
