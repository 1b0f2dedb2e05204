// The sed script compiler: separators, blocks, addresses, negation, the
// command letters and their arguments. Expressions are compiled here, so a
// bad one is a script error before any input is read.

#include <re2/re2.h>

#include <limits>

#include "common/utf8.hpp"
#include "computer/sed/sed.hpp"
#include "computer/shell/support.hpp"

namespace zl::sed {

namespace {

constexpr std::string_view k_command_list =
    "sed commands: { } s y p P d D a i c r R w W n N h H g G x b t T : q Q = l z F #";

using Fail = std::unexpected<shell::ToolOutput>;

Fail fail(std::string message) { return Fail(shell::usage_error_result(std::move(message))); }

std::string encode(char32_t c) {
  std::string out;
  append_utf8(out, c);
  return out;
}

bool is_blank(char32_t c) { return c == U' ' || c == U'\t'; }
bool is_digit(char32_t c) { return c >= U'0' && c <= U'9'; }

struct SedParser {
  std::vector<char32_t> text;
  size_t pos = 0;
  bool extended = false;

  bool at_end() const { return pos >= text.size(); }
  char32_t peek(size_t ahead = 0) const {
    return pos + ahead < text.size() ? text[pos + ahead] : char32_t{0};
  }
  bool has(size_t ahead = 0) const { return pos + ahead < text.size(); }
  void skip_blanks() {
    while (!at_end() && is_blank(text[pos])) ++pos;
  }
};

// A run of decimal digits; none, or a value beyond 64 bits, reads as 0.
uint64_t parse_number(SedParser& p) {
  uint64_t value = 0;
  bool overflow = false;
  while (!p.at_end() && is_digit(p.peek())) {
    const uint64_t digit = p.peek() - U'0';
    if (value > (std::numeric_limits<uint64_t>::max() - digit) / 10) overflow = true;
    if (!overflow) value = value * 10 + digit;
    ++p.pos;
  }
  return overflow ? 0 : value;
}

std::expected<std::optional<SedAddress>, shell::ToolOutput> parse_address(SedParser& p) {
  if (p.at_end()) return std::nullopt;
  const char32_t c = p.peek();
  if (c == U'$') {
    ++p.pos;
    return SedAddress{AddrLast{}};
  }
  if (is_digit(c)) {
    const uint64_t first = parse_number(p);
    if (p.peek() == U'~' && p.has()) {
      ++p.pos;
      return SedAddress{AddrStep{first, parse_number(p)}};
    }
    return SedAddress{AddrLine{first}};
  }
  if (c != U'/' && c != U'\\') return std::nullopt;
  char32_t delimiter = U'/';
  ++p.pos;
  if (c == U'\\') {
    if (p.at_end()) return fail("sed: `\\` must be followed by a delimiter");
    delimiter = p.peek();
    ++p.pos;
  }
  std::string pattern;
  while (true) {
    if (p.at_end() || p.peek() == U'\n') return fail("sed: unterminated address regex");
    const char32_t ch = p.peek();
    ++p.pos;
    if (ch == delimiter) break;
    if (ch == U'\\' && p.has()) {
      const char32_t next = p.peek();
      ++p.pos;
      if (next == delimiter) {
        append_utf8(pattern, next);
      } else if (next == U'n') {
        pattern += '\n';
      } else {
        pattern += '\\';
        append_utf8(pattern, next);
      }
      continue;
    }
    append_utf8(pattern, ch);
  }
  bool ignore_case = false;
  bool multi_line = false;
  while (!p.at_end() && (p.peek() == U'I' || p.peek() == U'M')) {
    (p.peek() == U'I' ? ignore_case : multi_line) = true;
    ++p.pos;
  }
  if (pattern.empty() && !ignore_case && !multi_line) return SedAddress{AddrRegexp{}};
  auto regex = compile_regex(pattern, p.extended, ignore_case, multi_line);
  if (!regex) return Fail(std::move(regex.error()));
  return SedAddress{AddrRegexp{std::move(*regex)}};
}

// The label after `:`, `b`, `t`, `T`, trimmed; empty means none.
std::string parse_label(SedParser& p) {
  p.skip_blanks();
  const size_t start = p.pos;
  while (!p.at_end() && p.peek() != U'\n' && p.peek() != U';' && p.peek() != U'}') ++p.pos;
  size_t first = start;
  size_t last = p.pos;
  auto white = [](char32_t c) {
    return c == U' ' || c == U'\t' || c == U'\r' || c == U'\v' || c == U'\f';
  };
  while (first < last && white(p.text[first])) ++first;
  while (last > first && white(p.text[last - 1])) --last;
  std::string label;
  for (size_t i = first; i < last; ++i) append_utf8(label, p.text[i]);
  return label;
}

// The text of `a`, `i`, `c`; the newline that ends it is consumed.
std::string parse_text(SedParser& p) {
  p.skip_blanks();
  if (p.peek() == U'\\' && p.has()) {
    ++p.pos;
    if (p.peek() == U'\n' && p.has()) ++p.pos;
  }
  std::string text;
  while (!p.at_end()) {
    const char32_t c = p.peek();
    ++p.pos;
    if (c == U'\n') break;
    if (c == U'\\') {
      if (p.at_end()) break;
      const char32_t next = p.peek();
      ++p.pos;
      if (next == U'n' || next == U'\n') {
        text += '\n';
      } else if (next == U't') {
        text += '\t';
      } else {
        append_utf8(text, next);
      }
      continue;
    }
    append_utf8(text, c);
  }
  return text;
}

std::expected<std::string, shell::ToolOutput> parse_filename(SedParser& p) {
  p.skip_blanks();
  std::string name;
  while (!p.at_end() && p.peek() != U'\n') append_utf8(name, p.text[p.pos++]);
  if (name.empty()) return fail("sed: missing filename");
  return name;
}

std::expected<int32_t, shell::ToolOutput> parse_exit_code(SedParser& p) {
  p.skip_blanks();
  int64_t value = 0;
  bool too_large = false;
  while (!p.at_end() && is_digit(p.peek())) {
    if (!too_large) {
      value = value * 10 + (p.peek() - U'0');
      if (value > std::numeric_limits<int32_t>::max()) too_large = true;
    }
    ++p.pos;
  }
  if (too_large) return fail("sed: `q` expects a numeric exit code");
  return static_cast<int32_t>(value);
}

// One part of `s` or `y` up to the delimiter, which is consumed.
std::expected<std::string, shell::ToolOutput> parse_delimited(SedParser& p, char32_t delimiter) {
  std::string out;
  while (true) {
    if (p.at_end() || p.peek() == U'\n') {
      return fail("sed: unterminated `" + encode(delimiter) + "`-delimited expression");
    }
    const char32_t c = p.peek();
    ++p.pos;
    if (c == delimiter) return out;
    if (c == U'\\') {
      if (p.at_end()) return fail("sed: trailing backslash");
      const char32_t next = p.peek();
      ++p.pos;
      if (next != delimiter) out += '\\';
      append_utf8(out, next);
      continue;
    }
    append_utf8(out, c);
  }
}

std::vector<SedReplacementPart> parse_replacement(std::string_view text) {
  std::vector<SedReplacementPart> parts;
  std::string literal;
  auto flush = [&] {
    if (!literal.empty()) parts.emplace_back(ReplLiteral{std::move(literal)});
    literal.clear();
  };
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '&') {
      flush();
      parts.emplace_back(ReplWholeMatch{});
      ++i;
      continue;
    }
    if (c != '\\') {
      literal += c;
      ++i;
      continue;
    }
    if (i + 1 >= text.size()) {
      literal += '\\';
      ++i;
      continue;
    }
    const Utf8Char next = utf8_char_at(text, i + 1);
    const char e = text[i + 1];
    i += 1 + next.length;
    if (e >= '0' && e <= '9') {
      flush();
      parts.emplace_back(ReplGroup{static_cast<unsigned>(e - '0')});
    } else if (e == 'U' || e == 'L' || e == 'u' || e == 'l' || e == 'E') {
      flush();
      parts.emplace_back(ReplCase{e});
    } else if (e == 'n' || e == '\n') {
      literal += '\n';
    } else if (e == 'r') {
      literal += '\r';
    } else if (e == 't') {
      literal += '\t';
    } else {
      literal.append(text.substr(i - next.length, next.length));
    }
  }
  flush();
  return parts;
}

// The text of a case-sensitive expression made only of ASCII letters, digits
// and underscores, which can only match itself; empty for anything else.
std::string plain_word(const re2::RE2& regex) {
  if (!regex.options().case_sensitive()) return {};
  std::string_view text = regex.pattern();
  // Line mode changes only what the anchors match, and a word has none.
  if (text.starts_with("(?m)")) text.remove_prefix(4);
  if (text.empty()) return {};
  for (const char c : text) {
    const bool word =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!word) return {};
  }
  return std::string(text);
}

std::expected<void, shell::ToolOutput> parse_substitute(SedParser& p, SedCommand& command) {
  if (p.at_end() || p.peek() == U'\n' || p.peek() == U'\\') {
    return fail("sed: `s` needs a delimiter");
  }
  const char32_t delimiter = p.peek();
  ++p.pos;
  auto pattern = parse_delimited(p, delimiter);
  if (!pattern) return Fail(std::move(pattern.error()));
  auto replacement = parse_delimited(p, delimiter);
  if (!replacement) return Fail(std::move(replacement.error()));
  auto sub = std::make_shared<SedSubstitution>();
  bool ignore_case = false;
  bool multi_line = false;
  while (!p.at_end()) {
    const char32_t c = p.peek();
    if (c == U'g') {
      sub->global = true;
    } else if (c == U'p') {
      sub->print = true;
    } else if (c == U'I' || c == U'i') {
      ignore_case = true;
    } else if (c == U'M' || c == U'm') {
      multi_line = true;
    } else if (is_digit(c)) {
      const uint64_t n = parse_number(p);
      if (n == 0) return fail("sed: number option to `s` command may not be zero");
      sub->occurrence = n;
      continue;
    } else if (c == U'w') {
      ++p.pos;
      auto name = parse_filename(p);
      if (!name) return Fail(std::move(name.error()));
      sub->write_file = std::move(*name);
      break;
    } else if (c == U'e') {
      return fail(
          "sed: the `e` substitution flag (run the pattern space as a command) is not modelled; "
          "use a shell pipeline instead");
    } else {
      break;
    }
    ++p.pos;
  }
  auto regex = compile_regex(*pattern, p.extended, ignore_case, multi_line);
  if (!regex) return Fail(std::move(regex.error()));
  sub->regex = std::move(*regex);
  sub->literal = plain_word(*sub->regex);
  sub->replacement = parse_replacement(*replacement);
  command.substitution = std::move(sub);
  return {};
}

std::expected<void, shell::ToolOutput> parse_transliterate(SedParser& p, SedCommand& command) {
  if (p.at_end() || p.peek() == U'\n') return fail("sed: `y` needs a delimiter");
  const char32_t delimiter = p.peek();
  ++p.pos;
  auto source = parse_delimited(p, delimiter);
  if (!source) return Fail(std::move(source.error()));
  auto target = parse_delimited(p, delimiter);
  if (!target) return Fail(std::move(target.error()));
  command.from = parse_y_string(*source);
  command.to = parse_y_string(*target);
  if (command.from.empty() || command.from.size() != command.to.size()) {
    return fail("sed: strings for `y` command are of unequal length");
  }
  return {};
}

std::optional<SedKind> kind_of(char32_t letter) {
  switch (letter) {
    case U'{':
      return SedKind::BlockStart;
    case U's':
      return SedKind::Substitute;
    case U'y':
      return SedKind::Transliterate;
    case U'p':
      return SedKind::Print;
    case U'P':
      return SedKind::PrintFirst;
    case U'd':
      return SedKind::Delete;
    case U'D':
      return SedKind::DeleteFirst;
    case U'a':
      return SedKind::Append;
    case U'i':
      return SedKind::Insert;
    case U'c':
      return SedKind::Change;
    case U'r':
      return SedKind::ReadFile;
    case U'R':
      return SedKind::ReadLine;
    case U'w':
      return SedKind::Write;
    case U'W':
      return SedKind::WriteFirst;
    case U'n':
      return SedKind::Next;
    case U'N':
      return SedKind::NextAppend;
    case U'h':
      return SedKind::Hold;
    case U'H':
      return SedKind::HoldAppend;
    case U'g':
      return SedKind::Get;
    case U'G':
      return SedKind::GetAppend;
    case U'x':
      return SedKind::Exchange;
    case U'b':
      return SedKind::Branch;
    case U't':
      return SedKind::BranchIf;
    case U'T':
      return SedKind::BranchUnless;
    case U':':
      return SedKind::Label;
    case U'q':
      return SedKind::Quit;
    case U'Q':
      return SedKind::QuitSilent;
    case U'=':
      return SedKind::LineNumber;
    case U'l':
      return SedKind::List;
    case U'z':
      return SedKind::Zap;
    case U'F':
      return SedKind::FileName;
    case U'#':
      return SedKind::Comment;
    default:
      return std::nullopt;
  }
}

bool is_line_zero(const SedAddress& a) {
  const auto* line = std::get_if<AddrLine>(&a);
  return line != nullptr && line->line == 0;
}

std::expected<SedSelector, shell::ToolOutput> parse_selector(SedParser& p) {
  auto first = parse_address(p);
  if (!first) return Fail(std::move(first.error()));
  if (!*first) return SedSelector{SelectNone{}};
  const size_t after_first = p.pos;
  p.skip_blanks();
  if (p.peek() != U',' || p.at_end()) {
    p.pos = after_first;
    if (is_line_zero(**first)) {
      return fail("sed: invalid usage of line address 0; only `0,/regexp/` is allowed");
    }
    return SedSelector{SelectOne{std::move(**first)}};
  }
  ++p.pos;
  p.skip_blanks();
  SedRangeEnd end;
  if ((p.peek() == U'+' || p.peek() == U'~') && p.has() && is_digit(p.peek(1))) {
    const bool plus = p.peek() == U'+';
    ++p.pos;
    const uint64_t n = parse_number(p);
    end = plus ? SedRangeEnd{EndPlus{n}} : SedRangeEnd{EndMultiple{n}};
  } else {
    auto second = parse_address(p);
    if (!second) return Fail(std::move(second.error()));
    if (!*second) return Fail(range_error());
    if (is_line_zero(**second)) {
      return fail("sed: invalid usage of line address 0; only `0,/regexp/` is allowed");
    }
    std::visit([&](auto& a) { end = std::move(a); }, **second);
  }
  if (is_line_zero(**first) && !std::holds_alternative<AddrRegexp>(end)) {
    return fail("sed: invalid usage of line address 0; only `0,/regexp/` is allowed");
  }
  return SedSelector{SelectRange{std::move(**first), std::move(end)}};
}

}  // namespace

std::vector<char32_t> parse_y_string(std::string_view text) {
  std::vector<char32_t> out;
  size_t i = 0;
  while (i < text.size()) {
    const Utf8Char c = utf8_char_at(text, i);
    i += c.length;
    if (c.code != U'\\' || i >= text.size()) {
      out.push_back(c.code);
      continue;
    }
    const Utf8Char next = utf8_char_at(text, i);
    i += next.length;
    switch (next.code) {
      case U'n':
        out.push_back(U'\n');
        break;
      case U't':
        out.push_back(U'\t');
        break;
      case U'r':
        out.push_back(U'\r');
        break;
      default:
        out.push_back(next.code);
        break;
    }
  }
  return out;
}

std::expected<SedScript, shell::ToolOutput> parse_script(std::string_view text, bool extended) {
  SedParser p;
  p.extended = extended;
  for (size_t i = 0; i < text.size();) {
    const Utf8Char c = utf8_char_at(text, i);
    p.text.push_back(c.code);
    i += c.length;
  }
  SedScript script;
  std::vector<size_t> blocks;
  while (true) {
    while (!p.at_end()) {
      const char32_t c = p.peek();
      if (is_blank(c) || c == U'\n' || c == U';') {
        ++p.pos;
      } else if (c == U'#') {
        while (!p.at_end() && p.peek() != U'\n') ++p.pos;
      } else {
        break;
      }
    }
    if (p.at_end()) break;
    if (p.peek() == U'}') {
      if (blocks.empty()) return fail("sed: unexpected `}`");
      ++p.pos;
      SedCommand close;
      close.kind = SedKind::BlockEnd;
      script.commands.push_back(std::move(close));
      script.commands[blocks.back()].target = script.commands.size();
      blocks.pop_back();
      continue;
    }
    SedCommand command;
    auto selector = parse_selector(p);
    if (!selector) return Fail(std::move(selector.error()));
    command.selector = std::move(*selector);
    p.skip_blanks();
    while (!p.at_end() && p.peek() == U'!') {
      command.negated = !command.negated;
      ++p.pos;
      p.skip_blanks();
    }
    if (p.at_end()) return fail("sed: missing command after address");
    const char32_t letter = p.peek();
    const std::optional<SedKind> kind = kind_of(letter);
    if (!kind) {
      return fail("sed: unknown command `" + encode(letter) + "`\n" + std::string(k_command_list));
    }
    ++p.pos;
    command.kind = *kind;
    bool separated = false;  // the argument consumed its own newline
    switch (*kind) {
      case SedKind::Substitute:
        if (auto r = parse_substitute(p, command); !r) return Fail(std::move(r.error()));
        break;
      case SedKind::Transliterate:
        if (auto r = parse_transliterate(p, command); !r) return Fail(std::move(r.error()));
        break;
      case SedKind::Append:
      case SedKind::Insert:
      case SedKind::Change: {
        command.text = parse_text(p);
        separated = true;
        break;
      }
      case SedKind::ReadFile:
      case SedKind::ReadLine:
      case SedKind::Write:
      case SedKind::WriteFirst: {
        auto name = parse_filename(p);
        if (!name) return Fail(std::move(name.error()));
        command.text = std::move(*name);
        break;
      }
      case SedKind::Branch:
      case SedKind::BranchIf:
      case SedKind::BranchUnless: {
        std::string label = parse_label(p);
        if (!label.empty()) command.label = std::move(label);
        break;
      }
      case SedKind::Label: {
        command.text = parse_label(p);
        if (command.text.empty()) return Fail(label_missing_error());
        if (!std::holds_alternative<SelectNone>(command.selector)) {
          return fail("sed: a label cannot take an address");
        }
        break;
      }
      case SedKind::Quit:
      case SedKind::QuitSilent: {
        auto code = parse_exit_code(p);
        if (!code) return Fail(std::move(code.error()));
        command.exit_code = *code;
        break;
      }
      case SedKind::List: {
        p.skip_blanks();
        if (!p.at_end() && is_digit(p.peek())) command.line_length = parse_number(p);
        break;
      }
      default:
        break;
    }
    script.commands.push_back(std::move(command));
    if (*kind == SedKind::BlockStart) {
      blocks.push_back(script.commands.size() - 1);
      continue;
    }
    if (separated) continue;
    p.skip_blanks();
    if (!p.at_end()) {
      const char32_t next = p.peek();
      if (next != U'\n' && next != U';' && next != U'#' && next != U'}') {
        return fail("sed: unexpected `" + encode(next) + "` after command `" + encode(letter) +
                    "`");
      }
    }
  }
  if (!blocks.empty()) return fail("sed: unmatched `{`");
  for (size_t i = 0; i < script.commands.size(); ++i) {
    if (script.commands[i].kind == SedKind::Label) script.labels[script.commands[i].text] = i;
  }
  return script;
}

}  // namespace zl::sed
