#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "common/error.hpp"
#include "computer/archive/archive.hpp"
#include "computer/awk/command.hpp"
#include "computer/files/file_commands.hpp"
#include "computer/find/find.hpp"
#include "computer/git/git.hpp"
#include "computer/sed/sed.hpp"
#include "computer/shell/dispatch.hpp"
#include "computer/shell/search_commands.hpp"
#include "computer/shell/system_commands.hpp"

namespace zl::shell {

namespace {

// Names that count as installed on every machine, file or no file (the
// program search and `which` ask); the lookup below uses a sorted copy.
constexpr std::array<std::string_view, 130> k_known = {
    ":",         "apps",     "[",           "[[",         "apt",       "apt-get",       "awk",
    "base64",    "basename", "bash",        "break",      "brew",      "cat",           "cd",
    "chgrp",     "chmod",    "chown",       "clear",      "cmp",       "comm",          "continue",
    "cp",        "curl",     "cut",         "date",       "df",        "diff",          "dirname",
    "du",        "echo",     "env",         "exit",       "expand",    "export",        "false",
    "file",      "find",     "free",        "fold",       "getopts",   "gio",           "git",
    "grep",      "gunzip",   "gzip",        "head",       "hexdump",   "hostname",      "install",
    "ip",        "join",     "kill",        "ln",         "local",     "lsof",          "ls",
    "md5sum",    "mkdir",    "mv",          "nl",         "node",      "npm",           "nproc",
    "pgrep",     "od",       "paste",       "pip",        "pkill",     "printenv",      "printf",
    "ps",        "pwd",      "python",      "python3",    "read",      "readlink",      "realpath",
    "return",    "rev",      "rm",          "rmdir",      "rsync",     "sed",           "seq",
    "service",   "sh",       "sha1sum",     "sha256sum",  "shift",     "shuf",          "sleep",
    "sort",      "source",   "split",       "sqlbox3",    "stat",      "strings",       "sudo",
    "systemctl", "tail",     "tee",         "tar",        "test",      "top",           "touch",
    "tr",        "trash",    "trash-empty", "trash-list", "trash-put", "trash-restore", "true",
    "truncate",  "umask",    "uname",       "unexpand",   "uniq",      "unset",         "unzip",
    "uptime",    "wc",       "wget",        "which",      "whoami",    "xdg-open",      "xargs",
    "xxd",       "yes",      "zcat",        "zip",
};

constexpr std::array<std::string_view, k_known.size()> sorted_known() {
  auto names = k_known;
  std::sort(names.begin(), names.end());
  return names;
}
constexpr auto k_known_sorted = sorted_known();

constexpr bool all_distinct() {
  for (size_t i = 1; i < k_known_sorted.size(); ++i) {
    if (k_known_sorted[i - 1] == k_known_sorted[i]) return false;
  }
  return true;
}
static_assert(all_distinct(), "a known command is listed twice");

// Every family's rows in one sorted list, built on first use. A name that two
// families claim is a programming error caught by the first command run.
std::vector<CommandEntry> merged_table() {
  std::vector<CommandEntry> rows;
  for (const std::span<const CommandEntry> family :
       {environment_commands(), output_commands(), process_commands(), service_commands(),
        http_commands(), script_commands(), package_commands(), files::listing_commands(),
        files::copy_commands(), search_commands(), system_commands(), sed::sed_commands(),
        find::find_commands(), awk::awk_commands(), archive::archive_commands(),
        git::git_commands()}) {
    rows.insert(rows.end(), family.begin(), family.end());
  }
  std::sort(rows.begin(), rows.end(),
            [](const CommandEntry& a, const CommandEntry& b) { return a.name < b.name; });
  for (size_t i = 1; i < rows.size(); ++i) {
    if (rows[i - 1].name == rows[i].name) {
      panic("command table: two rows for " + std::string(rows[i].name));
    }
  }
  return rows;
}

}  // namespace

std::span<const std::string_view> known_commands() { return k_known; }

bool is_known_command(std::string_view lower_name) {
  return std::binary_search(k_known_sorted.begin(), k_known_sorted.end(), lower_name);
}

std::span<const CommandEntry> command_table() {
  static const std::vector<CommandEntry> table = merged_table();
  return table;
}

const CommandEntry* find_command(std::string_view lower_name) {
  const std::span<const CommandEntry> table = command_table();
  const auto it = std::lower_bound(
      table.begin(), table.end(), lower_name,
      [](const CommandEntry& row, std::string_view name) { return row.name < name; });
  return it != table.end() && it->name == lower_name ? &*it : nullptr;
}

}  // namespace zl::shell
