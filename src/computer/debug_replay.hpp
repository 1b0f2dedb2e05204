#pragma once
// Rebuilding recorded debug sessions: which adapter a recorded session
// needs, a fresh engine that replays the recorded journal and actions, and
// the bounded capture of a stopped session's variables as a list of groups
// in which each variable points at the group of its children.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "computer/debug_engine.hpp"
#include "computer/debugger.hpp"

namespace zl::debugger {

// "python" or "node", byte for byte; anything else is refused (code
// "invalid") with the "no debug adapter for ... is installed on this
// machine" text.
Result<ReplayAdapter> replay_adapter(std::string_view kind);

inline constexpr uint64_t k_replay_budget = 1000000;  // execution budget of a rebuilt engine
inline constexpr uint64_t k_capture_depth = 4;        // levels captured: 0 to 3
inline constexpr size_t k_capture_groups = 2000;
inline constexpr size_t k_capture_per_group = 200;

// A rebuilt session: the engine, which is its live state, and its host.
struct LiveSession {
  std::unique_ptr<DebugEngine> engine;
  ReplayHost host;
};

// Starts a fresh engine on the recorded run and applies every recorded act
// again in order. Answers and refusals of the replayed requests are dropped:
// the replay reproduces state, not output. Refuses only a kind without an
// adapter (or when no engine is installed). A journal that does not decode
// is replayed as empty, so the run goes live at once.
Result<LiveSession> replay_session(computer::Computer& machine, shell::KernelHost& kernel,
                                   uint64_t now, const Replay& replay);

// The engine requests of one act, in the order they are applied.
std::vector<EngineRequest> act_requests(const Act& act);

// Lists the variables of an engine reference; none when the engine refuses.
using VariableLister = std::function<std::optional<std::vector<Variable>>(uint64_t reference)>;

// Captures the variables of `reference` into a new group and, depth first,
// their children into later groups. Each captured variable's `reference` is
// the 1-based position of its children's group, or 0. Returns the position
// of the group created, or 0 when nothing was captured.
uint64_t collect_variables(const VariableLister& list, uint64_t reference, uint64_t depth,
                           std::vector<std::vector<Variable>>& groups);
// The same, listing through the session's engine; a refused request or an
// answer that is not a listing captures nothing.
uint64_t collect_variables(LiveSession& session, uint64_t reference, uint64_t depth,
                           std::vector<std::vector<Variable>>& groups);

}  // namespace zl::debugger
