// mkdir (also md) creates directories, rmdir removes empty ones; both act
// as the machine's user.

#include <array>

#include "computer/files/listing_tools.hpp"
#include "computer/path.hpp"
#include "computer/shell/support.hpp"
#include "computer/shell/tables.hpp"

namespace zl::files {

namespace {

using shell::CommandOutcome;

constexpr char32_t k_ignore_non_empty = U'\x01';

constexpr std::array<shell::LongOption, 3> k_mkdir_long = {{
    {"parents", U'p'},
    {"verbose", U'v'},
    {"mode", U'm'},
}};
constexpr std::array<shell::LongOption, 3> k_rmdir_long = {{
    {"parents", U'p'},
    {"verbose", U'v'},
    {"ignore-fail-on-non-empty", k_ignore_non_empty},
}};

CommandOutcome fail(shell::ToolOutput out) { return CommandOutcome::finished(std::move(out)); }

// The display text one level up: trailing "/" dropped, then cut before
// the last "/"; nothing when no "/" is left or the cut leaves nothing.
std::optional<std::string> display_parent(std::string_view display) {
  while (!display.empty() && display.back() == '/') display.remove_suffix(1);
  const size_t slash = display.rfind('/');
  if (slash == std::string_view::npos || slash == 0) return std::nullopt;
  return std::string(display.substr(0, slash));
}

shell::ToolOutput remove_failure(std::string_view display, std::string_view reason) {
  return shell::failure_result("failed to remove '" + std::string(display) +
                               "': " + std::string(reason));
}

}  // namespace

CommandOutcome mkdir_command(const shell::CommandCall& call) {
  computer::Computer& machine = call.machine;
  auto parsed = shell::parse_command_options("mkdir", call.operands, "pv", "m", k_mkdir_long);
  if (!parsed) return fail(std::move(parsed.error()));
  if (parsed->operands.empty()) return fail(shell::usage_error_result("mkdir: missing operand"));
  const bool parents = parsed->has(U'p');
  const bool verbose = parsed->has(U'v');
  std::optional<shell::ParsedMode> mode;
  if (const auto text = parsed->value(U'm')) {
    auto parsed_mode = shell::parse_mode(*text);
    if (!parsed_mode) return fail(shell::usage_error_result("mkdir: invalid mode '" + *text + "'"));
    mode = std::move(*parsed_mode);
  }

  std::string out;
  for (const std::string& operand : parsed->operands) {
    const std::string path = computer::normalize_path(machine.cwd, operand);
    if (!parents) {
      if (machine.vfs.metadata(path, false)) {
        return fail(
            shell::failure_result("cannot create directory '" + operand + "': File exists"));
      }
      if (!machine.vfs.resolve(computer::parent_path(path), true)) {
        return fail(shell::failure_result("cannot create directory '" + operand +
                                          "': No such file or directory"));
      }
    } else if (const auto existing = machine.vfs.metadata(path, true);
               existing && existing->is_dir) {
      continue;
    }
    if (auto made = machine.vfs.create_dir_all(path, machine.user, call.now); !made) {
      return fail(shell::vfs_error_result(made.error()));
    }
    if (mode) {
      const auto meta = machine.vfs.metadata(path, false);
      if (!meta) return fail(shell::vfs_error_result(meta.error()));
      const auto bits = static_cast<uint16_t>(shell::apply_mode(*mode, meta->mode & 07777, true));
      if (auto set = machine.vfs.set_mode(path, bits, machine.user); !set) {
        return fail(shell::vfs_error_result(set.error()));
      }
    }
    if (verbose) out.append("created directory '").append(operand).append("'\n");
  }
  return CommandOutcome::output(std::move(out));
}

CommandOutcome rmdir_command(const shell::CommandCall& call) {
  computer::Computer& machine = call.machine;
  auto parsed = shell::parse_command_options("rmdir", call.operands, "pv", "", k_rmdir_long);
  if (!parsed) return fail(std::move(parsed.error()));
  if (parsed->operands.empty()) return fail(shell::usage_error_result("rmdir: missing operand"));
  const bool parents = parsed->has(U'p');
  const bool verbose = parsed->has(U'v');
  const bool ignore_non_empty = parsed->has(k_ignore_non_empty);

  std::string out;
  for (const std::string& operand : parsed->operands) {
    std::string path = computer::normalize_path(machine.cwd, operand);
    std::string display = operand;
    while (true) {
      const auto meta = machine.vfs.metadata(path, false);
      if (!meta) return fail(remove_failure(display, "No such file or directory"));
      if (!meta->is_dir) return fail(remove_failure(display, "Not a directory"));
      if (const auto names = machine.vfs.read_dir(path); names && !names->empty()) {
        if (ignore_non_empty) break;
        return fail(remove_failure(display, "Directory not empty"));
      }
      if (auto removed = machine.vfs.remove(path, false, machine.user); !removed) {
        return fail(remove_failure(display, removed.error().display()));
      }
      if (verbose) out.append("removing directory, '").append(display).append("'\n");
      // With -p each parent named in the operand goes too, never "/".
      if (!parents || path == "/") break;
      std::string parent_path = computer::parent_path(path);
      std::optional<std::string> parent_display = display_parent(display);
      if (!parent_display || parent_path == "/") break;
      path = std::move(parent_path);
      display = std::move(*parent_display);
    }
  }
  return CommandOutcome::output(std::move(out));
}

}  // namespace zl::files
