#include "computer/archive/zip.hpp"

#include <array>
#include <cstdio>
#include <utility>
#include <vector>

#include "common/civil.hpp"
#include "computer/archive/archive.hpp"
#include "computer/archive/member_name.hpp"
#include "computer/archive/zip_format.hpp"
#include "computer/archive/zip_messages.hpp"
#include "computer/path.hpp"
#include "computer/shell/support.hpp"
#include "computer/shell/walk.hpp"

namespace zl::archive {

namespace {

using shell::CommandOutcome;
using shell::ToolOutput;

constexpr std::array<shell::LongOption, 2> k_zip_long = {{
    {"recurse-paths", U'r'},
    {"quiet", U'q'},
}};

constexpr std::array<shell::LongOption, 4> k_unzip_long = {{
    {"list", U'l'},
    {"overwrite", U'o'},
    {"quiet", U'q'},
    {"directory", U'd'},
}};

constexpr int64_t k_epoch_unix_seconds = 1789635600;

CommandOutcome fail(ToolOutput out) { return CommandOutcome::finished(std::move(out)); }

// A file's bytes after the user's read permission is checked.
computer::VfsResult<computer::Bytes> read_as_user(const computer::Computer& machine,
                                                  const std::string& path) {
  const auto allowed = machine.vfs.check_access(path, machine.user, true, false, false);
  if (!allowed) return std::unexpected(allowed.error());
  return machine.vfs.read_file(path);
}

std::string archive_name_of(const std::string& operand) {
  if (operand.size() > 3 && operand.ends_with(".zip")) return operand;
  return operand + ".zip";
}

// The entry of one node found while adding, or the failure.
std::expected<ZipEntry, ToolOutput> entry_of(const computer::Computer& machine,
                                             const std::string& path, std::string member) {
  const computer::Vfs& vfs = machine.vfs;
  const auto meta = vfs.metadata(path, false);
  if (!meta) return std::unexpected(shell::vfs_error_result(meta.error()));
  ZipEntry entry;
  entry.mode = static_cast<uint16_t>(meta->mode & 07777);
  entry.modified_us = meta->modified;
  if (meta->is_dir) {
    entry.name = std::move(member) + "/";
    entry.is_dir = true;
    return entry;
  }
  if (meta->is_symlink) {
    // A link is stored as a file holding its target text; it is not followed.
    const auto target = vfs.read_link(path);
    if (!target) return std::unexpected(shell::vfs_error_result(target.error()));
    entry.data.assign(target->begin(), target->end());
    entry.name = std::move(member);
    return entry;
  }
  auto bytes = read_as_user(machine, path);
  if (!bytes) return std::unexpected(zip_vfs_error(member, bytes.error()));
  entry.data = std::move(*bytes);
  entry.name = std::move(member);
  return entry;
}

CommandOutcome run_zip_pack(computer::Computer& machine, std::span<const std::string> args,
                            uint64_t now) {
  auto parsed = shell::parse_command_options("zip", args, "rq", "", k_zip_long);
  if (!parsed) return fail(std::move(parsed.error()));
  const std::vector<std::string>& operands = parsed->operands;
  if (operands.size() < 2) {
    return fail(shell::usage_error_result("zip: ARCHIVE and at least one FILE are required"));
  }
  const bool recurse = parsed->has(U'r');
  const bool quiet = parsed->has(U'q');
  const std::string archive_name = archive_name_of(operands[0]);
  const std::string archive_path = computer::normalize_path(machine.cwd, archive_name);

  std::string out;
  std::vector<ZipEntry> entries;
  for (size_t i = 1; i < operands.size(); ++i) {
    const std::string& operand = operands[i];
    const std::string base = member_name(operand);
    if (base.empty()) {
      return fail(shell::usage_error_result("zip: " + operand + ": not a valid member name"));
    }
    const std::string root = computer::normalize_path(machine.cwd, operand);
    const auto meta = machine.vfs.metadata(root, false);
    if (!meta) return fail(zip_missing_file_error(operand));

    std::vector<std::string> paths;
    if (recurse && meta->is_dir) {
      for (shell::TreeEntry& node : shell::walk_tree(machine, root)) {
        paths.push_back(std::move(node.path));
      }
    } else {
      paths.push_back(root);
    }
    for (const std::string& path : paths) {
      std::string member = base;
      if (path != root) {
        std::string_view rest = std::string_view(path).substr(root.size());
        if (rest.starts_with('/')) rest.remove_prefix(1);
        member.append("/").append(rest);
      }
      auto entry = entry_of(machine, path, std::move(member));
      if (!entry) return fail(std::move(entry.error()));
      if (!quiet) out.append("  adding: ").append(entry->name).append(" (stored 0%)\n");
      entries.push_back(std::move(*entry));
    }
  }
  if (const auto too_big = zip_capacity_error(entries)) {
    return fail(shell::failure_result("zip: " + archive_name + ": " + *too_big));
  }
  const auto written = machine.vfs.write_file(archive_path, write_zip(entries), machine.user, now);
  if (!written) return fail(zip_vfs_error(archive_name, written.error()));
  return CommandOutcome::output(std::move(out));
}

// `value` right-aligned in nine columns (wider values keep every digit).
std::string right9(uint64_t value) {
  std::string digits = std::to_string(value);
  if (digits.size() < 9) digits.insert(0, 9 - digits.size(), ' ');
  return digits;
}

// "YYYY-MM-DD HH:MM" of a world time, UTC.
std::string listing_time(uint64_t world_us) {
  const int64_t seconds = static_cast<int64_t>(world_us / 1000000) + k_epoch_unix_seconds;
  const CivilDate date = civil_from_days(seconds / 86400);
  const int64_t of_day = seconds % 86400;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02u %02lld:%02lld",
                static_cast<long long>(date.year), date.month, date.day,
                static_cast<long long>(of_day / 3600), static_cast<long long>(of_day / 60 % 60));
  return buffer;
}

void append_listing(std::string& out, std::span<const ZipEntry* const> selected) {
  out += "  Length      Date    Time    Name\n";
  out += "---------  ---------- -----   ----\n";
  uint64_t total = 0;
  for (const ZipEntry* entry : selected) {
    total += entry->data.size();
    out.append(right9(entry->data.size()))
        .append("  ")
        .append(listing_time(entry->modified_us))
        .append("   ")
        .append(entry->name)
        .append("\n");
  }
  out += "---------                     -------\n";
  out.append(right9(total)).append(21, ' ').append(std::to_string(selected.size()));
  out.append(selected.size() == 1 ? " file\n" : " files\n");
}

// Whether the member would land outside the destination: an absolute or
// drive-style name, or a ".." component, with "\" read as "/".
bool escapes_destination(std::string_view name) {
  std::string unified(name);
  for (char& c : unified) {
    if (c == '\\') c = '/';
  }
  if (unified.starts_with('/')) return true;
  if (unified.size() >= 2 && unified[1] == ':') return true;
  size_t start = 0;
  while (start <= unified.size()) {
    size_t slash = unified.find('/', start);
    if (slash == std::string::npos) slash = unified.size();
    if (std::string_view(unified).substr(start, slash - start) == "..") return true;
    start = slash + 1;
  }
  return false;
}

// Writes one entry below `destination`; appends its line unless quiet.
std::expected<void, ToolOutput> extract_entry(computer::Computer& machine, const ZipEntry& entry,
                                              const std::string& destination, bool overwrite,
                                              bool quiet, uint64_t now, std::string& out) {
  computer::Vfs& vfs = machine.vfs;
  const std::string& name = entry.name;
  if (escapes_destination(name)) {
    return std::unexpected(shell::failure_result(
        "unzip: " + name + ": refusing a member that escapes the destination"));
  }
  const std::string target = computer::normalize_path(destination, name);
  if (entry.is_dir) {
    if (!quiet) out.append("   creating: ").append(name).append("\n");
    const auto made = vfs.create_dir_all(target, machine.user, entry.modified_us);
    if (!made) return std::unexpected(unzip_vfs_error(name, made.error()));
    (void)vfs.set_mode(target, entry.mode, machine.user);
    return {};
  }
  if (!overwrite && vfs.resolve(target, true)) {
    return std::unexpected(
        shell::failure_result("unzip: " + name + " already exists; use -o to overwrite"));
  }
  const auto parent = vfs.create_dir_all(computer::parent_path(target), machine.user, now);
  if (!parent) return std::unexpected(unzip_vfs_error(name, parent.error()));
  if (!quiet) {
    out.append(entry.deflated ? "   inflating: " : "  extracting: ").append(name).append("\n");
  }
  const auto written = vfs.write_file(target, entry.data, machine.user, entry.modified_us);
  if (!written) return std::unexpected(unzip_vfs_error(name, written.error()));
  (void)vfs.set_mode(target, entry.mode, machine.user);
  (void)vfs.set_times(target, entry.modified_us, entry.modified_us, machine.user, now, true);
  return {};
}

CommandOutcome run_unzip(computer::Computer& machine, std::span<const std::string> args,
                         uint64_t now) {
  auto parsed = shell::parse_command_options("unzip", args, "loq", "d", k_unzip_long);
  if (!parsed) return fail(std::move(parsed.error()));
  const std::vector<std::string>& operands = parsed->operands;
  if (operands.empty()) return fail(shell::usage_error_result("unzip: an ARCHIVE is required"));
  const std::string& typed = operands[0];
  const std::string archive_path = computer::normalize_path(machine.cwd, typed);
  const auto bytes = read_as_user(machine, archive_path);
  if (!bytes) {
    return fail(shell::failure_result("unzip: cannot find or open " + typed + ", " + typed +
                                      ".zip or " + typed + ".ZIP."));
  }
  const auto entries = read_zip(*bytes);
  if (!entries) return fail(shell::failure_result("unzip: " + typed + ": " + entries.error()));

  std::vector<const ZipEntry*> selected;
  for (const ZipEntry& entry : *entries) {
    bool wanted = operands.size() == 1;
    for (size_t i = 1; i < operands.size() && !wanted; ++i) wanted = operands[i] == entry.name;
    if (wanted) selected.push_back(&entry);
  }

  std::string out = "Archive:  " + archive_path + "\n";
  if (parsed->has(U'l')) {
    append_listing(out, selected);
    return CommandOutcome::output(std::move(out));
  }
  std::string destination = computer::normalize_path(machine.cwd, ".");
  if (const auto dir = parsed->value(U'd')) {
    destination = computer::normalize_path(machine.cwd, *dir);
    const auto made = machine.vfs.create_dir_all(destination, machine.user, now);
    if (!made) return fail(unzip_vfs_error(destination, made.error()));
  }
  const bool quiet = parsed->has(U'q');
  if (quiet) out.clear();
  const bool overwrite = parsed->has(U'o');
  for (const ZipEntry* entry : selected) {
    const auto done = extract_entry(machine, *entry, destination, overwrite, quiet, now, out);
    if (!done) return fail(done.error());
  }
  return CommandOutcome::output(std::move(out));
}

}  // namespace

shell::CommandOutcome run_zip(computer::Computer& machine, std::string_view name,
                              std::span<const std::string> args, uint64_t now) {
  if (name == "zip") return run_zip_pack(machine, args, now);
  return run_unzip(machine, args, now);
}

shell::CommandOutcome zip_command(const shell::CommandCall& call) {
  // The table matches names case-insensitively, so "ZIP" reaches this row too.
  return run_zip(call.machine, call.lname, call.operands, call.now);
}

}  // namespace zl::archive
