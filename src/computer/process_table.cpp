#include "computer/process_table.hpp"

#include <array>
#include <charconv>
#include <cstdint>
#include <type_traits>

#include "computer/white_space.hpp"

namespace zl::computer {

namespace {

constexpr uint64_t k_mib = 1024 * 1024;

}  // namespace

std::string_view ProcessState::name() const {
  static constexpr std::array<std::string_view, 5> names{"Running", "Sleeping", "Stopped", "Zombie",
                                                         "Exited"};
  return names[value.index()];
}

std::string_view to_string(SignalDisposition disposition) {
  switch (disposition) {
    case SignalDisposition::Default:
      return "Default";
    case SignalDisposition::Ignore:
      return "Ignore";
    case SignalDisposition::Notify:
      return "Notify";
  }
  return "Default";
}

ProcessTable::ProcessTable() {
  Process init;
  init.pid = 1;
  init.parent = 0;
  init.group = 1;
  init.owner = "root";
  init.command = "init";
  init.rss_bytes = rss_for_command("init");
  processes.mut().emplace(1, std::move(init));
}

const Process* ProcessTable::find(uint64_t pid) const {
  const auto it = processes->find(pid);
  return it == processes->end() ? nullptr : &it->second;
}

size_t ProcessTable::reap_exited() {
  std::vector<uint64_t> gone;
  for (const auto& [pid, process] : *processes) {
    if (std::holds_alternative<ProcessState::Exited>(process.state.value)) gone.push_back(pid);
  }
  if (gone.empty()) return 0;  // reading only: keep sharing the map
  auto& map = processes.mut();
  for (const uint64_t pid : gone) map.erase(pid);
  return gone.size();
}

uint64_t ProcessTable::spawn(uint64_t parent, std::string_view owner, std::string_view command,
                             uint64_t now, std::string_view tty) {
  reap_exited();
  const uint64_t pid = next_pid;
  ++next_pid;  // u64 counted up by one per process: cannot run out
  const Process* parent_process = find(parent);
  if (parent_process == nullptr) {
    parent = 1;
    parent_process = find(1);
  }
  Process process;
  process.pid = pid;
  process.parent = parent;
  process.group = pid;
  process.owner = std::string(owner);
  process.command = std::string(command);
  process.started = now;
  if (parent_process != nullptr && !parent_process->fds.empty()) {
    process.fds = parent_process->fds;
  } else {
    process.fds = {{0, FileDescriptor{FileDescriptor::Stdin{}}},
                   {1, FileDescriptor{FileDescriptor::Stdout{}}},
                   {2, FileDescriptor{FileDescriptor::Stderr{}}}};
  }
  process.tty = std::string(tty);
  process.rss_bytes = rss_for_command(command);
  processes.mut().emplace(pid, std::move(process));
  return pid;
}

std::expected<void, std::string> ProcessTable::bind_listener(uint64_t pid,
                                                             std::string_view listener) {
  const Process* process = find(pid);
  if (process == nullptr) return std::unexpected(std::string("no such process"));
  if (!process->state.alive()) return std::unexpected(std::string("process exited"));
  processes.mut().at(pid).listeners.insert(std::string(listener));
  return {};
}

uint64_t rss_for_command(std::string_view command) {
  // The first word that is not an assignment. Scanned in place: a shell
  // line's command text can be a whole script, and only its start matters.
  std::string_view word;
  std::string_view rest = command;
  while (!rest.empty()) {
    if (const size_t space = white_space_at(rest)) {
      rest.remove_prefix(space);
      continue;
    }
    size_t end = 0;
    while (end < rest.size() && white_space_at(rest.substr(end)) == 0) ++end;
    const std::string_view w = rest.substr(0, end);
    rest.remove_prefix(end);
    if (w.find('=') == std::string_view::npos) {
      word = w;
      break;
    }
  }
  const size_t cut = word.find_last_of("/\\");
  const std::string_view base = cut == std::string_view::npos ? word : word.substr(cut + 1);
  if (base == "sh" || base == "bash" || base == "sudo" || base == "winsh" || base == "winshell") {
    return 3 * k_mib;
  }
  if (base == "sqlbox3") return 6 * k_mib;
  if (base == "git") return 8 * k_mib;
  if (base == "service") return 24 * k_mib;
  if (base == "python" || base == "python3" || base == "python3.12") return 28 * k_mib;
  if (base == "node" || base == "node24") return 48 * k_mib;
  return 2 * k_mib;
}

}  // namespace zl::computer

namespace zl::computer {

namespace {

constexpr std::string_view k_no_such_process = "no such process";

std::unexpected<std::string> refuse(std::string_view message) {
  return std::unexpected(std::string(message));
}

bool is_dead(const Process& p) { return !p.state.alive(); }

}  // namespace

bool ProcessState::operator==(const ProcessState& other) const {
  if (value.index() != other.value.index()) return false;
  return std::visit(
      [&](const auto& a) {
        using T = std::decay_t<decltype(a)>;
        const T& b = std::get<T>(other.value);
        if constexpr (std::is_same_v<T, Sleeping>) return a.until == b.until;
        if constexpr (std::is_same_v<T, Zombie> || std::is_same_v<T, Exited>)
          return a.code == b.code;
        return true;
      },
      value);
}

bool FileDescriptor::operator==(const FileDescriptor& other) const {
  if (value.index() != other.value.index()) return false;
  return std::visit(
      [&](const auto& a) {
        using T = std::decay_t<decltype(a)>;
        const T& b = std::get<T>(other.value);
        if constexpr (std::is_same_v<T, File>)
          return a.path == b.path && a.offset == b.offset && a.writable == b.writable;
        if constexpr (std::is_same_v<T, Pipe>) return a.pipe == b.pipe && a.write == b.write;
        if constexpr (std::is_same_v<T, Socket>) return a.listener == b.listener;
        return true;
      },
      value);
}

std::expected<std::vector<std::string>, std::string> ProcessTable::terminate(uint64_t pid,
                                                                             int32_t status,
                                                                             uint64_t time) {
  if (pid == 1) return refuse("cannot terminate init");
  const Process* found = find(pid);
  if (found == nullptr) return refuse(k_no_such_process);
  if (is_dead(*found)) return std::vector<std::string>{};

  auto& map = processes.mut();
  Process& process = map.at(pid);
  if (process.parent == 1) {
    process.state.value = ProcessState::Exited{status};
  } else {
    process.state.value = ProcessState::Zombie{status};
  }
  process.ended = time;
  process.fds.clear();
  std::vector<std::string> released(process.listeners.begin(), process.listeners.end());
  process.listeners.clear();

  for (auto& [other_pid, other] : map) {
    if (other.parent != pid || other_pid == pid) continue;
    other.parent = 1;
    if (const auto* zombie = std::get_if<ProcessState::Zombie>(&other.state.value)) {
      other.state.value = ProcessState::Exited{zombie->code};
    }
  }
  return released;
}

std::vector<Process> ProcessTable::list() const {
  std::vector<Process> out;
  for (const auto& [pid, process] : *processes) {
    if (!std::holds_alternative<ProcessState::Exited>(process.state.value)) out.push_back(process);
  }
  return out;
}

std::expected<std::optional<int32_t>, std::string> ProcessTable::wait_child(uint64_t child,
                                                                            uint64_t parent) {
  const Process* found = find(child);
  if (found == nullptr) return refuse(k_no_such_process);
  if (found->parent != parent) return refuse("not a child");
  if (found->state.alive()) return std::optional<int32_t>{};
  int32_t code = 0;
  if (const auto* zombie = std::get_if<ProcessState::Zombie>(&found->state.value)) {
    code = zombie->code;
    processes.mut().at(child).state.value = ProcessState::Exited{code};
  } else {
    code = std::get<ProcessState::Exited>(found->state.value).code;
  }
  return std::optional<int32_t>(code);
}

ProcessResult ProcessTable::sleep_until(uint64_t pid, uint64_t until) {
  const Process* found = find(pid);
  if (found == nullptr) return refuse(k_no_such_process);
  if (!std::holds_alternative<ProcessState::Running>(found->state.value)) {
    return refuse("process not running");
  }
  processes.mut().at(pid).state.value = ProcessState::Sleeping{until};
  return {};
}

std::optional<uint64_t> ProcessTable::next_wake() const {
  std::optional<uint64_t> earliest;
  for (const auto& [pid, process] : *processes) {
    if (const auto* sleeping = std::get_if<ProcessState::Sleeping>(&process.state.value)) {
      if (!earliest || sleeping->until < *earliest) earliest = sleeping->until;
    }
  }
  return earliest;
}

std::vector<uint64_t> ProcessTable::sweep(uint64_t now) {
  std::vector<uint64_t> due;
  for (const auto& [pid, process] : *processes) {
    const auto* sleeping = std::get_if<ProcessState::Sleeping>(&process.state.value);
    if (sleeping != nullptr && sleeping->until <= now) due.push_back(pid);
  }
  for (const uint64_t pid : due) {
    const Process& process = processes->at(pid);
    const uint64_t until = std::get<ProcessState::Sleeping>(process.state.value).until;
    if (process.wake_exit) {
      // The caller learns of the end through the state; listeners released
      // here are withdrawn by the kernel when it sees the exit.
      (void)terminate(pid, *process.wake_exit, until);
    } else {
      processes.mut().at(pid).state.value = ProcessState::Running{};
    }
  }
  return due;
}

std::expected<std::vector<std::string>, std::string> ProcessTable::signal(uint64_t pid,
                                                                          std::string_view name,
                                                                          std::string_view user,
                                                                          uint64_t now) {
  const Process* found = find(pid);
  if (found == nullptr) return refuse(k_no_such_process);
  if (user != "root" && user != found->owner) return refuse("permission denied");

  std::string_view bare = name;
  while (bare.starts_with("SIG")) bare.remove_prefix(3);
  std::string_view canonical = bare;
  if (bare == "9") canonical = "KILL";
  if (bare == "2") canonical = "INT";
  if (bare == "15") canonical = "TERM";
  if (bare == "19") canonical = "STOP";
  if (bare == "18") canonical = "CONT";

  if (canonical == "0") return std::vector<std::string>{};
  if (canonical != "KILL" && canonical != "STOP" && canonical != "CONT") {
    const auto it = found->signal_dispositions.find(std::string(canonical));
    if (it != found->signal_dispositions.end()) {
      if (it->second == SignalDisposition::Ignore) return std::vector<std::string>{};
      if (it->second == SignalDisposition::Notify) {
        processes.mut().at(pid).pending_signals.emplace_back(canonical);
        return std::vector<std::string>{};
      }
    }
  }

  if (canonical == "KILL" || canonical == "TERM" || canonical == "INT") {
    int32_t status = 143;
    if (bare == "9" || bare == "KILL") status = 137;
    if (bare == "2" || bare == "INT") status = 130;
    return terminate(pid, status, now);
  }
  if (canonical == "STOP" || canonical == "TSTP") {
    if (pid == 1) return refuse("cannot stop init");
    if (is_dead(*found)) return std::vector<std::string>{};
    processes.mut().at(pid).state.value = ProcessState::Stopped{};
    return std::vector<std::string>{};
  }
  if (canonical == "CONT") {
    if (std::holds_alternative<ProcessState::Stopped>(found->state.value)) {
      processes.mut().at(pid).state.value = ProcessState::Running{};
    }
    return std::vector<std::string>{};
  }
  return refuse("unsupported signal");
}

ProcessResult ProcessTable::validate() const {
  const Process* init = find(1);
  if (init == nullptr || init->parent != 0 ||
      !std::holds_alternative<ProcessState::Running>(init->state.value)) {
    return refuse("invalid init process");
  }
  for (const auto& [key, process] : *processes) {
    if (key != process.pid || process.pid >= next_pid ||
        (process.pid != 1 && !processes->contains(process.parent))) {
      return refuse("invalid process identity/parent");
    }
  }
  return {};
}

}  // namespace zl::computer

