// free and df: the machine's memory and its one file system, read from the
// hardware record, the process table and the file tree.

#include <array>

#include "common/arith.hpp"
#include "computer/files/display.hpp"
#include "computer/path.hpp"
#include "computer/shell/system_commands.hpp"
#include "computer/shell/walk.hpp"

namespace zl::shell {

namespace {

constexpr std::array<LongOption, 5> k_free_options = {
    {{"bytes", U'b'}, {"kibi", U'k'}, {"mebi", U'm'}, {"gibi", U'g'}, {"human", U'h'}}};
constexpr std::array<LongOption, 2> k_df_options = {
    {{"human-readable", U'h'}, {"print-type", U'T'}}};

constexpr uint64_t k_block = 4096;

// A byte count in the unit the options chose: -h beats -b, -b beats -m,
// -m beats -g; KiB otherwise.
std::string unit_text(const ParsedOptions& parsed, uint64_t bytes) {
  if (parsed.has(U'h')) {
    std::string text = files::human_size(bytes);
    const char last = text.back();
    text += last >= '0' && last <= '9' ? 'B' : 'i';
    return text;
  }
  if (parsed.has(U'b')) return std::to_string(bytes);
  if (parsed.has(U'm')) return std::to_string(bytes >> 20);
  if (parsed.has(U'g')) return std::to_string(bytes >> 30);
  return std::to_string(bytes >> 10);
}

uint64_t rounded_to_blocks(uint64_t bytes) {
  const uint64_t rest = bytes % k_block;
  return rest == 0 ? bytes : saturating_add(bytes, k_block - rest);
}

}  // namespace

CommandOutcome free_command(const CommandCall& call) {
  auto parsed = parse_command_options("free", call.operands, "bkmgh", "", k_free_options);
  if (!parsed) return CommandOutcome::finished(std::move(parsed.error()));
  if (!parsed->operands.empty()) {
    return CommandOutcome::finished(
        usage_error_result("free: unsupported operand `" + parsed->operands.front() + "`"));
  }
  const uint64_t total = call.machine.hardware.memory_bytes;
  uint64_t used = 0;
  for (const computer::Process& p : call.machine.processes.list()) {
    used = saturating_add(used, p.rss_bytes);
  }
  used = std::min(used, total);
  const uint64_t free = total - used;

  std::string out(15, ' ');
  for (const std::string_view head :
       {"total", "used", "free", "shared", "buff/cache", "available"}) {
    append_aligned(out, head, 12, true);
  }
  out += "\n";
  append_aligned(out, "Mem:", 15, false);
  for (const uint64_t amount : {total, used, free, uint64_t{0}, uint64_t{0}, free}) {
    append_aligned(out, unit_text(*parsed, amount), 12, true);
  }
  out += "\n";
  append_aligned(out, "Swap:", 15, false);
  for (int i = 0; i < 3; ++i) append_aligned(out, unit_text(*parsed, 0), 12, true);
  out += "\n";
  return CommandOutcome::output(std::move(out));
}

CommandOutcome df_command(const CommandCall& call) {
  auto parsed = parse_command_options("df", call.operands, "hkT", "", k_df_options);
  if (!parsed) return CommandOutcome::finished(std::move(parsed.error()));
  const computer::Computer& machine = call.machine;
  for (const std::string& operand : parsed->operands) {
    if (!machine.vfs.metadata(computer::normalize_path(machine.cwd, operand), false)) {
      return CommandOutcome::finished(failure_result(operand + ": No such file or directory"));
    }
  }
  uint64_t used = 0;
  for (const TreeEntry& entry : walk_tree(machine, "/")) {
    used = saturating_add(used, rounded_to_blocks(entry.size));
  }
  const uint64_t disk = machine.hardware.disk_bytes;
  const uint64_t available = disk > used ? disk - used : 0;
  uint64_t percent = 0;
  if (disk != 0) {
    const uint64_t hundredth = disk / 100 + (disk % 100 != 0);
    percent = std::min<uint64_t>(used / hundredth + (used % hundredth != 0), 100);
  }
  const bool human = parsed->has(U'h');
  const bool typed = parsed->has(U'T');
  const auto size = [human](uint64_t bytes) {
    return human ? files::human_size(bytes) : std::to_string(bytes / 1024);
  };

  std::string out = "Filesystem     ";
  if (typed) out += "Type     ";
  append_aligned(out, human ? "Size" : "1K-blocks", 10, true);
  out += ' ';
  append_aligned(out, "Used", 10, true);
  out += ' ';
  append_aligned(out, human ? "Avail" : "Available", 10, true);
  out += " Use% Mounted on\n";
  append_aligned(out, machine.hardware.device, 14, false);
  out += ' ';
  if (typed) out += "ext4     ";
  append_aligned(out, size(disk), 10, true);
  out += ' ';
  append_aligned(out, size(used), 10, true);
  out += ' ';
  append_aligned(out, size(available), 10, true);
  out += ' ';
  append_aligned(out, std::to_string(percent), 3, true);
  out += "% /\n";
  return CommandOutcome::output(std::move(out));
}

}  // namespace zl::shell
