#pragma once
// What every text tool shares: reading its file operands, reading counts
// given to its options, cutting text into lines, expanding the backslash
// escapes of an argument, stepping through UTF-8 one character at a time,
// and the refusal of output that would grow past the command limit.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <expected>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/utf8.hpp"
#include "computer/computer.hpp"
#include "computer/shell/context.hpp"

namespace zl::textutils {

// One input of a tool: the operand as written ("-" for standard input) and
// the whole of its text.
struct NamedInput {
  std::string name;
  std::string_view text;  // into standard input or into the Inputs holding it
};

// The inputs of one call, in operand order. Texts are views into the call's
// standard input or into text the list holds itself, so an operand named
// many times ("-" above all) costs its text once.
class Inputs {
 public:
  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  const NamedInput& operator[](size_t i) const { return items_[i]; }
  std::vector<NamedInput>::const_iterator begin() const { return items_.begin(); }
  std::vector<NamedInput>::const_iterator end() const { return items_.end(); }

 private:
  friend std::expected<Inputs, shell::ToolOutput> read_inputs(const computer::Computer& machine,
                                                              std::string_view tool,
                                                              std::span<const std::string> operands,
                                                              std::string_view stdin);
  std::vector<NamedInput> items_;
  std::deque<std::string> storage_;  // a deque: its texts never move
};

// Every operand in order, each read as `shell::read_input_text` reads it
// ("-" yields the whole of standard input again, every time); without
// operands, standard input alone as ("-", stdin). The first operand that
// cannot be read ends the call with its failure ("<tool>: <operand>:
// <reason>", status 1); later operands are not read.
std::expected<Inputs, shell::ToolOutput> read_inputs(const computer::Computer& machine,
                                                     std::string_view tool,
                                                     std::span<const std::string> operands,
                                                     std::string_view stdin);

// An unsigned decimal count: an optional "+" and one or more ASCII digits,
// at most 2^64-1. Anything else fails with status 2 and
// "<tool>: invalid number of <what>: '<value>'", a line feed and the tool's
// usage line.
std::expected<uint64_t, shell::ToolOutput> parse_count(std::string_view tool, std::string_view what,
                                                       std::string_view value);

// The lines of a text, without their line feeds: none for an empty text;
// one final line feed makes no extra line; carriage returns stay.
std::vector<std::string_view> split_lines(std::string_view text);

// The same cut without building a list: calls `fn(line)` for every line.
template <class Fn>
void for_each_line(std::string_view text, Fn&& fn) {
  if (text.empty()) return;
  if (text.back() == '\n') text.remove_suffix(1);
  size_t start = 0;
  for (;;) {
    const size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      fn(text.substr(start));
      return;
    }
    fn(text.substr(start, end - start));
    start = end + 1;
  }
}

// The argument with its backslash escapes replaced: \0 \\ \a \b \f \n \r \t
// \v; any other escaped character keeps its backslash, and a final lone
// backslash stays.
std::string unescape(std::string_view text);

// --- UTF-8 -------------------------------------------------------------------
// The character starting at byte `i` and its length in bytes. An ill-formed
// byte reads as U+FFFD of length 1, so a walk always makes progress.
using Utf8Char = ::zl::Utf8Char;
Utf8Char char_at(std::string_view text, size_t i);
void append_char(std::string& out, char32_t code);
// The characters of a text, as `char_at` reads them.
std::vector<char32_t> decode_chars(std::string_view text);
// The length in bytes of the Unicode white-space character at byte `i`, or
// 0 when there is none.
size_t white_space_length(std::string_view text, size_t i);

// A tool's successful answer: its standard output, status 0.
inline shell::ToolOutput standard_output(std::string text) {
  shell::ToolOutput out;
  out.stdout = std::move(text);
  return out;
}

// --- output bounds -----------------------------------------------------------
// Whether appending `more` bytes to an output of `size` bytes would pass the
// most one command may print.
bool exceeds_output_limit(size_t size, size_t more);
// The refusal of such an output: "output too large", status 1.
shell::ToolOutput output_too_large();

// The output a tool wrote for each input text, by the text's identity (an
// operand named many times shares one text), so the work for a repeat is a
// copy: thousands of "-" operands must not mean thousands of passes.
class RepeatedOutput {
 public:
  // When `text` was recorded before: appends its output to `out` (or sets
  // `too_large` when that would pass the output limit) and returns true.
  bool replay(std::string_view text, std::string& out, bool& too_large) const;
  // The output for `text` is what `out` holds from byte `begin` on.
  void record(std::string_view text, const std::string& out, size_t begin);

 private:
  std::map<std::pair<const char*, size_t>, std::pair<size_t, size_t>> spans_;
};

}  // namespace zl::textutils
