#pragma once
// The text utilities (head, sort, tr, wc, printf, ...). The dispatcher offers
// every command to this hub before its own table; a tool may decline a call
// (answer nullopt), and the dispatcher then goes on as if the name were not
// a text utility.

#include <optional>
#include <span>
#include <string_view>

#include "computer/shell/context.hpp"
#include "computer/shell/dispatch.hpp"

namespace zl::textutils {

using shell::CommandCall;
using shell::ToolOutput;

using TextToolFn = std::optional<ToolOutput> (*)(const CommandCall& call);
struct TextTool {
  std::string_view name;  // lower case
  TextToolFn run;
};

// Line tools: head, tail, nl, split, fold, rev, strings, uniq, comm, join,
// cut, tr, paste, wc.
std::span<const TextTool> line_tools();
// Stream tools: sort, xargs, printf, seq, shuf, yes, tee, readlink,
// realpath, basename.
std::span<const TextTool> stream_tools();

// Runs the named text utility, or nullopt when the name is not one (or the
// tool declined).
std::optional<ToolOutput> dispatch(const CommandCall& call);

// The line tools' entry points, each the `run` of its row.
std::optional<ToolOutput> run_head_tail(const CommandCall& call);  // head, tail
std::optional<ToolOutput> run_nl(const CommandCall& call);
std::optional<ToolOutput> run_split(const CommandCall& call);
std::optional<ToolOutput> run_fold(const CommandCall& call);
std::optional<ToolOutput> run_rev(const CommandCall& call);
std::optional<ToolOutput> run_strings(const CommandCall& call);
std::optional<ToolOutput> run_uniq(const CommandCall& call);
std::optional<ToolOutput> run_comm(const CommandCall& call);
std::optional<ToolOutput> run_join(const CommandCall& call);
std::optional<ToolOutput> run_cut(const CommandCall& call);
std::optional<ToolOutput> run_tr(const CommandCall& call);
std::optional<ToolOutput> run_paste(const CommandCall& call);
std::optional<ToolOutput> run_wc(const CommandCall& call);

}  // namespace zl::textutils
