// The text utilities' hub: from a command name to the tool that answers it.

#include <array>

#include "computer/textutils/textutils.hpp"

namespace zl::textutils {

namespace {

constexpr std::array<TextTool, 14> k_line_tools = {{
    {"comm", run_comm},
    {"cut", run_cut},
    {"fold", run_fold},
    {"head", run_head_tail},
    {"join", run_join},
    {"nl", run_nl},
    {"paste", run_paste},
    {"rev", run_rev},
    {"split", run_split},
    {"strings", run_strings},
    {"tail", run_head_tail},
    {"tr", run_tr},
    {"uniq", run_uniq},
    {"wc", run_wc},
}};

const TextTool* find_tool(std::span<const TextTool> tools, std::string_view lname) {
  for (const TextTool& tool : tools) {
    if (tool.name == lname) return &tool;
  }
  return nullptr;
}

}  // namespace

std::span<const TextTool> line_tools() { return k_line_tools; }

std::optional<ToolOutput> dispatch(const CommandCall& call) {
  const TextTool* tool = find_tool(line_tools(), call.lname);
  if (tool == nullptr) tool = find_tool(stream_tools(), call.lname);
  if (tool == nullptr) return std::nullopt;
  return tool->run(call);
}

}  // namespace zl::textutils
