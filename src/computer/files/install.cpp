// install: copies files into place with given permission bits, or creates
// directories with them.

#include <array>

#include "computer/files/copy_commands.hpp"
#include "computer/files/plan.hpp"
#include "computer/path.hpp"
#include "computer/shell/support.hpp"
#include "computer/shell/tables.hpp"

namespace zl::files {

namespace {

constexpr std::array<shell::LongOption, 6> k_install_long = {{
    {"directory", U'd'},
    {"verbose", U'v'},
    {"preserve-timestamps", U'p'},
    {"mode", U'm'},
    {"target-directory", U't'},
    {"no-target-directory", U'T'},
}};

// The mode applied to the node's bits as they are now.
std::expected<void, shell::ToolOutput> apply_mode_to(computer::Computer& machine,
                                                     const std::string& path,
                                                     const shell::ParsedMode& mode, bool is_dir) {
  const computer::Metadata meta = ZL_TRY(as_command(machine.vfs.metadata(path, false)));
  const auto bits = static_cast<uint16_t>(shell::apply_mode(mode, meta.mode, is_dir) & 07777);
  return as_command(machine.vfs.set_mode(path, bits, machine.user));
}

std::expected<std::string, shell::ToolOutput> install_directories(
    const shell::CommandCall& call, const shell::ParsedOptions& parsed,
    const shell::ParsedMode& mode) {
  computer::Computer& machine = call.machine;
  OutputLines out;
  for (const std::string& operand : parsed.operands) {
    const std::string path = computer::normalize_path(machine.cwd, operand);
    ZL_TRY(as_command(machine.vfs.create_dir_all(path, machine.user, call.now)));
    ZL_TRY(apply_mode_to(machine, path, mode, true));
    if (parsed.has(U'v')) out.add({"creating directory '", operand, "'"});
  }
  return out.take();
}

std::expected<std::string, shell::ToolOutput> install_files(const shell::CommandCall& call,
                                                            const shell::ParsedOptions& parsed,
                                                            const shell::ParsedMode& mode) {
  computer::Computer& machine = call.machine;
  computer::Vfs& vfs = machine.vfs;
  const DestinationPlan plan =
      ZL_TRY(plan_destination(machine, "install", parsed, parsed.operands));
  OutputLines out;
  for (const std::string& operand : plan.sources) {
    const std::string source = computer::normalize_path(machine.cwd, operand);
    const std::string destination = destination_for(plan, source);
    if (parsed.has(U'D')) {
      ZL_TRY(as_command(vfs.create_dir_all(parent_path(destination), machine.user, call.now)));
    }
    // Whatever keeps the source from being read, the user is told it is
    // not there.
    const bool readable = vfs.check_access(source, machine.user, true, false, false).has_value();
    auto bytes = readable ? vfs.read_file(source) : computer::VfsResult<computer::Bytes>();
    if (!readable || !bytes) {
      return std::unexpected(
          shell::failure_result("cannot stat '" + operand + "': No such file or directory"));
    }
    ZL_TRY(as_command(vfs.write_file(destination, std::move(*bytes), machine.user, call.now)));
    if (parsed.has(U'p')) ZL_TRY(as_command(vfs.copy_metadata(source, destination, machine.user)));
    ZL_TRY(apply_mode_to(machine, destination, mode, false));
    if (parsed.has(U'v')) out.add({"'", operand, "' -> '", destination, "'"});
  }
  return out.take();
}

}  // namespace

shell::CommandOutcome run_install(const shell::CommandCall& call) {
  auto parsed =
      shell::parse_command_options("install", call.operands, "dDvpT", "mt", k_install_long);
  if (!parsed) return shell::CommandOutcome::finished(std::move(parsed.error()));
  shell::ParsedMode mode{uint16_t{0755}};
  if (const auto text = parsed->value(U'm')) {
    auto read = shell::parse_mode(*text);
    if (!read) {
      return shell::CommandOutcome::finished(
          shell::usage_error_result("install: invalid mode '" + *text + "'"));
    }
    mode = std::move(*read);
  }
  auto done = parsed->has(U'd') ? install_directories(call, *parsed, mode)
                                : install_files(call, *parsed, mode);
  if (!done) return shell::CommandOutcome::finished(std::move(done.error()));
  return shell::CommandOutcome::output(std::move(*done));
}

}  // namespace zl::files
