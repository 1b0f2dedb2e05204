#pragma once
// The embedded language runtimes (python3 and node) as a machine runs them:
// which commands name them, the table through which the interpreters and the
// host journal plug in, one run with a fresh machine host, and interactive
// sessions that continue by replaying the program with the longer input.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "computer/computer.hpp"
#include "computer/host.hpp"
#include "computer/shell/exec.hpp"

namespace zl::runtimes {

enum class RuntimeKind : uint8_t { Python, Node };

struct RuntimeInvocation {
  std::vector<std::string> args;                         // after the program name
  std::vector<std::pair<std::string, std::string>> env;  // ascending by name
  computer::Bytes input;
  bool interactive = false;  // the run may stop to wait for more input
  bool eof = false;          // the input is complete even when interactive
};

struct RuntimeOutput {
  std::string stdout;
  std::string stderr;
  uint64_t elapsed_us = 0;
  uint32_t status = 0;
  bool waiting = false;     // stopped for more input
  computer::Bytes journal;  // the host journal of the run
};

// Debugger attachment of a run; plain runs pass none.
struct DebugHook;

// An interpreter entry: runs the invocation against the host.
using RuntimeEntry = RuntimeOutput (*)(computer::HostInterface& host,
                                       const RuntimeInvocation& invocation, DebugHook* debugger);

// The journalling wrapper between an interpreter and the machine host: it
// answers from the recorded journal while that lasts, then calls the inner
// host and records. `finish` gives the journal of the run.
class JournalLayer : public computer::HostInterface {
 public:
  virtual computer::Bytes finish() = 0;
};
using JournalFactory = std::unique_ptr<JournalLayer> (*)(computer::HostInterface& inner,
                                                         computer::Bytes recorded);

// What the interpreters and the script host register when the module starts.
// Missing entries: a runtime that is not there answers "command not found";
// without a journal factory runs go straight to the machine and record
// nothing.
struct RuntimeTable {
  RuntimeEntry python = nullptr;
  RuntimeEntry node = nullptr;
  JournalFactory journal = nullptr;
};
RuntimeTable& runtime_table();

// python, python3, python3.12 / node, node24, bare or in /bin, /usr/bin or
// /usr/local/bin.
std::optional<RuntimeKind> runtime_kind(std::string_view path);
// The runtime named by a script's "#!" line (through env, -S allowed).
std::optional<RuntimeKind> shebang_runtime(std::string_view text);
// The machine's variables a script sees: those whose name begins with an
// ASCII letter or "_" (so not the positional parameters), in name order.
std::vector<std::pair<std::string, std::string>> env_entries(const computer::Computer& machine);

// Journals as lower-case hex, two digits per byte; odd lengths and non-hex
// characters are refused.
std::string journal_to_hex(const computer::Bytes& journal);
std::optional<computer::Bytes> journal_from_hex(std::string_view text);

// One run with a fresh machine host at nesting `level`, wrapped in the
// journal over `recorded`. Adds the run's time to the machine's script time.
RuntimeOutput launch(RuntimeKind kind, computer::Computer& machine, shell::KernelHost& kernel,
                     const RuntimeInvocation& invocation, uint64_t now, uint64_t level,
                     std::optional<computer::Bytes> recorded);

// Runs python3 or node from the shell. A top-level run in a terminal window
// without standard input that stops for input opens the machine's session.
shell::ExecResult start_runtime(RuntimeKind kind, computer::Computer& machine,
                                shell::KernelHost& kernel, std::vector<std::string> args,
                                computer::Bytes input, uint64_t now, uint64_t level);

// Gives one terminal line to the machine's open session (U+0004 alone ends
// the input). Without a session: an empty result.
shell::ExecResult run_session(computer::Computer& machine, std::string_view line, uint64_t now,
                              shell::KernelHost& kernel);

}  // namespace zl::runtimes
