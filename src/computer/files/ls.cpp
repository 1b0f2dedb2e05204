// ls (also dir and get-childitem): operands that are not directories are
// listed first, in operand order, each on its own; then every directory,
// depth first with -R, each before its subdirectories.

#include <algorithm>
#include <array>
#include <deque>
#include <utility>

#include "computer/files/listing.hpp"
#include "computer/files/listing_tools.hpp"
#include "computer/path.hpp"
#include "computer/shell/support.hpp"

namespace zl::files {

namespace {

using shell::CommandOutcome;

constexpr char32_t k_color = U'\x01';
constexpr char32_t k_json = U'\x02';

constexpr std::array<shell::LongOption, 11> k_long = {{
    {"all", U'a'},
    {"almost-all", U'A'},
    {"human-readable", U'h'},
    {"reverse", U'r'},
    {"recursive", U'R'},
    {"directory", U'd'},
    {"classify", U'F'},
    {"inode", U'i'},
    {"numeric-uid-gid", U'n'},
    {"color", k_color},
    {"json", k_json},
}};

CommandOutcome fail(shell::ToolOutput out) { return CommandOutcome::finished(std::move(out)); }

bool hidden(std::string_view name) { return !name.empty() && name[0] == '.'; }

// The display text of a subdirectory: the parent's without trailing "/",
// then "/" and the name ("/" gives "/etc", "." gives "./sub").
std::string child_display(std::string_view parent, std::string_view name) {
  while (!parent.empty() && parent.back() == '/') parent.remove_suffix(1);
  std::string out;
  out.reserve(parent.size() + 1 + name.size());
  out.append(parent).append("/").append(name);
  return out;
}

// Readable and searchable by the user, then listed in byte order of names.
computer::VfsResult<std::vector<std::string>> open_directory(const computer::Computer& machine,
                                                             const std::string& path) {
  if (auto access = machine.vfs.check_access(path, machine.user, true, false, true); !access) {
    return std::unexpected(access.error());
  }
  return machine.vfs.read_dir(path);
}

// Newest first (-t) or largest first (-S); equal keys keep name order.
void sort_names(const computer::Computer& machine, const std::string& dir,
                std::vector<std::string>& names, const ListingFlags& flags) {
  if (!flags.sort_time && !flags.sort_size) return;
  std::vector<std::pair<uint64_t, std::string>> keyed;
  keyed.reserve(names.size());
  for (std::string& name : names) {
    const auto meta = machine.vfs.metadata(computer::normalize_path(dir, name), false);
    uint64_t key = 0;
    if (meta) key = flags.sort_time ? meta->modified : meta->is_dir ? 4096 : meta->size;
    keyed.emplace_back(key, std::move(name));
  }
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  for (size_t i = 0; i < names.size(); ++i) names[i] = std::move(keyed[i].second);
}

}  // namespace

CommandOutcome ls_command(const shell::CommandCall& call) {
  const computer::Computer& machine = call.machine;
  // Messages name "ls" whichever of its names was typed.
  auto parsed = shell::parse_command_options("ls", call.operands, "aAldh1FpirtSRn", "\x01", k_long);
  if (!parsed) return fail(std::move(parsed.error()));
  if (const auto color = parsed->value(k_color)) {
    static constexpr std::array<std::string_view, 5> k_accepted = {"", "no", "none", "auto",
                                                                   "never"};
    if (std::find(k_accepted.begin(), k_accepted.end(), *color) == k_accepted.end()) {
      return fail(shell::usage_error_result("ls: unsupported --color mode `" + *color + "`"));
    }
  }
  ListingFlags flags;
  flags.all = parsed->has(U'a');
  flags.almost_all = parsed->has(U'A');
  flags.long_form = parsed->has(U'l');
  flags.human = parsed->has(U'h');
  flags.classify = parsed->has(U'F');
  flags.slash = parsed->has(U'p');
  flags.reverse = parsed->has(U'r');
  flags.sort_time = parsed->has(U't');
  flags.sort_size = parsed->has(U'S');
  flags.inode = parsed->has(U'i');
  flags.numeric = parsed->has(U'n');
  flags.json = parsed->has(k_json);
  const bool as_entries = parsed->has(U'd');
  const bool recursive = parsed->has(U'R');
  const bool show_hidden = flags.all || flags.almost_all;

  std::vector<std::string> operands = std::move(parsed->operands);
  if (operands.empty()) operands.emplace_back(".");

  std::string out;
  std::deque<std::pair<std::string, std::string>> queue;  // (display, path)
  for (const std::string& operand : operands) {
    std::string path = computer::normalize_path(machine.cwd, operand);
    const auto meta = machine.vfs.metadata(path, false);
    if (!meta) {
      return fail(
          shell::failure_result("cannot access '" + operand + "': No such file or directory"));
    }
    bool is_dir = meta->is_dir;
    if (meta->is_symlink) {
      const auto target = machine.vfs.metadata(path, true);
      is_dir = target && target->is_dir;
    }
    if (is_dir && !as_entries) {
      queue.emplace_back(operand, std::move(path));
      continue;
    }
    const ListingEntry entry{operand, std::move(path)};
    render_listing(out, machine, std::span(&entry, 1), flags, false);
  }

  const bool headers = !flags.json && (queue.size() >= 2 || recursive || !out.empty());
  while (!queue.empty()) {
    auto [display, path] = std::move(queue.front());
    queue.pop_front();
    if (!out.empty()) out += '\n';
    if (headers) out.append(display).append(":\n");
    auto listed = open_directory(machine, path);
    if (!listed) return fail(shell::vfs_error_result(listed.error()));
    std::vector<std::string> names;
    names.reserve(listed->size() + 2);
    for (std::string& name : *listed) {
      if (show_hidden || !hidden(name)) names.push_back(std::move(name));
    }
    sort_names(machine, path, names, flags);
    if (flags.reverse) std::reverse(names.begin(), names.end());
    if (flags.all) {
      names.insert(names.begin(), {".", ".."});
    }
    std::vector<ListingEntry> entries;
    entries.reserve(names.size());
    for (std::string& name : names) {
      std::string entry_path = computer::normalize_path(path, name);
      entries.push_back({std::move(name), std::move(entry_path)});
    }
    render_listing(out, machine, entries, flags, true);
    // A listing of a whole large tree is refused rather than held in memory.
    if (out.size() > shell::k_max_command_output) {
      return fail(shell::failure_result("output too large"));
    }
    if (!recursive) continue;
    // Subdirectories in name order whatever the sort, read afresh; links
    // are never descended into, so the walk cannot loop.
    auto again = open_directory(machine, path);
    if (!again) return fail(shell::vfs_error_result(again.error()));
    std::vector<std::pair<std::string, std::string>> subdirs;
    for (const std::string& name : *again) {
      if (!show_hidden && hidden(name)) continue;
      std::string child = computer::normalize_path(path, name);
      const auto meta = machine.vfs.metadata(child, false);
      if (meta && meta->is_dir)
        subdirs.emplace_back(child_display(display, name), std::move(child));
    }
    queue.insert(queue.begin(), std::make_move_iterator(subdirs.begin()),
                 std::make_move_iterator(subdirs.end()));
  }
  return CommandOutcome::output(std::move(out));
}

}  // namespace zl::files
