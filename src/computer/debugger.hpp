#pragma once
// The debugger's entry point: one operation through which every debug request
// reaches a machine's debug sessions. It finds the session and the adapter
// for its kind and keeps the session table's ids and `done` flags; the
// adapters do the work. This is the smallest form of the debugger: no adapter
// is installed yet (the script host brings the Python and JavaScript ones),
// so sessions can only be terminated and launches are refused.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/json.hpp"
#include "computer/computer.hpp"

namespace zl::debugger {

// A breakpoint as a request asks for it; lines count from 1.
struct Breakpoint {
  std::string path;
  uint32_t line = 0;
  std::optional<std::string> condition;
  bool enabled = true;
  bool operator==(const Breakpoint&) const = default;
};

// Which exceptions stop a session.
struct ExceptionFilters {
  bool uncaught = false;
  bool raised = false;
  bool operator==(const ExceptionFilters&) const = default;
};

enum class StepMode : uint8_t { Continue, Over, Into, Out };
std::string_view to_string(StepMode mode);  // "continue", "over", "into", "out"

struct DebugRequest {
  struct Launch {
    std::string kind;  // the adapter's name: "python", "node"
    std::string program;
    std::string cwd;  // empty: the machine's working directory
    std::vector<std::string> args;
    bool stop_on_entry = false;
    std::vector<Breakpoint> breakpoints;
    ExceptionFilters exceptions;
  };
  struct Breakpoints {
    uint64_t session = 0;
    std::string path;
    std::vector<Breakpoint> points;
  };
  struct Exceptions {
    uint64_t session = 0;
    ExceptionFilters filters;
  };
  struct Resume {
    uint64_t session = 0;
    StepMode step = StepMode::Continue;
  };
  struct Pause {
    uint64_t session = 0;
  };
  struct Variables {
    uint64_t session = 0;
    uint64_t reference = 0;
  };
  struct Evaluate {
    uint64_t session = 0;
    uint64_t frame = 0;
    std::string expression;
    std::string context;
  };
  struct Terminate {
    uint64_t session = 0;
  };
  std::variant<Launch, Breakpoints, Exceptions, Resume, Pause, Variables, Evaluate, Terminate>
      value;

  // The variant's name in lower case: "launch" ... "terminate".
  std::string_view name() const;
  // The session a request names; none for Launch.
  std::optional<uint64_t> session() const;
};

struct Variable {
  std::string name;
  std::string value;
  std::string kind;
  uint64_t reference = 0;  // 0: no children
  bool operator==(const Variable&) const = default;
};

// A stop of a debugged program. `state` is the adapter's record of the stop;
// `exited` says the program has ended.
struct Stop {
  Json state;
  bool exited = false;
};

struct DebugAnswer {
  struct Launched {
    uint64_t session = 0;
    Stop stop;
  };
  struct Stopped {
    Stop stop;
  };
  struct Verified {
    std::vector<bool> verified;
  };
  struct Variables {
    std::vector<Variable> variables;
  };
  struct Evaluated {
    Variable variable;
  };
  struct Terminated {};
  std::variant<Launched, Stopped, Verified, Variables, Evaluated, Terminated> value;
};

// One point of a recorded breakpoints action; lines count from 1.
struct ActPoint {
  uint32_t line = 0;
  std::optional<std::string> condition;
  bool operator==(const ActPoint&) const = default;
};

// One debugger action as a session records it. A session keeps its actions
// instead of the engine's live state and is rebuilt by applying them again.
struct Act {
  struct Breakpoints {
    std::string path;
    std::vector<ActPoint> points;  // every breakpoint of the path after the action
    bool operator==(const Breakpoints&) const = default;
  };
  struct Exceptions {
    bool raised = false;
    bool uncaught = false;
    bool operator==(const Exceptions&) const = default;
  };
  struct Launch {
    bool stop_on_entry = false;
    bool operator==(const Launch&) const = default;
  };
  struct Resume {
    StepMode step = StepMode::Continue;  // Continue: no step kind, run on
    bool operator==(const Resume&) const = default;
  };
  struct Console {
    uint64_t frame = 0;
    std::string expression;
    bool operator==(const Console&) const = default;
  };
  struct Pause {
    bool operator==(const Pause&) const = default;
  };
  std::variant<Breakpoints, Exceptions, Launch, Resume, Console, Pause> value;
  bool operator==(const Act&) const = default;
};

// The recorded form of one debug session: the adapter kind, the program's
// arguments and working directory, the host journal of its run (lower-case
// hexadecimal, two digits per byte) and the user's actions in order.
struct Replay {
  std::string kind;
  std::vector<std::string> args;
  std::string cwd;
  std::vector<Act> acts;
  std::string journal;
  bool operator==(const Replay&) const = default;
};

// What an adapter's launch hands back: the session's state record and the
// first stop.
struct LaunchResult {
  Json state;
  Stop stop;
};

// One debug adapter, named after the session kind it serves.
class DebugAdapter {
 public:
  virtual ~DebugAdapter() = default;
  virtual std::string_view name() const = 0;
  virtual Result<LaunchResult> launch(computer::Computer& machine, uint64_t now,
                                      const DebugRequest::Launch& request) const = 0;
  // Serves every request but Launch on a working copy of the session. The
  // machine's own debug table is detached meanwhile.
  virtual Result<DebugAnswer> perform(computer::Computer& machine, computer::DebugSession& session,
                                      uint64_t now, const DebugRequest& request) const = 0;
};

// The adapters this build provides, in the order the kernel hands them over.
std::vector<const DebugAdapter*> installed_adapters();

// "Node" for "node", "Python" for "python", "this program" for the empty kind,
// else the kind itself.
std::string display_name(std::string_view kind);

// Every refusal has code "invalid".
Result<DebugAnswer> handle_request(computer::Computer& machine,
                                   std::span<const DebugAdapter* const> adapters, uint64_t now,
                                   const DebugRequest& request);

}  // namespace zl::debugger
