#include "computer/debug_replay.hpp"

namespace zl::debugger {

std::expected<ReplayAdapter, std::string> replay_adapter(std::string_view kind) {
  if (kind == "python") return ReplayAdapter::Python;
  if (kind == "node") return ReplayAdapter::Node;
  const std::string name = kind.empty() ? std::string("this program") : std::string(kind);
  return std::unexpected("no debug adapter for " + name + " is installed on this machine");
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
