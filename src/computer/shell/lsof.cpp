// lsof: the open descriptors and listening sockets of the machine's
// processes, one row each, optionally narrowed to some processes, owners or
// one path. Everything comes from the process table; the file system only
// tells directories from files and supplies inode numbers.

#include <array>

#include "common/decimal.hpp"
#include "computer/path.hpp"
#include "computer/shell/system_commands.hpp"
#include "computer/white_space.hpp"

namespace zl::shell {

namespace {

constexpr std::array<LongOption, 2> k_lsof_options = {{{"pid", U'p'}, {"user", U'u'}}};

struct Row {
  std::string fd;
  std::string_view type;
  std::string node;
  std::string name;
};

void append_row(std::string& out, std::string_view command, std::string_view pid,
                std::string_view user, const Row& row) {
  append_aligned(out, command, 12, false);
  out += ' ';
  append_aligned(out, pid, 7, true);
  out += ' ';
  append_aligned(out, user, 10, false);
  out += ' ';
  append_aligned(out, row.fd, 5, false);
  out += ' ';
  append_aligned(out, row.type, 6, false);
  out += ' ';
  append_aligned(out, row.node, 10, true);
  out += ' ';
  out += row.name;
  out += '\n';
}

Row descriptor_row(const computer::Computer& machine, const computer::Process& process,
                   uint32_t number, const computer::FileDescriptor& fd) {
  using FD = computer::FileDescriptor;
  const std::string n = std::to_string(number);
  const std::string terminal = "/dev/" + (process.tty.empty() ? std::string("?") : process.tty);
  return std::visit(
      [&](const auto& d) -> Row {
        using T = std::decay_t<decltype(d)>;
        if constexpr (std::is_same_v<T, FD::Stdin>) {
          return {n + "r", "CHR", {}, terminal};
        } else if constexpr (std::is_same_v<T, FD::Stdout> || std::is_same_v<T, FD::Stderr>) {
          return {n + "w", "CHR", {}, terminal};
        } else if constexpr (std::is_same_v<T, FD::File>) {
          const auto meta = machine.vfs.metadata(d.path, true);
          return {n + (d.writable ? "u" : "r"), meta && meta->is_dir ? "DIR" : "REG",
                  meta ? std::to_string(meta->inode) : std::string(), d.path};
        } else if constexpr (std::is_same_v<T, FD::Pipe>) {
          const std::string id = std::to_string(d.pipe);
          return {n + (d.write ? "w" : "r"), "FIFO", id,
                  "pipe:[" + id + "]" + (d.write ? " (write)" : "")};
        } else {
          return {n + "u", "IPv4", {}, d.listener};
        }
      },
      fd.value);
}

}  // namespace

CommandOutcome lsof_command(const CommandCall& call) {
  auto parsed = parse_command_options("lsof", call.operands, "n", "pu", k_lsof_options);
  if (!parsed) return CommandOutcome::finished(std::move(parsed.error()));
  std::vector<uint64_t> pids;
  for (const std::string& piece : option_list(*parsed, U'p')) {
    const auto pid = parse_decimal(piece);
    if (!pid)
      return CommandOutcome::finished(usage_error_result("lsof: option `-p` expects a pid"));
    pids.push_back(*pid);
  }
  const std::vector<std::string> users = option_list(*parsed, U'u');
  const computer::Computer& machine = call.machine;
  std::optional<std::string> filter;
  if (!parsed->operands.empty()) {
    filter = computer::normalize_path(machine.cwd, parsed->operands.front());
  }

  std::string out;
  append_row(out, "COMMAND", "PID", "USER", Row{"FD", "TYPE", "NODE", "NAME"});
  const size_t header = out.size();
  for (const computer::Process& process : machine.processes.list()) {
    if (!pids.empty() && std::find(pids.begin(), pids.end(), process.pid) == pids.end()) continue;
    if (!users.empty() && std::find(users.begin(), users.end(), process.owner) == users.end()) {
      continue;
    }
    const std::vector<std::string_view> words = computer::split_white_space(process.command);
    const std::string_view command = words.empty() ? std::string_view() : words.front();
    const std::string pid = std::to_string(process.pid);
    const auto emit = [&](const Row& row) {
      if (!filter || row.name == *filter) append_row(out, command, pid, process.owner, row);
    };
    for (const auto& [number, fd] : process.fds) emit(descriptor_row(machine, process, number, fd));
    for (const std::string& listener : process.listeners) {
      emit(Row{"LISTEN", "IPv4", {}, listener});
    }
  }
  if (out.size() == header) return CommandOutcome::finished(error_output({}, 1));
  return CommandOutcome::output(std::move(out));
}

}  // namespace zl::shell
