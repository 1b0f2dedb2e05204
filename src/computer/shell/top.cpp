// top: one batch-mode snapshot of load, memory and processes. No time
// passes between samples in this world, so exactly one iteration is shown,
// and only when asked for in batch mode.

#include <array>
#include <charconv>

#include "common/arith.hpp"
#include "computer/files/display.hpp"
#include "computer/shell/system_commands.hpp"
#include "computer/shell/tables.hpp"
#include "protocol/unicode_text.hpp"

namespace zl::shell {

namespace {

constexpr std::array<LongOption, 3> k_top_options = {
    {{"batch-mode", U'b'}, {"iterations", U'n'}, {"sort-override", U'o'}}};

constexpr uint64_t k_minute_us = 60000000;
constexpr uint64_t k_hour_us = 60 * k_minute_us;
constexpr double k_mib = 1048576.0;

ToolOutput top_error(std::string message) { return usage_error_result(std::move(message)); }

// Full Unicode lower case (ASCII included).
std::string lower_case(std::string_view text) { return protocol::to_lower_full(text); }

// How many processes show the state letter (ended ones all count as Z).
std::string state_count(std::span<const computer::Process> processes, char letter) {
  size_t count = 0;
  for (const computer::Process& p : processes) count += process_state_letter(p.state) == letter;
  return std::to_string(count);
}

void append_two(std::string& out, uint64_t n) {
  if (n < 10) out += '0';
  out += std::to_string(n);
}

// A MiB figure with one decimal, right-aligned in 9.
void append_mib(std::string& out, uint64_t bytes) {
  std::array<char, 400> buffer{};
  const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(),
                                 static_cast<double>(bytes) / k_mib, std::chars_format::fixed, 1)
                       .ptr;
  append_aligned(out, std::string_view(buffer.data(), static_cast<size_t>(end - buffer.data())), 9,
                 true);
}

// " 1:05" and "27:00" from an hour on, "N min" below.
std::string uptime_text(uint64_t up) {
  if (up < k_hour_us) return std::to_string(up / k_minute_us) + " min";
  std::string out;
  append_aligned(out, std::to_string(up / k_hour_us), 2, true);
  out += ':';
  append_two(out, up % k_hour_us / k_minute_us);
  return out;
}

// Minutes, seconds and hundredths of processor time: 12:05.37.
std::string cpu_plus_text(uint64_t cpu_us) {
  std::string out = std::to_string(cpu_us / k_minute_us);
  out += ':';
  append_two(out, cpu_us / 1000000 % 60);
  out += '.';
  append_two(out, cpu_us / 10000 % 100);
  return out;
}

std::expected<ProcessSortKey, ToolOutput> sort_override(const ParsedOptions& parsed) {
  const auto value = parsed.value(U'o');
  if (!value) return ProcessSortKey{true, "rss"};
  std::string_view name = *value;
  ProcessSortKey key{true, {}};
  if (name.starts_with('+') || name.starts_with('-')) {
    key.descending = name.front() == '-';
    name.remove_prefix(1);
  }
  const std::string lowered = lower_case(name);
  const std::string_view column = ps_column(lowered);
  if (!ps_column_header(column)) {
    return std::unexpected(top_error("top: unknown sort column `" + *value + "`"));
  }
  key.key = std::string(column);
  return key;
}

}  // namespace

CommandOutcome top_command(const CommandCall& call) {
  auto parsed = parse_command_options("top", call.operands, "b", "no", k_top_options);
  if (!parsed) return CommandOutcome::finished(std::move(parsed.error()));
  if (!parsed->operands.empty()) {
    return CommandOutcome::finished(top_error("top: unsupported operand `" +
                                              parsed->operands.front() +
                                              "`; this world models `top -b -n1`"));
  }
  if (!parsed->has(U'b')) {
    return CommandOutcome::finished(top_error(
        "top: interactive mode needs a terminal this world does not model; use `top -b -n1`"));
  }
  const auto iterations = parsed->value(U'n');
  if (!iterations) {
    return CommandOutcome::finished(
        top_error("top: `-b` needs an iteration count; use `top -b -n1`"));
  }
  if (*iterations != "1") {
    return CommandOutcome::finished(top_error(
        "top: `-n " + *iterations +
        "` would need simulated time to pass between samples; use `top -b -n1` and advance the "
        "clock between snapshots"));
  }
  auto key = sort_override(*parsed);
  if (!key) return CommandOutcome::finished(std::move(key.error()));

  const computer::Computer& machine = call.machine;
  const std::vector<computer::Process> processes =
      select_processes(machine, call.now, true, {}, {}, std::span<const ProcessSortKey>(&*key, 1));
  uint64_t resident = 0;
  for (const computer::Process& p : processes) resident = saturating_add(resident, p.rss_bytes);
  const uint64_t memory = machine.hardware.memory_bytes;
  const uint64_t free = memory > resident ? memory - resident : 0;
  const uint64_t boot = machine.hardware.boot_tick;
  const files::CivilTime clock = files::civil_time(call.now);

  std::string out = "top - ";
  append_two(out, clock.hour);
  out += ':';
  append_two(out, clock.minute);
  out += ':';
  append_two(out, clock.second);
  out += " up ";
  out += uptime_text(call.now > boot ? call.now - boot : 0);
  out += ",  1 user,  load average: 0.00, 0.00, 0.00\n";

  out += "Tasks: ";
  append_aligned(out, std::to_string(processes.size()), 4, true);
  out += " total, ";
  append_aligned(out, state_count(processes, 'R'), 4, true);
  out += " running, ";
  append_aligned(out, state_count(processes, 'S'), 4, true);
  out += " sleeping, ";
  append_aligned(out, state_count(processes, 'T'), 4, true);
  out += " stopped, ";
  append_aligned(out, state_count(processes, 'Z'), 4, true);
  out += " zombie\n";
  out += "%Cpu(s):  0.0 us,  0.0 sy,  0.0 ni,100.0 id,  0.0 wa,  0.0 hi,  0.0 si,  0.0 st\n";

  out += "MiB Mem : ";
  append_mib(out, memory);
  out += " total, ";
  append_mib(out, free);
  out += " free, ";
  append_mib(out, resident);
  out += " used, ";
  append_mib(out, 0);
  out += " buff/cache\n";
  out += "MiB Swap: ";
  append_mib(out, 0);
  out += " total, ";
  append_mib(out, 0);
  out += " free, ";
  append_mib(out, 0);
  out += " used. ";
  append_mib(out, free);
  out += " avail Mem\n\n";

  out += "    PID USER      PR  NI    VIRT    RES  S  %CPU  %MEM     TIME+ COMMAND\n";
  const ProcessFacts facts = process_facts(machine, call.now);
  for (const computer::Process& p : processes) {
    append_aligned(out, std::to_string(p.pid), 7, true);
    out += ' ';
    append_aligned(out, p.owner, 9, false);
    out += " 20   0 ";
    append_aligned(out, ps_cell("vsz", p, facts), 7, true);
    out += ' ';
    append_aligned(out, ps_cell("rss", p, facts), 6, true);
    out += "  ";
    out += process_state_letter(p.state);
    out += ' ';
    append_aligned(out, "0.0", 5, true);
    out += ' ';
    append_aligned(out, ps_cell("pmem", p, facts), 5, true);
    out += ' ';
    append_aligned(out, cpu_plus_text(p.cpu_us), 9, true);
    out += ' ';
    out += program_name(p.command);
    out += '\n';
  }
  return CommandOutcome::output(std::move(out));
}

}  // namespace zl::shell
