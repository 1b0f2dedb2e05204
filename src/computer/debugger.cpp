#include "computer/debugger.hpp"

#include <algorithm>
#include <utility>

namespace zl::debugger {

namespace {

std::unexpected<SimError> not_running(uint64_t id) {
  return fail(ErrorCode::invalid, "debug session " + std::to_string(id) + " is not running");
}

std::unexpected<SimError> no_adapter(std::string_view kind) {
  return fail(ErrorCode::invalid,
              "no debug adapter for " + display_name(kind) + " is installed on this machine");
}

const DebugAdapter* find_adapter(std::span<const DebugAdapter* const> adapters,
                                 std::string_view kind) {
  for (const DebugAdapter* adapter : adapters) {
    if (adapter != nullptr && adapter->name() == kind) return adapter;
  }
  return nullptr;
}

computer::DebugSession* find_session(computer::DebugTable& table, uint64_t id) {
  for (computer::DebugSession& session : table.sessions) {
    if (session.id == id) return &session;
  }
  return nullptr;
}

// Runs the adapter on a working copy of the session while the machine holds
// an empty table, then writes the copy back and re-attaches the table on
// every path (an adapter that failed has left its copy unchanged).
Result<DebugAnswer> perform_detached(computer::Computer& machine, const DebugAdapter& adapter,
                                     uint64_t id, uint64_t now, const DebugRequest& request) {
  computer::DebugTable table = std::exchange(machine.debug, computer::DebugTable{});
  computer::DebugSession copy = *find_session(table, id);
  auto answer = adapter.perform(machine, copy, now, request);
  if (answer && std::holds_alternative<DebugRequest::Resume>(request.value)) {
    if (const auto* stopped = std::get_if<DebugAnswer::Stopped>(&answer->value)) {
      copy.done = stopped->stop.exited;
    }
  }
  *find_session(table, id) = std::move(copy);
  machine.debug = std::move(table);
  return answer;
}

Result<DebugAnswer> launch(computer::Computer& machine,
                           std::span<const DebugAdapter* const> adapters, uint64_t now,
                           const DebugRequest::Launch& request) {
  const DebugAdapter* adapter = find_adapter(adapters, request.kind);
  if (adapter == nullptr) return no_adapter(request.kind);
  LaunchResult launched = ZL_TRY(adapter->launch(machine, now, request));
  computer::DebugSession session;
  session.id = machine.debug.next == 0 ? 1 : machine.debug.next;
  session.kind = request.kind;
  session.program = request.program;
  session.done = launched.stop.exited;
  session.state = std::move(launched.state);
  // Ids grow by one per launch; the counter saturates rather than wrap to 0,
  // which would hand out id 1 again.
  machine.debug.next = session.id == UINT64_MAX ? UINT64_MAX : session.id + 1;
  const uint64_t id = session.id;
  machine.debug.sessions.push_back(std::move(session));
  return DebugAnswer{DebugAnswer::Launched{id, std::move(launched.stop)}};
}

}  // namespace

std::string_view to_string(StepMode mode) {
  switch (mode) {
    case StepMode::Continue:
      return "continue";
    case StepMode::Over:
      return "over";
    case StepMode::Into:
      return "into";
    case StepMode::Out:
      return "out";
  }
  return "continue";
}

std::string_view DebugRequest::name() const {
  static constexpr std::string_view names[] = {"launch", "breakpoints", "exceptions", "resume",
                                               "pause",  "variables",   "evaluate",   "terminate"};
  return names[value.index()];
}

std::optional<uint64_t> DebugRequest::session() const {
  return std::visit(
      [](const auto& r) -> std::optional<uint64_t> {
        if constexpr (requires { r.session; }) {
          return r.session;
        } else {
          return std::nullopt;
        }
      },
      value);
}

std::vector<const DebugAdapter*> installed_adapters() { return {}; }

std::string display_name(std::string_view kind) {
  if (kind == "node") return "Node";
  if (kind == "python") return "Python";
  if (kind.empty()) return "this program";
  return std::string(kind);
}

Result<DebugAnswer> handle_request(computer::Computer& machine,
                                   std::span<const DebugAdapter* const> adapters, uint64_t now,
                                   const DebugRequest& request) {
  if (const auto* l = std::get_if<DebugRequest::Launch>(&request.value)) {
    return launch(machine, adapters, now, *l);
  }
  const uint64_t id = *request.session();
  const computer::DebugSession* session = find_session(machine.debug, id);
  if (session == nullptr) return not_running(id);
  const DebugAdapter* adapter = find_adapter(adapters, session->kind);

  if (std::holds_alternative<DebugRequest::Terminate>(request.value)) {
    if (adapter != nullptr) (void)perform_detached(machine, *adapter, id, now, request);
    std::erase_if(machine.debug.sessions,
                  [id](const computer::DebugSession& s) { return s.id == id; });
    return DebugAnswer{DebugAnswer::Terminated{}};
  }
  if (adapter == nullptr) return no_adapter(session->kind);
  return perform_detached(machine, *adapter, id, now, request);
}

}  // namespace zl::debugger
