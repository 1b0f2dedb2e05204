// wc: lines, words, bytes, characters and the longest line of each input.

#include <algorithm>
#include <array>
#include <cstring>
#include <map>

#include "computer/shell/support.hpp"
#include "computer/textutils/text_input.hpp"
#include "computer/textutils/textutils.hpp"

namespace zl::textutils {

namespace {

constexpr std::array<shell::LongOption, 5> k_long = {{
    {"lines", U'l'},
    {"words", U'w'},
    {"bytes", U'c'},
    {"chars", U'm'},
    {"max-line-length", U'L'},
}};

// In the order they are printed.
enum Column : size_t { lines, words, bytes, chars, longest, column_count };
using Counts = std::array<uint64_t, column_count>;
constexpr std::array<char32_t, column_count> k_letters = {U'l', U'w', U'c', U'm', U'L'};

constexpr std::array<bool, 128> k_ascii_space = [] {
  std::array<bool, 128> table{};
  for (char c = '\t'; c <= '\r'; ++c) table[static_cast<size_t>(c)] = true;
  table[' '] = true;
  return table;
}();

bool all_ascii(std::string_view text) {
  size_t i = 0;
  uint64_t high = 0;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    high |= word;
  }
  for (; i < text.size(); ++i) high |= static_cast<unsigned char>(text[i]);
  return (high & 0x8080808080808080ull) == 0;
}

// The same counts for text without any byte above 0x7F, where every byte is
// one character: lines and line lengths come from the line feeds alone, and
// words from one table lookup per byte.
Counts count_ascii(std::string_view text) {
  Counts counts{};
  counts[bytes] = counts[chars] = text.size();
  size_t start = 0;
  while (start < text.size()) {
    const size_t feed = text.find('\n', start);
    if (feed == std::string_view::npos) {
      counts[longest] = std::max<uint64_t>(counts[longest], text.size() - start);
      break;
    }
    // A carriage return just before the line feed ends the line too.
    const size_t end = feed > start && text[feed - 1] == '\r' ? feed - 1 : feed;
    counts[longest] = std::max<uint64_t>(counts[longest], end - start);
    ++counts[lines];
    start = feed + 1;
  }
  uint64_t words_found = 0;
  bool previous_space = true;
  for (const char c : text) {
    const bool space = k_ascii_space[static_cast<unsigned char>(c)];
    words_found += static_cast<uint64_t>(!space && previous_space);
    previous_space = space;
  }
  counts[words] = words_found;
  return counts;
}

Counts count_text(std::string_view text, bool need_all) {
  Counts counts{};
  counts[bytes] = text.size();
  if (!need_all) {
    counts[lines] = static_cast<uint64_t>(std::count(text.begin(), text.end(), '\n'));
    return counts;
  }
  if (all_ascii(text)) return count_ascii(text);
  uint64_t line_length = 0;
  bool in_word = false;
  bool previous_cr = false;
  for (size_t i = 0; i < text.size();) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    bool space = false;
    if (byte < 0x80) {
      ++i;
      if (byte == '\n') {
        ++counts[lines];
        // A carriage return just before the line feed ends the line too.
        counts[longest] = std::max(counts[longest], line_length - (previous_cr ? 1 : 0));
        line_length = 0;
        previous_cr = false;
        ++counts[chars];
        in_word = false;
        continue;
      }
      space = k_ascii_space[byte];
      previous_cr = byte == '\r';
    } else {
      space = white_space_length(text, i) != 0;
      i += char_at(text, i).length;
      previous_cr = false;
    }
    ++counts[chars];
    ++line_length;
    if (space) {
      in_word = false;
    } else if (!in_word) {
      in_word = true;
      ++counts[words];
    }
  }
  // A last line without a line feed keeps a carriage return at its end.
  counts[longest] = std::max(counts[longest], line_length);
  return counts;
}

void append_counts(std::string& out, const Counts& counts,
                   const std::array<bool, column_count>& selected) {
  bool first = true;
  for (size_t c = 0; c < column_count; ++c) {
    if (!selected[c]) continue;
    if (!first) out += ' ';
    out += std::to_string(counts[c]);
    first = false;
  }
}

}  // namespace

std::optional<ToolOutput> run_wc(const CommandCall& call) {
  auto parsed = shell::parse_command_options("wc", call.operands, "lwcmL", "", k_long);
  if (!parsed) return std::move(parsed.error());
  std::array<bool, column_count> selected{};
  bool any = false;
  for (size_t c = 0; c < column_count; ++c) {
    selected[c] = parsed->has(k_letters[c]);
    any = any || selected[c];
  }
  if (!any) selected[lines] = selected[words] = selected[bytes] = true;
  const bool need_all = selected[words] || selected[chars] || selected[longest];

  auto inputs = read_inputs(call.machine, "wc", parsed->operands, call.stdin);
  if (!inputs) return std::move(inputs.error());

  const bool named = !parsed->operands.empty();
  std::string out;
  Counts total{};
  // An operand named many times ("-" above all) is counted once.
  std::map<std::pair<const char*, size_t>, Counts> counted;
  for (const NamedInput& input : *inputs) {
    const auto key = std::pair{input.text.data(), input.text.size()};
    auto it = counted.find(key);
    if (it == counted.end()) it = counted.emplace(key, count_text(input.text, need_all)).first;
    const Counts& counts = it->second;
    for (size_t c = 0; c < column_count; ++c) {
      total[c] = c == longest ? std::max(total[c], counts[c]) : total[c] + counts[c];
    }
    append_counts(out, counts, selected);
    if (named) out.append(" ").append(input.name);
    out += '\n';
  }
  if (inputs->size() >= 2) {
    append_counts(out, total, selected);
    out += " total\n";
  }
  return standard_output(std::move(out));
}

}  // namespace zl::textutils
