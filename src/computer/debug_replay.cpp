#include "computer/debug_replay.hpp"

#include <algorithm>
#include <utility>

#include "common/error.hpp"

namespace zl::debugger {

namespace {

EngineRequest step_request(StepMode step) {
  switch (step) {
    case StepMode::Over:
      return {EngineRequest::StepOver{}};
    case StepMode::Into:
      return {EngineRequest::StepInto{}};
    case StepMode::Out:
      return {EngineRequest::StepOut{}};
    case StepMode::Continue:
      break;
  }
  return {EngineRequest::Continue{}};
}

struct ActRequests {
  std::vector<EngineRequest> operator()(const Act::Breakpoints& a) const {
    EngineRequest::SetBreakpoints set{a.path, {}};
    for (const ActPoint& point : a.points) {
      set.points.push_back(
          EngineBreakpoint{point.line, point.condition, std::nullopt, std::nullopt});
    }
    return {{std::move(set)}};
  }
  std::vector<EngineRequest> operator()(const Act::Exceptions& a) const {
    EngineRequest::SetExceptionFilters set;
    if (a.raised) set.filters.emplace_back("raised");
    if (a.uncaught) set.filters.emplace_back("uncaught");
    return {{std::move(set)}};
  }
  std::vector<EngineRequest> operator()(const Act::Launch& a) const {
    return {{EngineRequest::StopOnEntry{a.stop_on_entry}}, {EngineRequest::Start{}}};
  }
  std::vector<EngineRequest> operator()(const Act::Resume& a) const {
    return {step_request(a.step)};
  }
  std::vector<EngineRequest> operator()(const Act::Console& a) const {
    return {{EngineRequest::Evaluate{a.frame, a.expression}}};
  }
  std::vector<EngineRequest> operator()(const Act::Pause&) const {
    return {{EngineRequest::Pause{}}};
  }
};

}  // namespace

Result<ReplayAdapter> replay_adapter(std::string_view kind) {
  if (kind == "python") return ReplayAdapter::Python;
  if (kind == "node") return ReplayAdapter::Node;
  const std::string name = kind.empty() ? std::string("this program") : std::string(kind);
  return fail(ErrorCode::invalid, "no debug adapter for " + name + " is installed on this machine");
}

Result<LiveSession> replay_session(computer::Computer& machine, shell::KernelHost& kernel,
                                   uint64_t now, const Replay& replay) {
  const ReplayAdapter adapter = ZL_TRY(replay_adapter(replay.kind));
  // Without the script host, or when it has no engine for this adapter, no
  // adapter is installed.
  const EngineFactory factory = engine_factory();
  std::unique_ptr<DebugEngine> engine = factory ? factory(adapter, k_replay_budget) : nullptr;
  if (engine == nullptr) {
    return fail(ErrorCode::invalid,
                "no debug adapter for " + replay.kind + " is installed on this machine");
  }
  LiveSession session{
      std::move(engine),
      ReplayHost{
          machine, kernel, now, replay.args, replay.cwd, adapter,
          computer::HostJournal::from_hex(replay.journal).value_or(computer::HostJournal{})}};
  (void)session.engine->handle(EngineRequest{EngineRequest::Initialise{}}, session.host);
  for (const Act& act : replay.acts) {
    for (const EngineRequest& request : act_requests(act)) {
      (void)session.engine->handle(request, session.host);
    }
  }
  return session;
}

std::vector<EngineRequest> act_requests(const Act& act) {
  return std::visit(ActRequests{}, act.value);
}

uint64_t collect_variables(LiveSession& session, uint64_t reference, uint64_t depth,
                           std::vector<std::vector<Variable>>& groups) {
  const VariableLister list = [&session](uint64_t ref) -> std::optional<std::vector<Variable>> {
    auto answer =
        session.engine->handle(EngineRequest{EngineRequest::Variables{ref}}, session.host);
    if (!answer) return std::nullopt;
    auto* listing = std::get_if<EngineAnswer::Variables>(&answer->value);
    if (listing == nullptr) return std::nullopt;
    return std::move(listing->variables);
  };
  return collect_variables(list, reference, depth, groups);
}

uint64_t collect_variables(const VariableLister& list, uint64_t reference, uint64_t depth,
                           std::vector<std::vector<Variable>>& groups) {
  if (reference == 0 || depth >= k_capture_depth || groups.size() >= k_capture_groups) return 0;
  const std::optional<std::vector<Variable>> listed = list(reference);
  if (!listed) return 0;
  groups.emplace_back();
  const uint64_t position = groups.size();
  const size_t count = std::min(listed->size(), k_capture_per_group);
  for (size_t i = 0; i < count; ++i) {
    const Variable& found = (*listed)[i];
    // Children first: their group must exist before this entry points at it.
    const uint64_t children = collect_variables(list, found.reference, depth + 1, groups);
    groups[position - 1].push_back(Variable{found.name, found.value, found.kind, children});
  }
  return position;
}

}  // namespace zl::debugger
