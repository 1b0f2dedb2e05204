#pragma once
// The system-information family of the command table (ps, top, free, df,
// du, ip, apps, date, which, lsof) and the process-listing model that ps
// and top share: cell texts, sort keys, selection and order.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "computer/computer.hpp"
#include "computer/shell/dispatch.hpp"
#include "computer/shell/support.hpp"

namespace zl::shell {

// ps, get-process, top, free, df, du, ip, apps, date, which, lsof.
std::span<const CommandEntry> system_commands();

CommandOutcome ps_command(const CommandCall& call);
CommandOutcome top_command(const CommandCall& call);
CommandOutcome free_command(const CommandCall& call);
CommandOutcome df_command(const CommandCall& call);
CommandOutcome du_command(const CommandCall& call);
CommandOutcome ip_command(const CommandCall& call);
CommandOutcome apps_command(const CommandCall& call);
CommandOutcome date_command(const CommandCall& call);
CommandOutcome which_command(const CommandCall& call);
CommandOutcome lsof_command(const CommandCall& call);

// --- process listing ---------------------------------------------------------

// The program of a command line: the first white-space separated word that
// holds no "=", cut after its last "/" or "\"; empty when there is none.
std::string_view program_name(std::string_view command);

// The facts of a machine that the process cells read besides the process.
struct ProcessFacts {
  uint64_t memory_bytes = 0;
  uint32_t uid = 0;
  uint64_t now = 0;
};
ProcessFacts process_facts(const computer::Computer& machine, uint64_t now);

// The one-letter state: R, S, T, Z (ended processes all read Z).
char process_state_letter(const computer::ProcessState& state);

// The text of one column (a canonical key) for one process; empty for an
// unknown key.
std::string ps_cell(std::string_view key, const computer::Process& process,
                    const ProcessFacts& facts);

// What a column orders by: numeric columns by the number (text empty), the
// others by their cell text (number 0).
struct ProcessOrderKey {
  uint64_t number = 0;
  std::string text;
};
ProcessOrderKey ps_sort_key(std::string_view key, const computer::Process& process,
                            const ProcessFacts& facts);

struct ProcessSortKey {
  bool descending = false;
  std::string key;  // canonical column key
};

// The processes to list, in listing order: every live process in pid order,
// filtered by the pid list, then the user list (or, with neither and not
// `every`, the machine's user), then stably sorted by the keys with ties in
// pid order.
std::vector<computer::Process> select_processes(const computer::Computer& machine, uint64_t now,
                                                bool every, std::span<const uint64_t> pids,
                                                std::span<const std::string> users,
                                                std::span<const ProcessSortKey> keys);

// Every value of the option `letter` split at ",", empty pieces skipped.
std::vector<std::string> option_list(const ParsedOptions& parsed, char32_t letter);

// Number of characters (code points) of a UTF-8 text.
size_t char_count(std::string_view text);
// The text padded with spaces to `width` characters, on the left
// (right-aligned) or on the right; longer texts stay whole.
void append_aligned(std::string& out, std::string_view text, size_t width, bool right);

}  // namespace zl::shell
