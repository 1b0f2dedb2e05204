// kill, pgrep, pkill and uptime, and the commands that have nothing to act
// on in a machine without job control, a scheduler or kernel counters.

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

#include "common/civil.hpp"
#include "common/decimal.hpp"
#include "computer/shell/dispatch.hpp"
#include "computer/shell/helpers.hpp"
#include "computer/shell/support.hpp"
#include "computer/shell/system_commands.hpp"

namespace zl::shell {

namespace {

// Signal names kill accepts, in the order its refusal lists them.
constexpr std::array<std::string_view, 20> k_signals = {
    "TERM", "KILL", "INT", "STOP", "TSTP", "CONT", "HUP", "QUIT", "USR1", "USR2",
    "0",    "1",    "2",   "3",    "9",    "10",   "12",  "15",   "18",   "19"};

constexpr std::string_view k_signal_list = "HUP INT QUIT KILL TERM STOP TSTP CONT USR1 USR2\n";

// World time 0 is 2026-09-17 09:00:00 UTC.
constexpr uint64_t k_epoch_seconds = 1789635600;

// At least `width` digits, zeros in front.
std::string padded(uint64_t n, size_t width, char fill = '0') {
  std::string digits = decimal(n);
  if (digits.size() < width) digits.insert(0, width - digits.size(), fill);
  return digits;
}

std::optional<uint64_t> parse_pid(std::string_view text) { return parse_decimal(text); }

bool has_ended(const computer::ProcessTable& table, uint64_t pid) {
  const computer::Process* process = table.find(pid);
  return process == nullptr || !process->state.alive();
}

// Delivers a signal and lets the kernel release what a process that ended
// held. The failure text of the table, if any.
std::optional<std::string> deliver(const CommandCall& call, uint64_t pid, std::string_view signal) {
  computer::Computer& machine = call.machine;
  auto sent = machine.processes.signal(pid, signal, machine.user, call.now);
  if (!sent) return std::move(sent.error());
  if (has_ended(machine.processes, pid)) call.host.process_exited(pid);
  return std::nullopt;
}

CommandOutcome kill_command(const CommandCall& call) {
  const auto ops = call.operands;
  if (!ops.empty() && is_list_flag(ops[0]))
    return CommandOutcome::output(std::string(k_signal_list));
  if (ops.empty()) return CommandOutcome::finished(failure_result("missing operand"));

  std::string_view signal = "TERM";
  size_t first_pid = 0;
  if (ops[0].starts_with('-')) {
    const std::string& signal_text = ops[0];
    if (signal_text.size() > 1 && signal_text.starts_with("--")) {
      return CommandOutcome::finished(unrecognized_option_error(call.lname, strip_dashes(signal_text)));
    }
    signal = strip_sig_prefix(strip_dashes(signal_text));
    if (std::ranges::find(k_signals, signal) == k_signals.end()) {
      std::string message(call.lname);
      message.append(": ").append(signal_text).append(
          ": invalid signal specification; this world delivers ");
      for (size_t i = 0; i < k_signals.size(); ++i) {
        if (i > 0) message += ' ';
        message += k_signals[i];
      }
      return CommandOutcome::finished(usage_error_result(std::move(message)));
    }
    if (ops.size() == 1) return CommandOutcome::finished(usage_error_result("kill: missing pid"));
    first_pid = 1;
  }
  for (size_t i = first_pid; i < ops.size(); ++i) {
    const auto pid = parse_pid(ops[i]);
    if (!pid) return CommandOutcome::finished(failure_result("invalid pid"));
    if (auto failed = deliver(call, *pid, signal)) {
      return CommandOutcome::finished(failure_result(std::move(*failed)));
    }
  }
  return CommandOutcome::output({});
}

// Exited processes are gone from every listing.
bool reaped(const computer::Process& process) {
  return std::holds_alternative<computer::ProcessState::Exited>(process.state.value);
}

// The records pgrep and pkill act on, in pid order, and the options found.
struct Selection {
  std::vector<computer::Process> records;
  ParsedOptions parsed;
};

constexpr std::array<LongOption, 5> k_select_options = {
    {{"full", U'f'}, {"list-name", U'l'}, {"exact", U'x'}, {"newest", U'n'}, {"euid", U'u'}}};

// The command name and a message. Built by appending: gcc 12 misreads the
// bounds of a temporary string concatenated with a long literal.
std::string prefixed(std::string_view name, std::string_view message) {
  std::string text;
  text.reserve(name.size() + message.size());
  text.append(name).append(message);
  return text;
}

std::expected<Selection, ToolOutput> select_processes(std::string_view name,
                                                      const computer::Computer& machine,
                                                      std::span<const std::string> operands) {
  auto parsed = parse_command_options(name, operands, "flxn", "u", k_select_options);
  if (!parsed) return std::unexpected(std::move(parsed.error()));
  if (parsed->operands.size() > 1) {
    return std::unexpected(usage_error_result(
        prefixed(name, ": expected one pattern; this world matches a substring, not a regex")));
  }
  const bool by_user = parsed->has(U'u');
  if (parsed->operands.empty() && !by_user) {
    return std::unexpected(usage_error_result(prefixed(name, ": missing pattern")));
  }
  const std::string_view pattern =
      parsed->operands.empty() ? std::string_view() : std::string_view(parsed->operands[0]);
  if (pattern.find_first_of("$*+?[^|") != std::string_view::npos) {
    return std::unexpected(usage_error_result(
        prefixed(name,
                 ": regular expressions are not modelled; the pattern is matched as a plain "
                 "substring of the program name, or of the command line with `-f`")));
  }
  std::set<std::string, std::less<>> users;
  for (const auto& [letter, value] : parsed->options) {
    if (letter != U'u' || !value) continue;
    std::string_view rest = *value;
    for (;;) {
      const size_t comma = rest.find(',');
      users.emplace(rest.substr(0, comma));
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
  }
  const bool full = parsed->has(U'f');
  const bool exact = parsed->has(U'x');

  // Every process but init and the newest one (normally the line asking).
  const auto& table = *machine.processes.processes;
  uint64_t newest = 0;
  for (const auto& [pid, process] : table) {
    if (!reaped(process)) newest = pid;
  }
  std::vector<computer::Process> kept;
  for (const auto& [pid, process] : table) {
    if (reaped(process) || pid == 1 || pid == newest) continue;
    if (by_user && !users.contains(process.owner)) continue;
    const std::string_view compared =
        full ? std::string_view(process.command) : program_name(process.command);
    if (!pattern.empty()) {
      if (exact ? compared != pattern : compared.find(pattern) == std::string_view::npos) continue;
    }
    kept.push_back(process);
  }
  if (parsed->has(U'n') && kept.size() > 1) kept.erase(kept.begin(), kept.end() - 1);
  return Selection{std::move(kept), std::move(*parsed)};
}

CommandOutcome pgrep_command(const CommandCall& call) {
  auto selected = select_processes("pgrep", call.machine, call.operands);
  if (!selected) return CommandOutcome::finished(std::move(selected.error()));
  if (selected->records.empty()) return CommandOutcome::finished(error_output({}, 1));
  return CommandOutcome::output(pgrep_lines(selected->records, selected->parsed));
}

CommandOutcome pkill_command(const CommandCall& call) {
  auto ops = call.operands;
  std::string signal = "TERM";
  // A leading word of capitals or of digits after its dashes is the signal.
  if (!ops.empty() && ops[0].starts_with('-')) {
    const std::string_view rest = strip_dashes(ops[0]);
    if (!rest.empty() && (!has_non_capital_letter(rest) || !has_non_digit(rest))) {
      signal = rest;
      ops = ops.subspan(1);
    }
  }
  auto selected = select_processes("pkill", call.machine, ops);
  if (!selected) return CommandOutcome::finished(std::move(selected.error()));
  if (selected->records.empty()) return CommandOutcome::finished(error_output({}, 1));
  // The records are copies, so the signals may change the table meanwhile.
  for (const computer::Process& process : selected->records) {
    if (auto failed = deliver(call, process.pid, signal)) {
      return CommandOutcome::finished(failure_result(std::move(*failed)));
    }
  }
  return CommandOutcome::output({});
}

struct Civil {
  int64_t year;
  unsigned month, day, hour, minute, second;
};

// A world time as a UTC calendar date and time.
Civil civil_time(uint64_t tick) {
  const uint64_t seconds = tick / 1000000 + k_epoch_seconds;
  const uint64_t of_day = seconds % 86400;
  const CivilDate date = civil_from_days(static_cast<int64_t>(seconds / 86400));
  return {date.year,
          date.month,
          date.day,
          static_cast<unsigned>(of_day / 3600),
          static_cast<unsigned>(of_day % 3600 / 60),
          static_cast<unsigned>(of_day % 60)};
}

std::string clock_text(unsigned hour, unsigned minute, unsigned second) {
  return padded(hour, 2) + ":" + padded(minute, 2) + ":" + padded(second, 2);
}

constexpr std::array<LongOption, 2> k_uptime_options = {{{"pretty", U'p'}, {"since", U's'}}};

CommandOutcome uptime_command(const CommandCall& call) {
  auto parsed = parse_command_options("uptime", call.operands, "ps", "", k_uptime_options);
  if (!parsed) return CommandOutcome::finished(std::move(parsed.error()));
  if (!parsed->operands.empty()) {
    return CommandOutcome::finished(usage_error_result("uptime: takes no operands"));
  }
  const uint64_t boot = call.machine.hardware.boot_tick;
  if (parsed->has(U's')) {
    const Civil t = civil_time(boot);
    return CommandOutcome::output(padded(static_cast<uint64_t>(t.year), 4) + "-" +
                                  padded(t.month, 2) + "-" + padded(t.day, 2) + " " +
                                  clock_text(t.hour, t.minute, t.second) + "\n");
  }
  const uint64_t up = call.now > boot ? call.now - boot : 0;
  const uint64_t s = up / 1000000;
  const uint64_t d = s / 86400;
  const uint64_t h = s % 86400 / 3600;
  const uint64_t m = s % 3600 / 60;
  if (parsed->has(U'p')) {
    std::string out = "up ";
    const auto part = [&out](uint64_t n, std::string_view unit, bool first) {
      if (!first) out += ", ";
      out.append(decimal(n)).append(" ").append(unit);
      if (n != 1) out += 's';
    };
    if (d >= 1) part(d, "day", true);
    if (h >= 1) part(h, "hour", d < 1);
    part(m, "minute", d < 1 && h < 1);
    out += '\n';
    return CommandOutcome::output(std::move(out));
  }
  const std::string hours_minutes =
      h == 0 ? decimal(m) + " min" : padded(h, 2, ' ') + ":" + padded(m, 2);
  const std::string duration = d == 0 ? hours_minutes : decimal(d) + " days, " + hours_minutes;
  const Civil t = civil_time(call.now);
  return CommandOutcome::output(" " + clock_text(t.hour, t.minute, t.second) + " up " + duration +
                                ",  1 user,  load average: 0.00, 0.00, 0.00\n");
}

CommandOutcome sleep_command(const CommandCall&) {
  return CommandOutcome::finished(failure_result(
      "sleep must be submitted as a standalone action; advance simulated time to resume"));
}

CommandOutcome job_control_command(const CommandCall& call) {
  return CommandOutcome::finished(usage_error_result(
      std::string(call.lname) +
      ": job control is not modelled; every command runs to completion before the next one "
      "starts, and `sleep N &` is the only background process \xE2\x80\x94 find it with `ps -e` "
      "and end it with `kill`"));
}

CommandOutcome priority_command(const CommandCall& call) {
  return CommandOutcome::finished(usage_error_result(
      std::string(call.lname) +
      ": no scheduler is simulated, so a priority would change nothing; run the command "
      "directly"));
}

CommandOutcome counters_command(const CommandCall& call) {
  return CommandOutcome::finished(usage_error_result(
      std::string(call.lname) +
      ": no paging, block-device or interrupt counters are simulated; `free` reports memory and "
      "`ps`/`top` report the process table"));
}

constexpr CommandEntry k_rows[] = {
    {"bg", job_control_command},  {"disown", job_control_command}, {"fg", job_control_command},
    {"iostat", counters_command}, {"jobs", job_control_command},   {"kill", kill_command},
    {"mpstat", counters_command}, {"nice", priority_command},      {"pgrep", pgrep_command},
    {"pkill", pkill_command},     {"renice", priority_command},    {"sar", counters_command},
    {"sleep", sleep_command},     {"stop-process", kill_command},  {"uptime", uptime_command},
    {"vmstat", counters_command}, {"wait", job_control_command},
};

}  // namespace

std::span<const CommandEntry> process_commands() { return k_rows; }

}  // namespace zl::shell
