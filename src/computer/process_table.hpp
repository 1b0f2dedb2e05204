#pragma once
// A machine's processes. Nothing runs in them: a process records who started
// what and when, its state, its descriptors, the network listeners it holds,
// its signal handling and its modelled memory. Times are world-clock ticks
// passed in by the caller; refusals are plain lower-case texts.

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/codec_fwd.hpp"
#include "common/cow.hpp"

namespace zl::computer {

// Running, Sleeping and Stopped are alive; Zombie and Exited have ended.
struct ProcessState {
  struct Running {};
  struct Sleeping {
    uint64_t until = 0;
  };
  struct Stopped {};
  struct Zombie {
    int32_t code = 0;
  };
  struct Exited {
    int32_t code = 0;
  };
  std::variant<Running, Sleeping, Stopped, Zombie, Exited> value;

  bool alive() const { return value.index() < 3; }
  std::string_view name() const;  // "Running" ... "Exited"
  bool operator==(const ProcessState&) const;
};

struct FileDescriptor {
  struct Stdin {};
  struct Stdout {};
  struct Stderr {};
  struct File {
    std::string path;
    uint64_t offset = 0;
    bool writable = false;
  };
  struct Pipe {
    uint64_t pipe = 0;
    bool write = false;  // the writing end
  };
  struct Socket {
    std::string listener;
  };
  std::variant<Stdin, Stdout, Stderr, File, Pipe, Socket> value;
  bool operator==(const FileDescriptor&) const;
};

enum class SignalDisposition : uint8_t { Default, Ignore, Notify };
std::string_view to_string(SignalDisposition disposition);

struct Process {
  uint64_t pid = 0;
  uint64_t parent = 0;
  uint64_t group = 0;
  std::string owner;
  std::string command;
  ProcessState state;
  uint64_t started = 0;
  std::optional<uint64_t> ended;
  std::map<uint32_t, FileDescriptor> fds;
  std::set<std::string> listeners;
  std::map<std::string, SignalDisposition> signal_dispositions;  // by name without "SIG"
  std::vector<std::string> pending_signals;
  std::optional<int32_t> wake_exit;
  std::string tty;
  uint64_t rss_bytes = 0;
  uint64_t cpu_us = 0;
  bool operator==(const Process&) const = default;
};

using ProcessResult = std::expected<void, std::string>;

struct ProcessTable {
  // A table holding only init (pid 1, owner "root", command "init").
  ProcessTable();
  static ProcessTable with_init() { return ProcessTable(); }

  uint64_t next_pid = 2;  // pids are never reused
  Cow<std::map<uint64_t, Process>> processes;

  // Starts a running process under the next pid and returns it. An unknown
  // parent becomes init. Reaped (Exited) processes leave the table first.
  uint64_t spawn(uint64_t parent, std::string_view owner, std::string_view command, uint64_t now,
                 std::string_view tty);
  // Removes every Exited process; returns how many went.
  size_t reap_exited();
  // Records a listener ("<node>:<port>") as held by a live process; refused
  // with "no such process" or "process exited".
  ProcessResult bind_listener(uint64_t pid, std::string_view listener);
  // Ends a live process: Exited when init is its parent (init reaps at once),
  // else Zombie; its descriptors close and its listeners are handed back in
  // ascending order for the caller to withdraw. Its children pass to init.
  // An already ended process is left alone (empty list).
  std::expected<std::vector<std::string>, std::string> terminate(uint64_t pid, int32_t status,
                                                                 uint64_t time);
  // Every process that is not Exited, in pid order.
  std::vector<Process> list() const;
  // Collects an ended child (it becomes Exited) and answers its status; a
  // live child answers none.
  std::expected<std::optional<int32_t>, std::string> wait_child(uint64_t child, uint64_t parent);
  std::expected<std::optional<int32_t>, std::string> reap(uint64_t parent, uint64_t pid) {
    return wait_child(pid, parent);
  }
  ProcessResult sleep_until(uint64_t pid, uint64_t until);
  // The earliest end of a sleep, if anyone sleeps.
  std::optional<uint64_t> next_wake() const;
  // Wakes every sleeper due by `now` (ending those with a wake exit status at
  // their wake time); returns their pids ascending.
  std::vector<uint64_t> sweep(uint64_t now);
  // Delivers a signal named with or without "SIG", or by number, on behalf of
  // `user`; returns the listeners released when it ended the process.
  std::expected<std::vector<std::string>, std::string> signal(uint64_t pid, std::string_view name,
                                                              std::string_view user, uint64_t now);
  // Checks a table read from a checkpoint.
  ProcessResult validate() const;

  const Process* find(uint64_t pid) const;
  bool operator==(const ProcessTable& other) const {
    return next_pid == other.next_pid && *processes == *other.processes;
  }
};

// The modelled resident memory of a process running the command line.
uint64_t rss_for_command(std::string_view command);

// Snapshot forms: unit variants as their names, data variants as
// single-key objects; integer-keyed maps keyed by decimal text.
bool json_read(json::Reader& r, ProcessState& out);
void json_write(json::Writer& w, const ProcessState& v);
inline std::string_view json_expecting(const ProcessState*) { return "enum ProcessState"; }
bool json_read(json::Reader& r, FileDescriptor& out);
void json_write(json::Writer& w, const FileDescriptor& v);
inline std::string_view json_expecting(const FileDescriptor*) { return "enum FileDescriptor"; }
bool json_read(json::Reader& r, SignalDisposition& out);
void json_write(json::Writer& w, const SignalDisposition& v);
inline std::string_view json_expecting(const SignalDisposition*) {
  return "enum SignalDisposition";
}

ZL_JSON_DECLARE(Process);
ZL_JSON_DECLARE(ProcessTable);

}  // namespace zl::computer
