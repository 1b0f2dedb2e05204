#pragma once
// One simulated machine: identity and user, operating-system family and
// shell dialect, working directory and environment, file system, processes,
// packages, installed applications, hardware, and the optional interpreter
// session and debug sessions. Copyable: the kernel holds it copy-on-write.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/codec.hpp"
#include "common/error.hpp"
#include "common/json.hpp"
#include "computer/package_manager.hpp"
#include "computer/path.hpp"
#include "computer/process_table.hpp"
#include "computer/vfs.hpp"
#include "protocol/definition.hpp"

namespace zl::computer {

struct Hardware {
  uint32_t cpus = 4;
  uint64_t memory_bytes = 8589934592;  // 8 GiB
  uint64_t disk_bytes = 68719476736;   // 64 GiB
  std::string device = "/dev/vda1";
  std::string interface = "eth0";
  std::string ipv4 = "10.0.2.15";
  uint8_t prefix = 24;
  std::string mac = "52:54:00:12:34:56";
  std::string gateway = "10.0.2.1";
  uint64_t boot_tick = 0;
  uint32_t uid = 1000;
  uint32_t gid = 1000;
  bool operator==(const Hardware&) const = default;
};
ZL_JSON_RECORD_INLINE(Hardware, "Hardware", field<&Hardware::cpus>("cpus", required),
               field<&Hardware::memory_bytes>("memory_bytes", required),
               field<&Hardware::disk_bytes>("disk_bytes", required),
               field<&Hardware::device>("device", required),
               field<&Hardware::interface>("interface", required),
               field<&Hardware::ipv4>("ipv4", required),
               field<&Hardware::prefix>("prefix", required), field<&Hardware::mac>("mac", required),
               field<&Hardware::gateway>("gateway", required),
               field<&Hardware::boot_tick>("boot_tick", required),
               field<&Hardware::uid>("uid", required), field<&Hardware::gid>("gid", required))

// An interpreter left open on the machine; while present, terminal lines go to it.
struct RuntimeSession {
  std::string runtime;  // "python3" or "node"
  std::vector<std::string> args;
  std::string input;    // every line given so far, each ended by "\n"
  std::string journal;  // host journal of the latest run, lower-case hex
  uint64_t shown = 0;   // bytes of the latest run's output already delivered
  std::string prompt;   // unfinished last output line, shown as the prompt
  std::string cwd;
  bool operator==(const RuntimeSession&) const = default;
};
ZL_JSON_RECORD_INLINE(RuntimeSession, "RuntimeSession",
               field<&RuntimeSession::runtime>("runtime", required),
               field<&RuntimeSession::args>("args", required),
               field<&RuntimeSession::input>("input", required),
               field<&RuntimeSession::journal>("journal", required),
               field<&RuntimeSession::shown>("shown", required),
               field<&RuntimeSession::prompt>("prompt", required),
               field<&RuntimeSession::cwd>("cwd", required))

struct DebugSession {
  uint64_t id = 0;
  std::string kind;
  std::string program;
  bool done = false;
  Json state;
  bool operator==(const DebugSession&) const = default;
};
ZL_JSON_RECORD_INLINE(DebugSession, "DebugSession", field<&DebugSession::id>("id", required),
               field<&DebugSession::kind>("kind", required),
               field<&DebugSession::program>("program", required),
               field<&DebugSession::done>("done", required),
               field<&DebugSession::state>("state", required))

struct DebugTable {
  std::vector<DebugSession> sessions;
  uint64_t next = 0;
  bool empty() const { return sessions.empty() && next == 0; }
  bool operator==(const DebugTable&) const = default;
};
ZL_JSON_RECORD_INLINE(DebugTable, "DebugTable", field<&DebugTable::sessions>("sessions", required),
               field<&DebugTable::next>("next", required))

struct Computer {
  std::string id;
  std::string user;       // every kernel file and process operation acts as this user
  std::string os_family;  // the profile's family, unchecked
  std::string dialect;    // shell dialect
  std::string cwd;        // absolute
  std::map<std::string, std::string> env;
  Vfs vfs;
  ProcessTable processes;
  PackageManager packages;
  std::set<std::string> installed_apps;
  Hardware hardware;
  std::optional<RuntimeSession> session;
  DebugTable debug;
  // In memory only, never persisted.
  uint64_t script_time_us = 0;
  bool interactive_terminal = false;

  // Builds a machine from its definition and operating-system profile: base
  // folders, HOME and the working directory, the definition's text and binary
  // files, its packages at version "1.0.0", and the init process. Every
  // failure has code "invalid".
  static Result<Computer> create(const protocol::ComputerDefinition& definition,
                                 const protocol::OsProfile& profile);

  // Listed in installed_apps, or the name of an installed package.
  bool has_app(std::string_view app) const;

  // Checks a machine read from a checkpoint: its file system, its process
  // table, and a canonical working directory. Code "invalid".
  Result<void> validate() const;
};

// The snapshot record; `session` only when open, `debug` only when it holds
// a session or a used counter, a missing `hardware` reads as the default.
ZL_JSON_RECORD_INLINE(Computer, "Computer", field<&Computer::id>("id", required),
               field<&Computer::user>("user", required),
               field<&Computer::os_family>("os_family", required),
               field<&Computer::dialect>("dialect", required),
               field<&Computer::cwd>("cwd", required), field<&Computer::env>("env", required),
               field<&Computer::vfs>("vfs", required),
               field<&Computer::processes>("processes", required),
               field<&Computer::packages>("packages", required),
               field<&Computer::installed_apps>("installed_apps", required),
               field<&Computer::hardware>("hardware"),
               field<&Computer::session>("session", optional, if_present),
               field<&Computer::debug>("debug", optional, if_nonempty))

}  // namespace zl::computer
