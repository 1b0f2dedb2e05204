// The sed executor: cycles over the lines of one input, selectors and
// ranges, the commands, substitution, and the `l` listing form.

#include <re2/re2.h>

#include <algorithm>
#include <array>

#include "common/utf8.hpp"
#include "computer/path.hpp"
#include "computer/sed/sed.hpp"
#include "computer/shell/support.hpp"

namespace zl::sed {

namespace {

using Fail = std::unexpected<shell::ToolOutput>;

// What a command asks of the loop after it ran.
enum class Flow { Next, Jumped, EndScript, EndCycle, Restart, EndRun };

bool is_last(const SedInput& input) { return input.at_end(); }

void print_pattern_space(SedState& state, const SedInput& input) {
  state.output += state.pattern_space;
  if (!is_last(input) || input.ended_with_newline) state.output += '\n';
}

// The text of a file for `r` and `R`; absent when it cannot be read.
std::optional<std::string> read_text(const computer::Computer& machine, std::string_view name) {
  const std::string path = computer::normalize_path(machine.cwd, name);
  if (!machine.vfs.check_access(path, machine.user, true, false, false)) return std::nullopt;
  auto bytes = machine.vfs.read_file(path);
  if (!bytes) return std::nullopt;
  return utf8_lossy(std::span<const uint8_t>(*bytes));
}

// Bytes held by the append queue, counted as items are queued; a queued
// file counts its name and a fixed share, since its text is read at the flush.
struct QueueSize {
  size_t bytes = 0;
  static constexpr size_t k_item_cost = 64;
};

void flush_appends(SedState& state, const computer::Computer& machine, QueueSize& queued) {
  // Every queued byte belongs to a queued item, so an empty queue has none.
  if (state.append_queue.empty()) return;
  std::vector<SedAppendItem> queue = std::move(state.append_queue);
  state.append_queue.clear();
  queued.bytes = 0;
  for (const SedAppendItem& item : queue) {
    // Past the limit the caller fails the run; reading more files is waste.
    if (state.output.size() > shell::k_max_command_output) break;
    if (const auto* text = std::get_if<AppendText>(&item)) {
      state.output.append(text->text).push_back('\n');
    } else if (auto contents = read_text(machine, std::get<AppendFile>(item).name)) {
      state.output += *contents;
    }
  }
}

void write_to_file(SedState& state, const std::string& name, std::string_view text) {
  if (name == "/dev/stdout") {
    state.output += text;
    return;
  }
  state.file_table[name].append(text);
}

std::string_view first_line(std::string_view text) { return text.substr(0, text.find('\n')); }

std::expected<bool, shell::ToolOutput> address_matches(SedState& state, const SedAddress& address,
                                                       bool last) {
  const uint64_t l = state.line_number;
  if (const auto* line = std::get_if<AddrLine>(&address)) return l == line->line;
  if (std::holds_alternative<AddrLast>(address)) return last;
  if (const auto* step = std::get_if<AddrStep>(&address)) {
    if (step->step == 0) return l == step->first;
    return l >= step->first && (l - step->first) % step->step == 0;
  }
  const SedRegex& regex = std::get<AddrRegexp>(address).regex;
  if (regex) {
    state.last_regexp = regex;
  } else if (!state.last_regexp) {
    return Fail(shell::usage_error_result("sed: no previous regular expression"));
  }
  const std::string& ps = state.pattern_space;
  return RE2::PartialMatch(re2::StringPiece(ps.data(), ps.size()), *state.last_regexp);
}

// The range-end forms that are also addresses, as an address.
std::optional<SedAddress> end_address(const SedRangeEnd& end) {
  return std::visit(
      [](const auto& e) -> std::optional<SedAddress> {
        using T = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<T, EndPlus> || std::is_same_v<T, EndMultiple>) {
          return std::nullopt;
        } else {
          return SedAddress{e};
        }
      },
      end);
}

std::expected<bool, shell::ToolOutput> selector_matches(SedState& state, size_t i,
                                                        const SedInput& input) {
  const SedCommand& command = state.commands[i];
  const bool last = is_last(input);
  if (std::holds_alternative<SelectNone>(command.selector)) return true;
  if (const auto* one = std::get_if<SelectOne>(&command.selector)) {
    return address_matches(state, one->address, last);
  }
  const auto& range = std::get<SelectRange>(command.selector);
  const uint64_t l = state.line_number;
  if (state.range_active[i]) {
    bool closes = false;
    if (std::holds_alternative<EndPlus>(range.end) ||
        std::holds_alternative<EndMultiple>(range.end)) {
      closes = l >= state.range_end[i];
    } else if (const auto* line = std::get_if<AddrLine>(&range.end)) {
      closes = l >= line->line;
    } else {
      auto hit = address_matches(state, *end_address(range.end), last);
      if (!hit) return Fail(std::move(hit.error()));
      closes = *hit;
    }
    if (closes) state.range_active[i] = false;
    return true;
  }
  if (const auto* first = std::get_if<AddrLine>(&range.first); first && first->line == 0) {
    if (state.range_end[i] != 0) return false;
    state.range_end[i] = 1;
    auto hit = address_matches(state, *end_address(range.end), last);
    if (!hit) return Fail(std::move(hit.error()));
    state.range_active[i] = !*hit;
    return true;
  }
  auto opens = address_matches(state, range.first, last);
  if (!opens) return Fail(std::move(opens.error()));
  if (!*opens) return false;
  if (const auto* multiple = std::get_if<EndMultiple>(&range.end)) {
    uint64_t end = l;
    if (multiple->divisor != 0 && l % multiple->divisor != 0) {
      end = (l / multiple->divisor + 1) * multiple->divisor;
    }
    state.range_end[i] = end;
    state.range_active[i] = l < end;
  } else if (const auto* plus = std::get_if<EndPlus>(&range.end)) {
    state.range_end[i] = l + plus->count;
    state.range_active[i] = plus->count != 0;
  } else if (const auto* line = std::get_if<AddrLine>(&range.end)) {
    state.range_active[i] = l < line->line;
  } else {
    state.range_active[i] = true;
  }
  return true;
}

void expand(std::string& out, const SedSubstitution& sub,
            std::span<const re2::StringPiece> groups) {
  char mode = 0;
  char one_shot = 0;
  for (const SedReplacementPart& part : sub.replacement) {
    if (const auto* literal = std::get_if<ReplLiteral>(&part)) {
      case_conversion(out, literal->text, mode, one_shot);
    } else if (std::holds_alternative<ReplWholeMatch>(part)) {
      case_conversion(out, std::string_view(groups[0].data(), groups[0].size()), mode, one_shot);
    } else if (const auto* group = std::get_if<ReplGroup>(&part)) {
      if (group->group < groups.size() && groups[group->group].data() != nullptr) {
        const re2::StringPiece g = groups[group->group];
        case_conversion(out, std::string_view(g.data(), g.size()), mode, one_shot);
      }
    } else {
      const char letter = std::get<ReplCase>(part).letter;
      if (letter == 'E') {
        mode = 0;
        one_shot = 0;
      } else if (letter == 'L' || letter == 'U') {
        mode = letter;
      } else {
        one_shot = letter;
      }
    }
  }
}

size_t char_length(std::string_view text, size_t i) { return utf8_char_at(text, i).length; }

void substitute(SedState& state, const SedSubstitution& sub) {
  state.last_regexp = sub.regex;
  const std::string& ps = state.pattern_space;
  const re2::StringPiece whole(ps.data(), ps.size());
  const int wanted = std::min(sub.regex->NumberOfCapturingGroups() + 1, 10);
  std::array<re2::StringPiece, 10> groups;
  // A plain word has no groups and its leftmost match is its first
  // occurrence, so a substring search finds what the engine would.
  const std::string_view literal = sub.literal;
  auto find = [&](size_t from) {
    if (literal.empty()) {
      return sub.regex->Match(whole, from, ps.size(), RE2::UNANCHORED, groups.data(), wanted);
    }
    const size_t hit = std::string_view(ps).find(literal, from);
    if (hit == std::string_view::npos) return false;
    groups[0] = re2::StringPiece(ps.data() + hit, literal.size());
    return true;
  };
  std::string& result = state.substitute_buffer;
  result.clear();
  size_t p = 0;
  size_t from = 0;
  uint64_t count = 0;
  bool replaced = false;
  std::optional<size_t> previous_end;
  while (from <= ps.size()) {
    if (!find(from)) break;
    const size_t s = static_cast<size_t>(groups[0].data() - ps.data());
    const size_t e = s + groups[0].size();
    if (s == e && previous_end && s == *previous_end) {
      if (s == ps.size()) break;
      const size_t len = char_length(ps, s);
      result.append(ps, p, s + len - p);
      p = s + len;
      from = p;
      continue;
    }
    ++count;
    result.append(ps, p, s - p);
    if (count == sub.occurrence || (sub.global && count >= sub.occurrence)) {
      expand(result, sub, std::span<const re2::StringPiece>(groups.data(), wanted));
      replaced = true;
    } else {
      result.append(ps, s, e - s);
    }
    p = e;
    previous_end = e;
    if (s == e) {
      if (e == ps.size()) break;
      const size_t len = char_length(ps, e);
      result.append(ps, e, len);
      p = e + len;
    }
    from = p;
    if (replaced && !sub.global) break;
    // A replacement longer than its match can grow the text past the limit
    // within one command; the caller reports it once the text is stored.
    if (result.size() > shell::k_max_command_output) break;
  }
  if (!replaced) return;
  if (p < ps.size()) result.append(ps, p, std::string::npos);
  std::swap(state.pattern_space, result);
  state.substituted = true;
  if (sub.print) state.output.append(state.pattern_space).push_back('\n');
  if (sub.write_file) write_to_file(state, *sub.write_file, state.pattern_space + "\n");
}

void transliterate(SedState& state, const SedCommand& command) {
  std::string out;
  out.reserve(state.pattern_space.size());
  const std::string& ps = state.pattern_space;
  for (size_t i = 0; i < ps.size();) {
    const Utf8Char c = utf8_char_at(ps, i);
    size_t k = 0;
    while (k < command.from.size() && command.from[k] != c.code) ++k;
    if (k < command.from.size()) {
      append_utf8(out, command.to[k]);
    } else {
      out.append(ps, i, c.length);
    }
    i += c.length;
  }
  state.pattern_space = std::move(out);
}

void list(SedState& state, uint64_t width) {
  std::string escaped;
  auto octal = [&](unsigned char b) {
    escaped += '\\';
    escaped += static_cast<char>('0' + ((b >> 6) & 7));
    escaped += static_cast<char>('0' + ((b >> 3) & 7));
    escaped += static_cast<char>('0' + (b & 7));
  };
  for (const char ch : state.pattern_space) {
    const auto b = static_cast<unsigned char>(ch);
    if (b >= 7 && b <= 13) {
      escaped += '\\';
      escaped += "abtnvfr"[b - 7];
    } else if (b == '\\') {
      escaped += "\\\\";
    } else if (b < 32 || b >= 127) {
      octal(b);
    } else {
      escaped += ch;
    }
  }
  if (width <= 1) {
    state.output.append(escaped).append("$\n");
    return;
  }
  uint64_t written = 0;
  for (const char ch : escaped) {
    if (written == width - 1) {
      state.output.append("\\\n");
      written = 0;
    }
    state.output += ch;
    ++written;
  }
  state.output.append("$\n");
}

// `R`: the next line of the file, read once and consumed from the table.
void read_line(SedState& state, const computer::Computer& machine, const std::string& name,
               QueueSize& queued) {
  std::string key("\0R", 2);
  key += name;
  auto it = state.file_table.find(key);
  if (it == state.file_table.end()) {
    it = state.file_table.emplace(key, read_text(machine, name).value_or("")).first;
  }
  std::string& rest = it->second;
  if (rest.empty()) return;
  const size_t newline = rest.find('\n');
  if (newline == std::string::npos) {
    queued.bytes += rest.size() + QueueSize::k_item_cost;
    state.append_queue.emplace_back(AppendText{std::move(rest)});
    rest.clear();
    return;
  }
  queued.bytes += newline + QueueSize::k_item_cost;
  state.append_queue.emplace_back(AppendText{rest.substr(0, newline)});
  rest.erase(0, newline + 1);
}

bool too_large(const SedState& state, const QueueSize& queued) {
  return state.output.size() > shell::k_max_command_output ||
         queued.bytes > shell::k_max_command_output ||
         state.pattern_space.size() > shell::k_max_command_output ||
         state.hold_space.size() > shell::k_max_command_output;
}

std::expected<Flow, shell::ToolOutput> jump(const SedState& state, const SedCommand& command,
                                            size_t& pc) {
  if (!command.label) return Flow::EndScript;
  const auto it = state.labels.find(*command.label);
  if (it == state.labels.end()) return Fail(jump_label_error(*command.label));
  pc = it->second;
  return Flow::Jumped;
}

std::expected<Flow, shell::ToolOutput> run_command(SedState& state, SedInput& input,
                                                   const computer::Computer& machine, bool quiet,
                                                   size_t& pc, QueueSize& queued) {
  const SedCommand& command = state.commands[pc];
  std::string& ps = state.pattern_space;
  switch (command.kind) {
    case SedKind::BlockStart:
    case SedKind::BlockEnd:
    case SedKind::Label:
    case SedKind::Comment:
      break;
    case SedKind::Substitute:
      substitute(state, *command.substitution);
      break;
    case SedKind::Transliterate:
      transliterate(state, command);
      break;
    case SedKind::Print:
      state.output.append(ps).push_back('\n');
      break;
    case SedKind::PrintFirst:
      state.output.append(first_line(ps)).push_back('\n');
      break;
    case SedKind::Delete:
      flush_appends(state, machine, queued);
      return Flow::EndCycle;
    case SedKind::DeleteFirst: {
      const size_t newline = ps.find('\n');
      flush_appends(state, machine, queued);
      if (newline == std::string::npos) return Flow::EndCycle;
      ps.erase(0, newline + 1);
      return Flow::Restart;
    }
    case SedKind::Append:
      queued.bytes += command.text.size() + QueueSize::k_item_cost;
      state.append_queue.emplace_back(AppendText{command.text});
      break;
    case SedKind::Insert:
      state.output.append(command.text).push_back('\n');
      break;
    case SedKind::Change: {
      const bool continues =
          std::holds_alternative<SelectRange>(command.selector) && state.range_active[pc];
      if (!continues) state.output.append(command.text).push_back('\n');
      flush_appends(state, machine, queued);
      return Flow::EndCycle;
    }
    case SedKind::ReadFile:
      queued.bytes += command.text.size() + QueueSize::k_item_cost;
      state.append_queue.emplace_back(AppendFile{command.text});
      break;
    case SedKind::ReadLine:
      read_line(state, machine, command.text, queued);
      break;
    case SedKind::Write:
      write_to_file(state, command.text, ps + "\n");
      break;
    case SedKind::WriteFirst:
      write_to_file(state, command.text, std::string(first_line(ps)) + "\n");
      break;
    case SedKind::Next:
      if (!quiet) print_pattern_space(state, input);
      flush_appends(state, machine, queued);
      if (is_last(input)) return Flow::EndRun;
      ps.assign(input.take_line());
      ++state.line_number;
      break;
    case SedKind::NextAppend:
      flush_appends(state, machine, queued);
      if (is_last(input)) {
        if (!quiet) print_pattern_space(state, input);
        return Flow::EndRun;
      }
      ps.append("\n").append(input.take_line());
      ++state.line_number;
      break;
    case SedKind::Hold:
      state.hold_space = ps;
      break;
    case SedKind::HoldAppend:
      state.hold_space.append("\n").append(ps);
      break;
    case SedKind::Get:
      ps = state.hold_space;
      break;
    case SedKind::GetAppend:
      ps.append("\n").append(state.hold_space);
      break;
    case SedKind::Exchange:
      std::swap(ps, state.hold_space);
      break;
    case SedKind::Branch:
      return jump(state, command, pc);
    case SedKind::BranchIf: {
      const bool taken = state.substituted;
      state.substituted = false;
      if (taken) return jump(state, command, pc);
      break;
    }
    case SedKind::BranchUnless:
      if (!state.substituted) return jump(state, command, pc);
      break;
    case SedKind::Quit:
      state.quit = true;
      state.exit_code = command.exit_code;
      if (!quiet) print_pattern_space(state, input);
      flush_appends(state, machine, queued);
      return Flow::EndRun;
    case SedKind::QuitSilent:
      state.quit = true;
      state.exit_code = command.exit_code;
      return Flow::EndRun;
    case SedKind::LineNumber:
      state.output.append(std::to_string(state.line_number)).push_back('\n');
      break;
    case SedKind::List:
      list(state, command.line_length.value_or(k_default_line_length));
      break;
    case SedKind::Zap:
      ps.clear();
      break;
    case SedKind::FileName:
      state.output.append(state.file_name).push_back('\n');
      break;
  }
  return Flow::Next;
}

}  // namespace

SedInput make_input(std::string text) {
  SedInput input;
  input.ended_with_newline = text.empty() || text.back() == '\n';
  // An empty text has no lines at all, not one empty line.
  if (text.empty()) {
    input.next = 1;
    return input;
  }
  if (text.back() == '\n') text.pop_back();
  input.text = std::move(text);
  return input;
}

SedState make_state(SedScript script) {
  SedState state;
  state.range_active.assign(script.commands.size(), false);
  state.range_end.assign(script.commands.size(), 0);
  state.commands = std::move(script.commands);
  state.labels = std::move(script.labels);
  return state;
}

std::expected<void, shell::ToolOutput> execute(SedState& state, SedInput& input,
                                               const computer::Computer& machine, bool quiet) {
  const size_t count = state.commands.size();
  QueueSize queued;
  bool read_line = true;
  // Most scripts print about as much as they read; growing to that size
  // step by step would copy the output several times over.
  state.output.reserve(state.output.size() + input.text.size() + 1);
  while (true) {
    if (read_line) {
      if (input.at_end()) return {};
      state.pattern_space.assign(input.take_line());
      ++state.line_number;
      state.substituted = false;
    }
    read_line = true;
    size_t pc = 0;
    Flow flow = Flow::EndScript;
    while (pc < count) {
      if (++state.step_count > k_step_limit) {
        return Fail(shell::usage_error_result("sed: script exceeded 5000000 steps"));
      }
      const SedCommand& command = state.commands[pc];
      if (command.kind == SedKind::BlockEnd || command.kind == SedKind::Label ||
          command.kind == SedKind::Comment) {
        ++pc;
        continue;
      }
      auto selected = selector_matches(state, pc, input);
      if (!selected) return Fail(std::move(selected.error()));
      if (*selected == command.negated) {
        pc = command.kind == SedKind::BlockStart ? command.target : pc + 1;
        continue;
      }
      auto ran = run_command(state, input, machine, quiet, pc, queued);
      if (!ran) return Fail(std::move(ran.error()));
      if (too_large(state, queued)) return Fail(shell::failure_result("sed: output too large"));
      flow = *ran;
      if (flow == Flow::Next) {
        ++pc;
        flow = Flow::EndScript;
        continue;
      }
      if (flow == Flow::Jumped) {
        flow = Flow::EndScript;
        continue;
      }
      break;
    }
    switch (flow) {
      case Flow::EndRun:
        return {};
      case Flow::EndCycle:
        break;
      case Flow::Restart:
        read_line = false;
        break;
      default:
        if (!quiet) print_pattern_space(state, input);
        flush_appends(state, machine, queued);
        if (too_large(state, queued)) return Fail(shell::failure_result("sed: output too large"));
        break;
    }
  }
}

}  // namespace zl::sed
