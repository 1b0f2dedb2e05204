#pragma once
// The script host's debug engine as the debugger drives it: the requests it
// serves, its answers, the host a rebuilt session runs its program against,
// and the factory through which the script host provides engines. The engine
// object is the session's live state; it is never stored, only rebuilt.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "computer/debugger.hpp"
#include "computer/host_journal.hpp"

namespace zl::shell {
class KernelHost;
}

namespace zl::debugger {

enum class ReplayAdapter : uint8_t { Python, Node };

// A breakpoint as the engine takes it; lines count from 1.
struct EngineBreakpoint {
  uint32_t line = 0;
  std::optional<std::string> condition;
  std::optional<std::string> hit_condition;
  std::optional<std::string> log_message;
  bool operator==(const EngineBreakpoint&) const = default;
};

struct EngineRequest {
  struct Initialise {
    bool operator==(const Initialise&) const = default;
  };
  struct StopOnEntry {
    bool enabled = false;
    bool operator==(const StopOnEntry&) const = default;
  };
  // Runs the program until it stops or ends.
  struct Start {
    bool operator==(const Start&) const = default;
  };
  // Replaces every breakpoint of the source path.
  struct SetBreakpoints {
    std::string path;
    std::vector<EngineBreakpoint> points;
    bool operator==(const SetBreakpoints&) const = default;
  };
  struct SetExceptionFilters {
    std::vector<std::string> filters;  // "raised", "uncaught"
    bool operator==(const SetExceptionFilters&) const = default;
  };
  struct Continue {
    bool operator==(const Continue&) const = default;
  };
  struct StepOver {
    bool operator==(const StepOver&) const = default;
  };
  struct StepInto {
    bool operator==(const StepInto&) const = default;
  };
  struct StepOut {
    bool operator==(const StepOut&) const = default;
  };
  struct Evaluate {
    uint64_t frame = 0;
    std::string expression;
    bool operator==(const Evaluate&) const = default;
  };
  struct Pause {
    bool operator==(const Pause&) const = default;
  };
  struct Variables {
    uint64_t reference = 0;
    bool operator==(const Variables&) const = default;
  };
  std::variant<Initialise, StopOnEntry, Start, SetBreakpoints, SetExceptionFilters, Continue,
               StepOver, StepInto, StepOut, Evaluate, Pause, Variables>
      value;
  bool operator==(const EngineRequest&) const = default;
};

struct EngineAnswer {
  struct Done {};
  struct Stopped {
    Stop stop;
  };
  struct Evaluated {
    Variable variable;
  };
  // Each variable's `reference` is the engine's reference of its children
  // (0: none).
  struct Variables {
    std::vector<Variable> variables;
  };
  std::variant<Done, Stopped, Evaluated, Variables> value;
};

// What a rebuilt session runs its program against: the machine and kernel
// host it borrows (both must outlive the session), the program's arguments
// and working directory, the adapter, and the recorded journal that answers
// the program's host calls until it runs past the recording.
struct ReplayHost {
  computer::Computer& machine;
  shell::KernelHost& kernel;
  uint64_t now = 0;
  std::vector<std::string> args;
  std::string cwd;
  ReplayAdapter adapter = ReplayAdapter::Python;
  computer::HostJournal journal;
};

class DebugEngine {
 public:
  virtual ~DebugEngine() = default;
  // Applies one request; an error when the engine cannot serve it.
  virtual std::expected<EngineAnswer, std::string> handle(const EngineRequest& request,
                                                          ReplayHost& host) = 0;
};

// A fresh engine for the adapter with an execution budget. The script host
// registers its factory when the module starts; until then there is none.
using EngineFactory = std::unique_ptr<DebugEngine> (*)(ReplayAdapter adapter, uint64_t budget);
EngineFactory& engine_factory();

}  // namespace zl::debugger
