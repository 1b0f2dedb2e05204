// What ps and top can show about a process: the text and the ordering value
// of every column, and which processes a listing holds in which order. Only
// the process table and the machine's hardware record are read.

#include <algorithm>
#include <array>
#include <charconv>

#include "common/arith.hpp"
#include "computer/files/display.hpp"
#include "computer/shell/helpers.hpp"
#include "computer/shell/system_commands.hpp"
#include "computer/white_space.hpp"

namespace zl::shell {

namespace {

constexpr uint64_t k_second_us = 1000000;
constexpr uint64_t k_hour_us = 3600 * k_second_us;
constexpr uint64_t k_day_us = 24 * k_hour_us;
// Every process maps this much besides what it holds resident.
constexpr uint64_t k_mapped_extra = uint64_t{64} << 20;

void append_two(std::string& out, uint64_t n) {
  if (n < 10) out += '0';
  out += std::to_string(n);
}

uint64_t elapsed_us(const computer::Process& process, uint64_t now) {
  return now > process.started ? now - process.started : 0;
}

// HH:MM:SS; the hours are not reduced to a day.
std::string cpu_time_text(uint64_t cpu_us) {
  const uint64_t seconds = cpu_us / k_second_us;
  std::string out;
  append_two(out, cpu_us / k_hour_us);
  out += ':';
  append_two(out, seconds / 60 % 60);
  out += ':';
  append_two(out, seconds % 60);
  return out;
}

// D-HH:MM:SS from a day on, H:MM:SS from an hour on, MM:SS below.
std::string elapsed_text(uint64_t us) {
  const uint64_t seconds = us / k_second_us;
  std::string out;
  if (us >= k_day_us) {
    out += std::to_string(seconds / 86400);
    out += '-';
    append_two(out, seconds % 86400 / 3600);
    out += ':';
  } else if (us >= k_hour_us) {
    out += std::to_string(seconds / 3600);
    out += ':';
  }
  append_two(out, seconds % 3600 / 60);
  out += ':';
  append_two(out, seconds % 60);
  return out;
}

// The share of memory with one decimal, correctly rounded.
std::string memory_percent(uint64_t rss_bytes, uint64_t memory_bytes) {
  const double total = static_cast<double>(memory_bytes == 0 ? 1 : memory_bytes);
  const double percent = static_cast<double>(rss_bytes) * 100.0 / total;
  std::array<char, 400> buffer{};
  const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), percent,
                                 std::chars_format::fixed, 1)
                       .ptr;
  return std::string(buffer.data(), end);
}

bool in_list(std::span<const uint64_t> list, uint64_t value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

bool in_list(std::span<const std::string> list, std::string_view value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

std::string_view program_name(std::string_view command) {
  for (const std::string_view word : computer::split_white_space(command)) {
    if (word.find('=') != std::string_view::npos) continue;
    const size_t slash = word.find_last_of("/\\");
    return slash == std::string_view::npos ? word : word.substr(slash + 1);
  }
  return {};
}

ProcessFacts process_facts(const computer::Computer& machine, uint64_t now) {
  return {machine.hardware.memory_bytes, machine.hardware.uid, now};
}

char process_state_letter(const computer::ProcessState& state) {
  static constexpr std::array<char, 5> k_letters = {'R', 'S', 'T', 'Z', 'Z'};
  return k_letters[state.value.index()];
}

std::string ps_cell(std::string_view key, const computer::Process& process,
                    const ProcessFacts& facts) {
  if (key == "pid") return std::to_string(process.pid);
  if (key == "ppid") return std::to_string(process.parent);
  if (key == "pgid") return std::to_string(process.group);
  if (key == "uid") return process.owner == "root" ? "0" : std::to_string(facts.uid);
  if (key == "user") return process.owner;
  if (key == "comm") return std::string(program_name(process.command));
  if (key == "args") {
    if (std::holds_alternative<computer::ProcessState::Zombie>(process.state.value)) {
      return process.command + " <defunct>";
    }
    return process.command;
  }
  if (key == "stat" || key == "state") return std::string(1, process_state_letter(process.state));
  if (key == "tty") return process.tty.empty() ? "?" : process.tty;
  if (key == "time") return cpu_time_text(process.cpu_us);
  if (key == "etime") return elapsed_text(elapsed_us(process, facts.now));
  if (key == "etimes") return std::to_string(elapsed_us(process, facts.now) / k_second_us);
  if (key == "rss") return std::to_string(process.rss_bytes / 1024);
  if (key == "vsz") return std::to_string(saturating_add(process.rss_bytes, k_mapped_extra) / 1024);
  if (key == "pmem") return memory_percent(process.rss_bytes, facts.memory_bytes);
  if (key == "pcpu") return "0.0";
  if (key == "c") return "0";
  if (key == "start") {
    const files::CivilTime t = files::civil_time(process.started);
    std::string out;
    append_two(out, t.hour);
    out += ':';
    append_two(out, t.minute);
    return out;
  }
  return {};
}

ProcessOrderKey ps_sort_key(std::string_view key, const computer::Process& process,
                            const ProcessFacts& facts) {
  if (key == "pid") return {process.pid, {}};
  if (key == "ppid") return {process.parent, {}};
  if (key == "pgid") return {process.group, {}};
  if (key == "rss" || key == "pmem") return {process.rss_bytes, {}};
  if (key == "vsz") return {saturating_add(process.rss_bytes, k_mapped_extra), {}};
  if (key == "time") return {process.cpu_us, {}};
  if (key == "etimes") return {elapsed_us(process, facts.now), {}};
  if (key == "pcpu" || key == "uid") return {0, {}};
  return {0, ps_cell(key, process, facts)};
}

std::vector<computer::Process> select_processes(const computer::Computer& machine, uint64_t now,
                                                bool every, std::span<const uint64_t> pids,
                                                std::span<const std::string> users,
                                                std::span<const ProcessSortKey> keys) {
  std::vector<computer::Process> chosen = machine.processes.list();
  std::erase_if(chosen, [&](const computer::Process& p) {
    if (!pids.empty() && !in_list(pids, p.pid)) return true;
    if (!users.empty() && !in_list(users, p.owner)) return true;
    return pids.empty() && users.empty() && !every && p.owner != machine.user;
  });
  if (keys.empty()) return chosen;

  // The keys are computed once per process, not once per comparison.
  const ProcessFacts facts = process_facts(machine, now);
  struct Keyed {
    std::vector<ProcessOrderKey> keys;
    size_t index;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(chosen.size());
  for (size_t i = 0; i < chosen.size(); ++i) {
    Keyed k{{}, i};
    k.keys.reserve(keys.size());
    for (const ProcessSortKey& key : keys) k.keys.push_back(ps_sort_key(key.key, chosen[i], facts));
    keyed.push_back(std::move(k));
  }
  std::stable_sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
    return process_sort_values_less(keys, a.keys, chosen[a.index].pid, b.keys, chosen[b.index].pid);
  });
  std::vector<computer::Process> sorted;
  sorted.reserve(chosen.size());
  for (Keyed& k : keyed) sorted.push_back(std::move(chosen[k.index]));
  return sorted;
}

std::vector<std::string> option_list(const ParsedOptions& parsed, char32_t letter) {
  std::vector<std::string> out;
  for (const auto& [id, value] : parsed.options) {
    if (id != letter || !value) continue;
    std::string_view rest = *value;
    for (;;) {
      const size_t comma = rest.find(',');
      const std::string_view piece = rest.substr(0, comma);
      if (!piece.empty()) out.emplace_back(piece);
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
  }
  return out;
}

size_t char_count(std::string_view text) {
  size_t count = 0;
  for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

void append_aligned(std::string& out, std::string_view text, size_t width, bool right) {
  const size_t length = char_count(text);
  const size_t pad = length < width ? width - length : 0;
  if (right) out.append(pad, ' ');
  out += text;
  if (!right) out.append(pad, ' ');
}

}  // namespace zl::shell
