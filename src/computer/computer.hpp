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

#include "common/codec_fwd.hpp"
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
ZL_JSON_DECLARE(Hardware);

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
ZL_JSON_DECLARE(RuntimeSession);

struct DebugSession {
  uint64_t id = 0;
  std::string kind;
  std::string program;
  bool done = false;
  Json state;
  bool operator==(const DebugSession&) const = default;
};
ZL_JSON_DECLARE(DebugSession);

struct DebugTable {
  std::vector<DebugSession> sessions;
  uint64_t next = 0;
  bool empty() const { return sessions.empty() && next == 0; }
  bool operator==(const DebugTable&) const = default;
};
ZL_JSON_DECLARE(DebugTable);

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

ZL_JSON_DECLARE(Computer);

}  // namespace zl::computer
