// The small commands that only format text: echo, cat and its kin, the tab
// converters expand and unexpand, dirname, clear, and the WinShell file
// writers.

#include <array>

#include "computer/path.hpp"
#include "computer/shell/dispatch.hpp"
#include "computer/shell/expand_text.hpp"
#include "computer/shell/helpers.hpp"
#include "computer/shell/support.hpp"
#include "computer/textutils/text_input.hpp"

namespace zl::shell {

namespace {

CommandOutcome fail(ToolOutput out) { return CommandOutcome::finished(std::move(out)); }

std::string joined(std::span<const std::string> words) {
  size_t size = words.size();
  for (const std::string& word : words) size += word.size();
  std::string out;
  out.reserve(size);
  for (size_t i = 0; i < words.size(); ++i) {
    if (i > 0) out += ' ';
    out += words[i];
  }
  return out;
}

// --- echo --------------------------------------------------------------------

CommandOutcome run_echo(const CommandCall& call) {
  std::span<const std::string> words = call.operands;
  const bool newline = words.empty() || words[0] != "-n";
  if (!newline) words = words.subspan(1);
  std::string out = joined(words);
  if (newline) out += '\n';
  return CommandOutcome::output(std::move(out));
}

// --- cat ---------------------------------------------------------------------

constexpr std::array<LongOption, 7> k_cat_long = {{
    {"number", U'n'},
    {"number-nonblank", U'b'},
    {"show-ends", U'E'},
    {"show-tabs", U'T'},
    {"show-all", U'A'},
    {"squeeze-blank", U's'},
    {"show-nonprinting", U'v'},
}};

void append_number(std::string& out, uint64_t n) {
  const std::string digits = std::to_string(n);
  if (digits.size() < 6) out.append(6 - digits.size(), ' ');
  out += digits;
  out += '\t';
}

struct CatFlags {
  bool number = false;
  bool nonblank = false;
  bool ends = false;
  bool tabs = false;
  bool squeeze = false;
};

std::string cat_lines(std::string_view text, const CatFlags& flags) {
  const bool ended = text.empty() || text.back() == '\n';
  if (!text.empty() && ended) text.remove_suffix(1);
  std::string out;
  out.reserve(text.size() + text.size() / 8 + 8);
  uint64_t counter = 1;
  bool previous_empty = false;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find('\n', start);
    const std::string_view line =
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    const bool skip = flags.squeeze && line.empty() && previous_empty;
    previous_empty = line.empty();
    if (!skip) {
      if (flags.number || (flags.nonblank && !line.empty())) {
        append_number(out, counter++);
      } else if (flags.nonblank) {
        out += "      \t";
      }
      if (flags.tabs) {
        for (const char c : line) {
          if (c == '\t') {
            out += "^I";
          } else {
            out += c;
          }
        }
      } else {
        out += line;
      }
      if (flags.ends) out += '$';
      out += '\n';
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  if (!ended && !out.empty()) out.pop_back();
  return out;
}

CommandOutcome run_cat(const CommandCall& call) {
  auto parsed = parse_command_options(call.lname, call.operands, "nbETAsvu", "", k_cat_long);
  if (!parsed) return fail(std::move(parsed.error()));
  CatFlags flags;
  for (const auto& [letter, value] : parsed->options) {
    switch (letter) {
      case U'n':
        flags.number = true;
        break;
      case U'b':
        flags.nonblank = true;
        break;
      case U'E':
        flags.ends = true;
        break;
      case U'T':
        flags.tabs = true;
        break;
      case U'A':
        flags.ends = flags.tabs = true;
        break;
      case U's':
        flags.squeeze = true;
        break;
      default:
        break;
    }
  }
  // Every option but "u" asks for the line-by-line form, "v" included.
  const bool by_line = any_option_of("nbETAsv", *parsed);

  std::string text;
  if (parsed->operands.empty()) {
    text = call.stdin;
  } else {
    for (const std::string& operand : parsed->operands) {
      auto read = read_input_text(call.machine, call.lname, operand, call.stdin);
      if (!read) return fail(std::move(read.error()));
      text += *read;
    }
  }
  if (!by_line) return CommandOutcome::output(std::move(text));
  return CommandOutcome::output(cat_lines(text, flags));
}

// --- expand and unexpand -----------------------------------------------------

constexpr std::array<LongOption, 3> k_tab_long = {{
    {"tabs", U't'},
    {"all", U'a'},
    {"initial", U'i'},
}};

// The tab stops of "-t LIST" (commas and spaces separate), or the single
// default stop 8.
std::expected<std::vector<uint64_t>, ToolOutput> tab_stops(const CommandCall& call,
                                                           const ParsedOptions& parsed) {
  const auto list = parsed.value(U't');
  if (!list) return std::vector<uint64_t>{8};
  std::vector<uint64_t> stops;
  std::string_view rest = *list;
  while (!rest.empty()) {
    const size_t end = rest.find_first_of(", ");
    const std::string_view piece = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (piece.empty()) continue;
    const auto stop = textutils::parse_count(call.lname, "tab size", piece);
    if (!stop) return std::unexpected(stop.error());
    if (*stop == 0) {
      return std::unexpected(
          usage_error_result(std::string(call.lname) + ": tab size cannot be 0"));
    }
    stops.push_back(*stop);
  }
  return stops;
}

// Each operand's text ("-" is standard input, again each time), or standard
// input alone without operands. The first unreadable operand ends the call.
std::expected<std::vector<std::string>, ToolOutput> read_inputs(
    const CommandCall& call, std::span<const std::string> operands) {
  std::vector<std::string> texts;
  if (operands.empty()) {
    texts.emplace_back(call.stdin);
    return texts;
  }
  for (const std::string& operand : operands) {
    auto text = read_input_text(call.machine, call.lname, operand, call.stdin);
    if (!text) return std::unexpected(std::move(text.error()));
    texts.push_back(std::move(*text));
  }
  return texts;
}

// Calls `line_fn(out, line)` for every line of every input and ends each
// with a line feed; an empty input yields nothing.
template <class LineFn>
std::string convert_lines(const std::vector<std::string>& inputs, LineFn line_fn) {
  std::string out;
  for (const std::string& input : inputs) {
    if (input.empty()) continue;
    std::string_view text = input;
    if (text.ends_with('\n')) text.remove_suffix(1);
    size_t start = 0;
    for (;;) {
      const size_t end = text.find('\n', start);
      line_fn(out, text.substr(start, end == std::string_view::npos ? std::string_view::npos
                                                                    : end - start));
      out += '\n';
      if (end == std::string_view::npos) break;
      start = end + 1;
    }
  }
  return out;
}

CommandOutcome run_expand(const CommandCall& call) {
  auto parsed = parse_command_options(call.lname, call.operands, "ai", "t", k_tab_long);
  if (!parsed) return fail(std::move(parsed.error()));
  if (parsed->has(U'a')) return fail(invalid_option_error("expand", U'a'));
  const bool initial_only = parsed->has(U'i');
  auto stops = tab_stops(call, *parsed);
  if (!stops) return fail(std::move(stops.error()));
  auto inputs = read_inputs(call, parsed->operands);
  if (!inputs) return fail(std::move(inputs.error()));

  const std::vector<uint64_t>& tabs = *stops;
  bool too_large = false;
  const auto next_stop = [&](uint64_t column) -> uint64_t {
    if (tabs.size() == 1) return (column / tabs[0] + 1) * tabs[0];
    for (const uint64_t stop : tabs) {
      if (stop > column) return stop;
    }
    return column + 1;  // past the last stop (or no stops): one space
  };
  std::string expanded =
      convert_lines(*inputs, [&](std::string& out, std::string_view line) {
        uint64_t column = 0;
        bool leading = true;
        for (size_t i = 0; i < line.size() && !too_large;) {
          const size_t length = detail::utf8_at(line, i).length;
          const char c = line[i];
          if (c == '\t' && initial_only && !leading) {
            out += '\t';
            ++column;
          } else if (c == '\t') {
            const uint64_t target = next_stop(column);
            if (target - column > k_max_command_output - std::min(out.size(), k_max_command_output)) {
              too_large = true;
              break;
            }
            out.append(target - column, ' ');
            column = target;
          } else {
            out.append(line.substr(i, length));
            ++column;
            if (c != ' ') leading = false;
          }
          i += length;
        }
      });
  if (too_large) return fail(failure_result("output too large"));
  return CommandOutcome::output(std::move(expanded));
}

CommandOutcome run_unexpand(const CommandCall& call) {
  auto parsed = parse_command_options(call.lname, call.operands, "ai", "t", k_tab_long);
  if (!parsed) return fail(std::move(parsed.error()));
  if (parsed->has(U'i')) return fail(invalid_option_error("unexpand", U'i'));
  const bool all = parsed->has(U'a');
  auto stops = tab_stops(call, *parsed);
  if (!stops) return fail(std::move(stops.error()));
  // A list without any number leaves the default stop.
  const uint64_t tab = stops->empty() ? 8 : stops->front();
  auto inputs = read_inputs(call, parsed->operands);
  if (!inputs) return fail(std::move(inputs.error()));

  return CommandOutcome::output(
      convert_lines(*inputs, [&](std::string& out, std::string_view line) {
        uint64_t column = 0;
        bool leading = true;
        for (size_t i = 0; i < line.size();) {
          const char c = line[i];
          if (c == ' ' && (all || leading)) {
            size_t run = 0;
            while (i + run < line.size() && line[i + run] == ' ') ++run;
            uint64_t at = column;
            const uint64_t end = column + run;
            for (uint64_t stop = (at / tab + 1) * tab; stop <= end; stop = (at / tab + 1) * tab) {
              out += '\t';
              at = stop;
            }
            out.append(end - at, ' ');
            column = end;
            i += run;
            continue;
          }
          const size_t length = detail::utf8_at(line, i).length;
          out.append(line.substr(i, length));
          ++column;
          if (c != ' ') leading = false;
          i += length;
        }
      }));
}

// --- dirname -----------------------------------------------------------------

constexpr std::array<LongOption, 1> k_dirname_long = {{{"zero", U'z'}}};

std::string_view dirname_of(std::string_view path) {
  const size_t kept = path.find_last_not_of('/');
  if (kept == std::string_view::npos) return path.empty() ? "." : "/";
  const std::string_view trimmed = path.substr(0, kept + 1);
  const size_t slash = trimmed.rfind('/');
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return trimmed.substr(0, slash);
}

CommandOutcome run_dirname(const CommandCall& call) {
  auto parsed = parse_command_options(call.lname, call.operands, "z", "", k_dirname_long);
  if (!parsed) return fail(std::move(parsed.error()));
  if (parsed->has(U'z')) {
    return fail(usage_error_result("dirname: -z (NUL output) is not modelled by this world"));
  }
  if (parsed->operands.empty()) {
    return fail(usage_error_result("dirname: missing operand\n" + usage_text("dirname")));
  }
  std::string out;
  for (const std::string& operand : parsed->operands) {
    out += dirname_of(operand);
    out += '\n';
  }
  return CommandOutcome::output(std::move(out));
}

// --- clear -------------------------------------------------------------------

CommandOutcome run_clear(const CommandCall& call) {
  if (!call.operands.empty()) {
    return fail(usage_error_result("clear: unrecognized operand '" + call.operands[0] +
                                   "'; clear takes no arguments"));
  }
  return CommandOutcome::output({});
}

// --- set-content and add-content ----------------------------------------------

CommandOutcome write_content(const CommandCall& call, bool append) {
  if (call.operands.empty()) return fail(failure_result("missing operand"));
  std::string content = joined(call.operands.subspan(1));
  content += '\n';
  computer::Computer& machine = call.machine;
  const std::string path = computer::normalize_path(machine.cwd, call.operands[0]);
  computer::Bytes bytes(content.begin(), content.end());
  // Both act as the machine's user: appending needs write permission on an
  // existing file, or on its folder for a new one, as writing does.
  const auto written = append
                           ? machine.vfs.append_as_user(path, bytes, machine.user, call.now)
                           : machine.vfs.write_file(path, std::move(bytes), machine.user, call.now);
  if (!written) return fail(vfs_error_result(written.error()));
  return CommandOutcome::output({});
}

CommandOutcome run_set_content(const CommandCall& call) { return write_content(call, false); }
CommandOutcome run_add_content(const CommandCall& call) { return write_content(call, true); }

constexpr std::array<CommandEntry, 12> k_output = {{
    {"add-content", run_add_content},
    {"cat", run_cat},
    {"clear", run_clear},
    {"cls", run_clear},
    {"dirname", run_dirname},
    {"echo", run_echo},
    {"expand", run_expand},
    {"get-content", run_cat},
    {"set-content", run_set_content},
    {"type", run_cat},
    {"unexpand", run_unexpand},
    {"write-output", run_echo},
}};

}  // namespace

std::span<const CommandEntry> output_commands() { return k_output; }

}  // namespace zl::shell
