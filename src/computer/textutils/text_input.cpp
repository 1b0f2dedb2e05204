#include "computer/textutils/text_input.hpp"

#include <map>
#include <utility>

#include "common/decimal.hpp"
#include "common/utf8.hpp"
#include "computer/shell/support.hpp"
#include "computer/white_space.hpp"

namespace zl::textutils {

std::expected<Inputs, shell::ToolOutput> read_inputs(const computer::Computer& machine,
                                                     std::string_view tool,
                                                     std::span<const std::string> operands,
                                                     std::string_view stdin) {
  Inputs inputs;
  if (operands.empty()) {
    inputs.items_.push_back(NamedInput{std::string(shell::k_stdin_operand), stdin});
    return inputs;
  }
  inputs.items_.reserve(operands.size());
  // The texts already read, by operand: files do not change while one
  // command reads them, so a repeated operand is read once.
  std::map<std::string_view, std::string_view> seen;
  for (const std::string& operand : operands) {
    std::string_view text;
    if (const auto it = seen.find(operand); it != seen.end()) {
      text = it->second;
    } else if (operand == shell::k_stdin_operand && is_utf8(stdin)) {
      text = stdin;
    } else {
      auto read = shell::read_input_text(machine, tool, operand, stdin);
      if (!read) return std::unexpected(std::move(read.error()));
      text = inputs.storage_.emplace_back(std::move(*read));
    }
    seen.emplace(operand, text);
    inputs.items_.push_back(NamedInput{operand, text});
  }
  return inputs;
}

std::expected<uint64_t, shell::ToolOutput> parse_count(std::string_view tool, std::string_view what,
                                                       std::string_view value) {
  if (const auto count = parse_decimal(value)) return *count;
  std::string message;
  message.append(tool).append(": invalid number of ").append(what).append(": '");
  message.append(value).append("'\n").append(shell::usage_text(tool));
  return std::unexpected(shell::usage_error_result(std::move(message)));
}

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  for_each_line(text, [&](std::string_view line) { lines.push_back(line); });
  return lines;
}

std::string unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i++];
      continue;
    }
    // A pair is consumed whole; the character after the backslash may be
    // several bytes long, and then it is kept with its backslash.
    const char next = text[i + 1];
    char replacement = 0;
    bool known = true;
    switch (next) {
      case '0':
        replacement = '\0';
        break;
      case '\\':
        replacement = '\\';
        break;
      case 'a':
        replacement = '\a';
        break;
      case 'b':
        replacement = '\b';
        break;
      case 'f':
        replacement = '\f';
        break;
      case 'n':
        replacement = '\n';
        break;
      case 'r':
        replacement = '\r';
        break;
      case 't':
        replacement = '\t';
        break;
      case 'v':
        replacement = '\v';
        break;
      default:
        known = false;
        break;
    }
    if (known) {
      out += replacement;
      i += 2;
    } else {
      const size_t length = char_at(text, i + 1).length;
      out.append(text.substr(i, 1 + length));
      i += 1 + length;
    }
  }
  return out;
}

Utf8Char char_at(std::string_view text, size_t i) { return utf8_char_at(text, i); }

void append_char(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::vector<char32_t> decode_chars(std::string_view text) {
  std::vector<char32_t> chars;
  chars.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const Utf8Char c = char_at(text, i);
    chars.push_back(c.code);
    i += c.length;
  }
  return chars;
}

size_t white_space_length(std::string_view text, size_t i) {
  const unsigned char byte = static_cast<unsigned char>(text[i]);
  // ASCII is by far the most common case and needs no table search.
  if (byte < 0x80) return byte == ' ' || (byte >= '\t' && byte <= '\r') ? 1 : 0;
  return computer::white_space_at(text.substr(i));
}

bool exceeds_output_limit(size_t size, size_t more) {
  return size > shell::k_max_command_output || more > shell::k_max_command_output - size;
}

bool RepeatedOutput::replay(std::string_view text, std::string& out, bool& too_large) const {
  const auto it = spans_.find({text.data(), text.size()});
  if (it == spans_.end()) return false;
  const auto [begin, length] = it->second;
  if (exceeds_output_limit(out.size(), length)) {
    too_large = true;
  } else {
    out.append(out, begin, length);
  }
  return true;
}

void RepeatedOutput::record(std::string_view text, const std::string& out, size_t begin) {
  spans_.emplace(std::pair{text.data(), text.size()}, std::pair{begin, out.size() - begin});
}

shell::ToolOutput output_too_large() { return shell::failure_result("output too large"); }

}  // namespace zl::textutils
