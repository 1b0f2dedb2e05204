#include "computer/archive/rsync.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <set>
#include <utility>

#include "computer/archive/archive.hpp"
#include "computer/archive/zip_messages.hpp"
#include "computer/path.hpp"
#include "computer/shell/support.hpp"
#include "computer/shell/walk.hpp"

namespace zl::archive {

namespace {

using shell::CommandOutcome;
using shell::ToolOutput;

constexpr char32_t k_delete = 0xE000;  // --delete has no short letter

constexpr std::array<shell::LongOption, 4> k_long = {{
    {"archive", U'a'},
    {"verbose", U'v'},
    {"dry-run", U'n'},
    {"delete", k_delete},
}};

struct Options {
  bool archive = false;
  bool verbose = false;
  bool dry_run = false;
  bool remove_extra = false;
};

// What one run has gathered so far.
struct Run {
  computer::Computer& machine;
  Options options;
  uint64_t now = 0;
  std::string output;
  std::vector<std::string> transfers;
  uint64_t transferred = 0;
  uint64_t total = 0;

  CommandOutcome finish() {
    return CommandOutcome::output(rsync_summary(std::move(output), transfers, transferred, total,
                                                options.verbose, options.dry_run));
  }
};

CommandOutcome fail(ToolOutput out) { return CommandOutcome::finished(std::move(out)); }

// "host:path" and "rsync://host/..." name another machine; "C:file",
// ":x" and "./a:b" stay local.
bool is_remote(std::string_view operand) {
  if (operand.starts_with("rsync://")) return true;
  const size_t colon = operand.find(':');
  if (colon == std::string_view::npos) return false;
  const std::string_view host = operand.substr(0, colon);
  return host.size() >= 2 && host.find('/') == std::string_view::npos;
}

std::string_view base_name(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view without_trailing_slashes(std::string_view path) {
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  return path;
}

// `root` + "/" + `rel`, or `root` itself for the empty rel.
std::string below(std::string_view root, std::string_view rel) {
  if (rel.empty()) return std::string(root);
  std::string out(without_trailing_slashes(root));
  out.append("/").append(rel);
  return out;
}

// The path's part below `root`, without its leading "/".
std::string relative_to(std::string_view root, std::string_view path) {
  std::string_view rest = path.substr(std::min(root.size(), path.size()));
  if (rest.starts_with('/')) rest.remove_prefix(1);
  return std::string(rest);
}

computer::VfsResult<computer::Bytes> read_as_user(const computer::Computer& machine,
                                                  std::string_view path) {
  const auto allowed = machine.vfs.check_access(path, machine.user, true, false, false);
  if (!allowed) return std::unexpected(allowed.error());
  return machine.vfs.read_file(path);
}

bool is_directory(const computer::Vfs& vfs, std::string_view path) {
  const auto meta = vfs.metadata(path, true);
  return meta && meta->is_dir;
}

// One node of a directory transfer.
std::expected<void, ToolOutput> transfer_node(Run& run, const std::string& path,
                                              const std::string& rel, const std::string& target) {
  computer::Vfs& vfs = run.machine.vfs;
  const std::string& user = run.machine.user;
  const bool dry = run.options.dry_run;
  const auto meta = vfs.metadata(path, false);
  if (!meta) return std::unexpected(shell::vfs_error_result(meta.error()));

  if (meta->is_dir) {
    if (!rel.empty() && !is_directory(vfs, target)) run.transfers.push_back(rel + "/");
    if (dry) return {};
    const auto made = vfs.create_dir_all(target, user, run.now);
    if (!made) return std::unexpected(rsync_vfs_error(target, made.error()));
    // Mode and times follow even onto a directory that was already there.
    (void)vfs.copy_metadata(path, target, user);
    return {};
  }

  if (meta->is_symlink) {
    const auto link = vfs.read_link(path);
    if (!link) return std::unexpected(shell::vfs_error_result(link.error()));
    const auto existing = vfs.metadata(target, false);
    if (existing && existing->is_symlink) {
      const auto text = vfs.read_link(target);
      if (text && *text == *link) return {};
    }
    run.transfers.push_back(rel + " -> " + *link);
    if (dry) return {};
    if (existing) {
      const auto removed = vfs.remove(target, false, user);
      if (!removed) return std::unexpected(shell::vfs_error_result(removed.error()));
    }
    const auto made = computer::create_symlink(vfs, *link, target, user, meta->modified);
    if (!made) return std::unexpected(shell::vfs_error_result(made.error()));
    return {};
  }

  const auto bytes = read_as_user(run.machine, path);
  if (!bytes) return std::unexpected(rsync_vfs_error(path, bytes.error()));
  run.total += bytes->size();
  const auto existing = vfs.metadata(target, false);
  if (existing && !existing->is_dir && existing->size == bytes->size()) {
    const auto current = vfs.read_file(target);
    if (current && *current == *bytes) return {};
  }
  run.transfers.push_back(rel);
  if (!dry) {
    auto copied = rsync_copy_file(run.machine, path, target, user, true, run.now);
    if (!copied) return copied;
  }
  run.transferred += bytes->size();
  return {};
}

CommandOutcome transfer_directory(Run& run, std::string_view src_operand, const std::string& src,
                                  std::string_view dst_operand) {
  computer::Computer& machine = run.machine;
  if (!run.options.archive) {
    run.output.append("skipping directory ").append(src_operand).append("\n");
    return run.finish();
  }
  std::string root = computer::normalize_path(machine.cwd, dst_operand);
  if (!src_operand.ends_with('/')) root = below(root, base_name(src));
  if (!run.options.dry_run) {
    const auto made = machine.vfs.create_dir_all(root, machine.user, run.now);
    if (!made) return fail(rsync_vfs_error(root, made.error()));
  }
  std::set<std::string> seen;
  for (const shell::TreeEntry& node : shell::walk_tree(machine, src)) {
    std::string rel = relative_to(src, node.path);
    const std::string target = below(root, rel);
    seen.insert(rel);
    const auto done = transfer_node(run, node.path, rel, target);
    if (!done) return fail(done.error());
  }
  if (run.options.remove_extra) {
    std::vector<std::string> extra;
    for (const shell::TreeEntry& node : shell::walk_tree(machine, root)) {
      std::string rel = relative_to(root, node.path);
      if (!rel.empty() && !seen.contains(rel)) extra.push_back(std::move(rel));
    }
    std::sort(extra.begin(), extra.end());
    // Deepest first, so each directory is empty by the time its turn comes.
    for (auto it = extra.rbegin(); it != extra.rend(); ++it) {
      run.output.append("deleting ").append(*it).append("\n");
      if (run.options.dry_run) continue;
      const std::string path = below(root, *it);
      if (!machine.vfs.metadata(path, false)) continue;
      const auto removed = machine.vfs.remove(path, true, machine.user);
      if (!removed) return fail(rsync_vfs_error(path, removed.error()));
    }
  }
  return run.finish();
}

CommandOutcome transfer_file(Run& run, const std::string& src, std::string_view dst_operand) {
  computer::Computer& machine = run.machine;
  const std::string dst = computer::normalize_path(machine.cwd, dst_operand);
  std::string target = dst;
  if (is_directory(machine.vfs, dst) || dst_operand.ends_with('/')) {
    target = std::string(without_trailing_slashes(dst)) + "/" + std::string(base_name(src));
  }
  const auto bytes = read_as_user(machine, src);
  if (!bytes) return fail(rsync_vfs_error(src, bytes.error()));
  run.total = bytes->size();
  const auto current = machine.vfs.read_file(target);
  if (current && *current == *bytes) return run.finish();
  run.transfers.emplace_back(base_name(src));
  if (!run.options.dry_run) {
    const auto copied =
        rsync_copy_file(machine, src, target, machine.user, run.options.archive, run.now);
    if (!copied) return fail(copied.error());
  }
  run.transferred = bytes->size();
  return run.finish();
}

// A whole number written with two decimals, as the rate is shown.
std::string two_decimals(uint64_t whole) { return std::to_string(whole) + ".00"; }

std::string ratio_text(uint64_t numerator, uint64_t denominator) {
  if (denominator == 0) return "0.00";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2f",
                static_cast<double>(numerator) / static_cast<double>(denominator));
  return buffer;
}

}  // namespace

std::expected<void, shell::ToolOutput> rsync_copy_file(computer::Computer& machine,
                                                       std::string_view source,
                                                       std::string_view target,
                                                       std::string_view user, bool copy_metadata,
                                                       uint64_t now) {
  computer::Vfs& vfs = machine.vfs;
  const auto allowed = vfs.check_access(source, user, true, false, false);
  if (!allowed) return std::unexpected(rsync_vfs_error(source, allowed.error()));
  auto bytes = vfs.read_file(source);
  if (!bytes) return std::unexpected(rsync_vfs_error(source, bytes.error()));
  const size_t slash = target.rfind('/');
  const std::string parent =
      slash == std::string_view::npos || slash == 0 ? "/" : std::string(target.substr(0, slash));
  const auto made = vfs.create_dir_all(parent, user, now);
  if (!made) return std::unexpected(rsync_vfs_error(target, made.error()));
  const auto written = vfs.write_file(target, std::move(*bytes), user, now);
  if (!written) return std::unexpected(rsync_vfs_error(target, written.error()));
  if (copy_metadata) (void)vfs.copy_metadata(source, target, user);
  return {};
}

std::string rsync_summary(std::string output, std::span<const std::string> transfers,
                          uint64_t transferred, uint64_t total, bool verbose, bool dry_run) {
  if (!verbose) return output;
  uint64_t received = 0;
  for (const std::string& line : transfers) {
    output.append(line).append("\n");
    received += line.size() + 1;
  }
  output += "\n";
  const uint64_t rate = transferred + received;
  output.append("sent ").append(std::to_string(transferred)).append(" bytes  received ");
  output.append(std::to_string(received)).append(" bytes  ");
  output.append(two_decimals(rate)).append(" bytes/sec\n");
  output.append("total size is ").append(std::to_string(total)).append("  speedup is ");
  output.append(ratio_text(total, rate)).append(dry_run ? " (DRY RUN)\n" : "\n");
  return output;
}

shell::CommandOutcome run_rsync(computer::Computer& machine, std::span<const std::string> args,
                                uint64_t now) {
  auto parsed = shell::parse_command_options("rsync", args, "avn", "", k_long);
  if (!parsed) return fail(std::move(parsed.error()));
  const std::vector<std::string>& operands = parsed->operands;
  if (operands.size() != 2) {
    return fail(shell::usage_error_result("rsync: exactly one SRC and one DST are required"));
  }
  for (const std::string& operand : operands) {
    if (is_remote(operand)) {
      return fail(shell::usage_error_result(
          "rsync: " + operand +
          ": remote transfers are not simulated; this world has no rsync daemon or ssh transport"));
    }
  }
  Run run{machine, {}, now, {}, {}, 0, 0};
  run.options.archive = parsed->has(U'a');
  run.options.verbose = parsed->has(U'v');
  run.options.dry_run = parsed->has(U'n');
  run.options.remove_extra = parsed->has(k_delete);

  const std::string src = computer::normalize_path(machine.cwd, operands[0]);
  const auto meta = machine.vfs.metadata(src, false);
  if (!meta) {
    return fail(shell::failure_result("rsync: link_stat \"" + src +
                                      "\" failed: No such file or directory (2)"));
  }
  if (run.options.verbose) run.output = "sending incremental file list\n";
  if (meta->is_dir) return transfer_directory(run, operands[0], src, operands[1]);
  return transfer_file(run, src, operands[1]);
}

shell::CommandOutcome rsync_command(const shell::CommandCall& call) {
  return run_rsync(call.machine, call.operands, call.now);
}

}  // namespace zl::archive
