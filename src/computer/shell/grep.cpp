// grep: selects the lines of files, directory trees or standard input that
// a regular expression matches, and prints them, their count, the names of
// the inputs holding them or only the matched text. Every input is read
// before anything is printed, so an unreadable one ends the command with
// nothing on standard output.

#include <re2/re2.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/utf8.hpp"
#include "common/decimal.hpp"
#include "computer/path.hpp"
#include "computer/shell/regex_translate.hpp"
#include "computer/shell/search_commands.hpp"
#include "computer/shell/support.hpp"
#include "computer/shell/walk.hpp"

namespace zl::shell {

namespace {

constexpr std::string_view k_tool = "grep";
constexpr std::string_view k_stdin_name = "(standard input)";

constexpr std::array<LongOption, 22> k_grep_long = {{
    {"ignore-case", U'i'},
    {"invert-match", U'v'},
    {"line-number", U'n'},
    {"count", U'c'},
    {"files-with-matches", U'l'},
    {"files-without-match", U'L'},
    {"fixed-strings", U'F'},
    {"extended-regexp", U'E'},
    {"basic-regexp", U'G'},
    {"regexp", U'e'},
    {"quiet", U'q'},
    {"silent", U'q'},
    {"no-messages", U's'},
    {"no-filename", U'h'},
    {"with-filename", U'H'},
    {"word-regexp", U'w'},
    {"line-regexp", U'x'},
    {"recursive", U'r'},
    {"only-matching", U'o'},
    {"after-context", U'A'},
    {"before-context", U'B'},
    {"context", U'C'},
}};

CommandOutcome fail(ToolOutput out) { return CommandOutcome::finished(std::move(out)); }

// The number of line feeds, eight bytes at a time: the literal search skips
// whole stretches between hits and only needs how many lines it passed.
uint64_t count_line_feeds(std::string_view text) {
  constexpr uint64_t k_feeds = 0x0A0A0A0A0A0A0A0Aull;
  constexpr uint64_t k_low7 = 0x7F7F7F7F7F7F7F7Full;
  uint64_t count = 0;
  size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    const uint64_t t = word ^ k_feeds;  // a zero byte where a line feed was
    const uint64_t zero = ~(((t & k_low7) + k_low7) | t | k_low7);
    count += static_cast<uint64_t>(std::popcount(zero));
  }
  for (; i < text.size(); ++i) count += text[i] == '\n' ? 1 : 0;
  return count;
}

std::optional<uint64_t> context_number(std::string_view text) { return parse_decimal(text); }

struct Settings {
  bool invert = false;
  bool line_numbers = false;
  bool count = false;
  bool with_matches = false;
  bool without_match = false;
  bool quiet = false;
  bool only_matching = false;
  bool context = false;
  bool before_applies = false;
  uint64_t after = 0;
  uint64_t before = 0;
};

// A file's content as Vfs::read_file finds it (following links, refusing a
// directory), shared with the file system instead of copied.
computer::VfsResult<std::shared_ptr<const computer::Bytes>> file_content(const computer::Vfs& vfs,
                                                                         std::string_view path) {
  const auto id = vfs.resolve(path, true);
  if (!id) return std::unexpected(id.error());
  const auto* file = std::get_if<computer::InodeKind::File>(&vfs.node(*id).kind.value);
  if (file == nullptr) return computer::vfs_fail(computer::VfsError::Kind::IsADirectory, path);
  return file->content;
}

// One input: its display name and its text, which is the bytes themselves
// when they are well-formed UTF-8, else a repaired copy.
struct Input {
  std::string name;
  std::shared_ptr<const computer::Bytes> bytes;  // keeps `text` alive
  std::string repaired;
  bool is_repaired = false;
  std::string_view text;

  Input(std::string display, std::shared_ptr<const computer::Bytes> content)
      : name(std::move(display)), bytes(std::move(content)) {
    text = std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    repair();
  }
  Input(std::string display, std::string_view borrowed) : name(std::move(display)), text(borrowed) {
    repair();
  }
  void repair() {
    if (is_utf8(text)) return;
    repaired = utf8_lossy(text);
    is_repaired = true;
    bytes.reset();
    text = {};
  }
  std::string_view view() const { return is_repaired ? std::string_view(repaired) : text; }
};

// Calls fn(index, line) for every line: the text is cut after each line
// feed, which goes with a carriage return just before it; a final line feed
// opens no further line.
template <class Fn>
void for_each_line(std::string_view text, Fn&& fn) {
  size_t pos = 0;
  uint64_t index = 0;
  while (pos < text.size()) {
    const size_t feed = text.find('\n', pos);
    const size_t end = feed == std::string_view::npos ? text.size() : feed;
    std::string_view line = text.substr(pos, end - pos);
    if (feed != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    if (!fn(index++, line)) return;
    pos = feed == std::string_view::npos ? text.size() : feed + 1;
  }
}

bool matches(const re2::RE2& regex, std::string_view line) {
  return regex.Match(re2::StringPiece(line.data(), line.size()), 0, line.size(),
                     re2::RE2::UNANCHORED, nullptr, 0);
}

// What selects lines: the compiled expression, and -v. When the expression
// is a plain literal that holds no line break or carriage return, a match
// can never cross a line, so the text is scanned for the literal as a whole
// instead of line by line.
struct Searcher {
  const re2::RE2& regex;
  bool invert = false;
  std::string literal;  // empty: no literal scan

  bool selected(std::string_view line) const { return matches(regex, line) != invert; }

  // Calls fn(index, line) for every selected line in order until fn answers
  // false.
  template <class Fn>
  void for_each_selected(std::string_view text, Fn&& fn) const {
    if (literal.empty() || invert) {
      for_each_line(text, [&](uint64_t index, std::string_view line) {
        return !selected(line) || fn(index, line);
      });
      return;
    }
    size_t pos = 0;      // the start of a line not yet passed
    uint64_t index = 0;  // that line's index
    while (pos < text.size()) {
      const size_t found = text.find(literal, pos);
      if (found == std::string_view::npos) return;
      const std::string_view before = text.substr(pos, found - pos);
      const size_t last_feed = before.rfind('\n');
      if (last_feed != std::string_view::npos) {
        index += count_line_feeds(before);
        pos += last_feed + 1;
      }
      const size_t feed = text.find('\n', found + literal.size());
      const size_t end = feed == std::string_view::npos ? text.size() : feed;
      std::string_view line = text.substr(pos, end - pos);
      if (feed != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
      if (!fn(index, line) || feed == std::string_view::npos) return;
      pos = feed + 1;
      ++index;
    }
  }
};

// The text of an expression that is nothing but literal characters.
bool is_plain_literal(std::string_view text) {
  return !text.empty() && text.find_first_of("\\.[]*^$+?(){}|\r\n") == std::string_view::npos;
}

size_t utf8_length_at(std::string_view text, size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  return std::min(length, text.size() - i);
}

// The matches of a line from left to right, none overlapping; an empty match
// right where the previous one ended is passed over. fn answers whether to go
// on.
template <class Fn>
void for_each_match(const re2::RE2& regex, std::string_view line, Fn&& fn) {
  const re2::StringPiece text(line.data(), line.size());
  size_t pos = 0;
  std::optional<size_t> last_end;
  while (pos <= line.size()) {
    re2::StringPiece found;
    if (!regex.Match(text, pos, line.size(), re2::RE2::UNANCHORED, &found, 1)) return;
    const size_t start = static_cast<size_t>(found.data() - line.data());
    const size_t end = start + found.size();
    if (start == end && last_end == start) {
      if (start >= line.size()) return;
      pos = start + utf8_length_at(line, start);
      continue;
    }
    if (!fn(line.substr(start, end - start))) return;
    last_end = end;
    pos = end;
  }
}

void append_number(std::string& out, uint64_t n) {
  char digits[20];
  size_t used = 0;
  do {
    digits[used++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  while (used > 0) out += digits[--used];
}

// One input's lines and which of them are selected, for the context listing.
void append_context(std::string& out, const Searcher& searcher, const Settings& s,
                    std::string_view text, std::string_view name, bool names) {
  std::vector<std::string_view> lines;
  std::vector<bool> selected;
  for_each_line(text, [&](uint64_t, std::string_view line) {
    lines.push_back(line);
    selected.push_back(searcher.selected(line));
    return true;
  });
  if (lines.empty()) return;
  const uint64_t last = lines.size() - 1;
  std::optional<uint64_t> printed;  // the last index printed
  auto print = [&](uint64_t index) {
    if (printed && index > *printed + 1) out += "--\n";
    const char mark = selected[index] ? ':' : '-';
    if (names) out.append(name).push_back(mark);
    if (s.line_numbers) {
      append_number(out, index + 1);
      out += mark;
    }
    out.append(lines[index]).push_back('\n');
    printed = index;
  };
  for (uint64_t y = 0; y <= last; ++y) {
    if (!selected[y]) continue;
    const uint64_t end = s.after >= last - y ? last : y + s.after;
    uint64_t start = y;
    if (s.before_applies) start = s.before >= y ? 0 : y - s.before;
    // Selected lines come in order and every range has the same reach, so
    // only what lies past the last printed line is new.
    if (printed && start <= *printed) start = *printed + 1;
    for (uint64_t i = start; i <= end; ++i) print(i);
    if (out.size() > k_max_command_output) return;
  }
}

// The output of one input; answers whether it had a selected line.
bool search_input(std::string& out, const Searcher& searcher, const Settings& s, const Input& input,
                  bool names) {
  const std::string_view text = input.view();
  const std::string_view name = input.name;
  auto first_selected = [&] {
    bool any = false;
    searcher.for_each_selected(text, [&](uint64_t, std::string_view) {
      any = true;
      return false;
    });
    return any;
  };
  if (s.quiet) return first_selected();
  if (s.count) {
    uint64_t count = 0;
    searcher.for_each_selected(text, [&](uint64_t, std::string_view) {
      ++count;
      return true;
    });
    if (names) out.append(name).push_back(':');
    append_number(out, count);
    out += '\n';
    return count > 0;
  }
  if (s.with_matches || s.without_match) {
    const bool any = first_selected();
    if (s.with_matches == any) out.append(name).push_back('\n');
    return any;
  }
  bool any = false;
  if (s.context && !s.only_matching) {
    any = first_selected();
    if (any) append_context(out, searcher, s, text, name, names);
    return any;
  }
  searcher.for_each_selected(text, [&](uint64_t index, std::string_view line) {
    any = true;
    if (s.only_matching) {
      // With -v a selected line holds no match, so it prints nothing.
      if (s.invert) return true;
      for_each_match(searcher.regex, line, [&](std::string_view found) {
        if (names) out.append(name).push_back(':');
        if (s.line_numbers) {
          append_number(out, index + 1);
          out += ':';
        }
        out.append(found).push_back('\n');
        return out.size() <= k_max_command_output;
      });
      return out.size() <= k_max_command_output;
    }
    if (names) out.append(name).push_back(':');
    if (s.line_numbers) {
      append_number(out, index + 1);
      out += ':';
    }
    out.append(line).push_back('\n');
    return out.size() <= k_max_command_output;
  });
  return any;
}

// Each line of a pattern is one alternative, escaped or translated, then
// wrapped for -x or -w.
// `literals` collects, per alternative, the text it matches literally (empty
// when it is no plain literal).
std::expected<void, ToolOutput> add_alternatives(std::string& expression,
                                                 std::vector<std::string>& literals,
                                                 std::string_view pattern,
                                                 const ParsedOptions& parsed, bool extended) {
  size_t start = 0;
  while (true) {
    const size_t feed = pattern.find('\n', start);
    const std::string_view piece = pattern.substr(
        start, feed == std::string_view::npos ? std::string_view::npos : feed - start);
    std::string engine;
    if (parsed.has(U'F')) {
      engine = re2::RE2::QuoteMeta(re2::StringPiece(piece.data(), piece.size()));
      literals.emplace_back(piece.find('\r') == std::string_view::npos ? piece
                                                                       : std::string_view());
    } else {
      auto translated = sed::translate_regex(piece, extended);
      if (!translated) return std::unexpected(std::move(translated.error()));
      engine = std::move(*translated);
      literals.emplace_back(is_plain_literal(engine) ? engine : std::string());
    }
    if (!expression.empty()) expression += '|';
    if (parsed.has(U'x')) {
      expression.append("^(?:").append(engine).append(")$");
    } else if (parsed.has(U'w')) {
      expression.append("\\b(?:").append(engine).append(")\\b");
    } else {
      expression.append("(?:").append(engine).append(")");
    }
    if (feed == std::string_view::npos) break;
    start = feed + 1;
  }
  return {};
}

}  // namespace

CommandOutcome grep_command(const CommandCall& call) {
  auto parsed_or =
      parse_command_options(k_tool, call.operands, "ivnclLFEGqshHwxrRo", "eABC", k_grep_long);
  if (!parsed_or) return fail(std::move(parsed_or.error()));
  ParsedOptions& parsed = *parsed_or;

  Settings s;
  std::optional<uint64_t> numbers[3];  // C, A, B
  constexpr std::array<char32_t, 3> k_context_letters = {U'C', U'A', U'B'};
  for (size_t i = 0; i < k_context_letters.size(); ++i) {
    const char32_t letter = k_context_letters[i];
    const auto value = parsed.value(letter);
    if (!value) continue;
    numbers[i] = context_number(*value);
    if (!numbers[i]) {
      std::string message = "grep: option `-";
      message.push_back(static_cast<char>(letter));
      message.append("` expects a number");
      return fail(usage_error_result(std::move(message)));
    }
  }
  s.after = numbers[1] ? *numbers[1] : numbers[0] ? *numbers[0] : 0;
  s.before = numbers[2] ? *numbers[2] : numbers[0] ? *numbers[0] : 0;
  s.before_applies = numbers[2] || numbers[0];
  s.context = numbers[0] || numbers[1] || numbers[2];

  std::vector<std::string> patterns;
  bool extended = false;
  for (const auto& [letter, value] : parsed.options) {
    if (letter == U'e') patterns.push_back(*value);
    if (letter == U'E' || letter == U'G') extended = letter == U'E';
  }
  std::vector<std::string>& operands = parsed.operands;
  if (patterns.empty()) {
    if (operands.empty()) return fail(usage_error_result("grep: missing pattern"));
    patterns.push_back(std::move(operands.front()));
    operands.erase(operands.begin());
  }
  const bool recursive = parsed.has(U'r') || parsed.has(U'R');
  const bool skip_errors = parsed.has(U's');

  std::string expression;
  std::vector<std::string> literals;
  for (const std::string& pattern : patterns) {
    if (auto added = add_alternatives(expression, literals, pattern, parsed, extended); !added) {
      return fail(std::move(added.error()));
    }
  }
  auto regex = compile_tool_regex(expression, parsed.has(U'i'));
  if (!regex) return fail(error_output(std::move(regex.error()), 2));
  Searcher searcher{**regex, parsed.has(U'v'), {}};
  // Case folding and word or line anchoring need the engine on each line.
  if (literals.size() == 1 && !parsed.has(U'i') && !parsed.has(U'w') && !parsed.has(U'x')) {
    searcher.literal = std::move(literals.front());
  }

  computer::Computer& machine = call.machine;
  std::vector<Input> inputs;
  auto read_candidate = [&](std::string_view path,
                            std::string display) -> std::optional<ToolOutput> {
    auto access = machine.vfs.check_access(path, machine.user, true, false, false);
    auto bytes = access ? file_content(machine.vfs, path) : std::unexpected(access.error());
    if (!bytes) {
      if (skip_errors) return std::nullopt;
      return operand_vfs_error(k_tool, display, bytes.error());
    }
    inputs.emplace_back(std::move(display), std::move(*bytes));
    return std::nullopt;
  };
  for (const std::string& operand : operands) {
    const std::string path = computer::normalize_path(machine.cwd, operand);
    const auto meta = machine.vfs.metadata(path, false);
    const bool is_dir = meta && meta->is_dir;
    if (is_dir && !recursive) {
      if (skip_errors) continue;
      return fail(operand_error(k_tool, operand, "Is a directory"));
    }
    if (is_dir) {
      for (TreeEntry& entry : walk_tree(machine, path)) {
        if (entry.is_dir) continue;
        if (auto error = read_candidate(entry.path, entry.path)) return fail(std::move(*error));
      }
      continue;
    }
    if (auto error = read_candidate(path, operand)) return fail(std::move(*error));
  }
  if (operands.empty()) inputs.emplace_back(std::string(k_stdin_name), call.stdin);

  s.invert = parsed.has(U'v');
  s.line_numbers = parsed.has(U'n');
  s.count = parsed.has(U'c');
  s.with_matches = parsed.has(U'l');
  s.without_match = parsed.has(U'L') && !s.with_matches;
  s.quiet = parsed.has(U'q');
  s.only_matching = parsed.has(U'o');
  const bool names = parsed.has(U'h')   ? false
                     : parsed.has(U'H') ? true
                                        : recursive || inputs.size() >= 2;

  std::string out;
  bool any_selected = false;
  for (const Input& input : inputs) {
    any_selected |= search_input(out, searcher, s, input, names);
    if (out.size() > k_max_command_output) return fail(failure_result("output too large"));
    if (s.quiet && any_selected) break;
  }
  const bool succeeded = parsed.has(U'L') ? !out.empty() : any_selected;
  if (succeeded) return CommandOutcome::output(std::move(out));
  ToolOutput nothing;
  nothing.exit_code = 1;
  if (!parsed.has(U'L')) nothing.stdout = std::move(out);
  return fail(std::move(nothing));
}

}  // namespace zl::shell
