#include "computer/awk/streams.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "common/error.hpp"
#include "computer/awk/eval.hpp"
#include "computer/awk/records.hpp"
#include "computer/awk/runner.hpp"
#include "computer/path.hpp"
#include "computer/shell/execute.hpp"
#include "computer/shell/support.hpp"

namespace zl::awk {

namespace {

using Fail = std::unexpected<AwkError>;

constexpr std::string_view k_tool = "awk";

AwkResult<void> write_file(AwkInterpreter& in, std::string_view name,
                           const AwkOutputStream& stream) {
  computer::Computer& machine = *in.machine;
  const std::string path = computer::normalize_path(machine.cwd, name);
  computer::Bytes bytes(stream.buffer.begin(), stream.buffer.end());
  auto written = stream.kind == RedirectKind::Append
                     ? machine.vfs.append_as_user(path, bytes, machine.user, in.now)
                     : machine.vfs.write_file(path, std::move(bytes), machine.user, in.now);
  if (!written) return Fail(shell::operand_vfs_error(k_tool, name, written.error()));
  return {};
}

// NR (or another counter) one more, continuing whatever the program stored.
AwkResult<void> bump(AwkInterpreter& in, std::string_view name) {
  return set_variable(in, name, Num{to_number(get_variable(in, name)) + 1});
}

// Stores a record read by getline: into the target as an input value, or
// as the new $0.
AwkResult<void> deliver(AwkInterpreter& in, const AwkExpr* target, std::string record) {
  if (target != nullptr) return assign(in, *target, from_input(record));
  set_record(in, in.regex_cache, std::move(record));
  return {};
}

AwkResult<std::string> source_name(AwkInterpreter& in, const AwkExpr& e) {
  const std::string format = convfmt_text(in);
  return to_text(ZL_TRY(eval_expr(in, e)), format);
}

}  // namespace

shell::ExecResult run_command_text(AwkInterpreter& in, std::string_view line, std::string stdin) {
  if (in.machine == nullptr || in.host == nullptr) {
    shell::ExecResult none;
    none.exit_code = 127;
    return none;
  }
  const EnclosingNesting nested(in.nesting);
  return shell::run_nested_command(*in.machine, line, in.now, *in.host, in.nesting_depth,
                                   std::move(stdin));
}

AwkResult<int32_t> close_stream(AwkInterpreter& in, std::string_view name) {
  if (auto it = in.output_streams.find(std::string(name)); it != in.output_streams.end()) {
    AwkOutputStream stream = std::move(it->second);
    in.output_streams.erase(it);
    if (stream.kind == RedirectKind::Pipe) {
      shell::ExecResult run = run_command_text(in, name, std::move(stream.buffer));
      ZL_TRY(check_text_size(in.stdout.size() + run.stdout.size()));
      ZL_TRY(check_text_size(in.stderr.size() + run.stderr.size()));
      in.stdout += run.stdout;
      in.stderr += run.stderr;
      return run.exit_code;
    }
    if (name == "-" || name == "/dev/stdout" || name == "/dev/stderr") {
      std::string& buffer = name == "/dev/stderr" ? in.stderr : in.stdout;
      ZL_TRY(check_text_size(buffer.size() + stream.buffer.size()));
      buffer += stream.buffer;
      return 0;
    }
    if (in.machine == nullptr) return 0;
    ZL_TRY(write_file(in, name, stream));
    return 0;
  }
  if (auto it = in.input_sources.find(std::string(name)); it != in.input_sources.end()) {
    in.input_sources.erase(it);
    return 0;
  }
  return -1;
}

AwkResult<void> close_all_streams(AwkInterpreter& in) {
  std::vector<std::string> files;
  std::vector<std::string> pipes;
  for (const auto& [name, stream] : in.output_streams) {
    (stream.kind == RedirectKind::Pipe ? pipes : files).push_back(name);
  }
  // The map is ordered by name, so both lists already ascend.
  for (const auto* names : {&files, &pipes}) {
    for (const std::string& name : *names) {
      ZL_TRY(close_stream(in, name));
    }
  }
  return {};
}

AwkResult<AwkValue> getline(AwkInterpreter& in, const AwkGetlineSource& source,
                            const AwkExpr* target) {
  if (std::holds_alternative<getline_source::Input>(source)) {
    auto record = ZL_TRY(next_main_record(in));
    if (!record) return Num{0};
    ZL_TRY(deliver(in, target, std::move(*record)));
    return Num{1};
  }
  if (const auto* file = std::get_if<getline_source::File>(&source)) {
    const std::string name = ZL_TRY(source_name(in, *file->name));
    auto it = in.input_sources.find(name);
    if (it == in.input_sources.end()) {
      if (in.machine == nullptr) return Num{-1};
      auto text = shell::read_input_text(*in.machine, k_tool, name, *in.stdin_text);
      if (!text) return Num{-1};  // unreadable: no message, no source
      it = in.input_sources.emplace(name, AwkInputSource{std::move(*text), 0}).first;
    }
    auto record = ZL_TRY(read_record(in, in.regex_cache, it->second));
    if (!record) return Num{0};
    if (target == nullptr) ZL_TRY(bump(in, "NR"));
    ZL_TRY(deliver(in, target, std::move(*record)));
    return Num{1};
  }
  const auto& command = std::get<getline_source::Command>(source);
  const std::string line = ZL_TRY(source_name(in, *command.command));
  auto it = in.input_sources.find(line);
  if (it == in.input_sources.end()) {
    shell::ExecResult run = run_command_text(in, line, std::string());
    ZL_TRY(check_text_size(in.stderr.size() + run.stderr.size()));
    in.stderr += run.stderr;
    it = in.input_sources.emplace(line, AwkInputSource{std::move(run.stdout), 0}).first;
  }
  auto record = ZL_TRY(read_record(in, in.regex_cache, it->second));
  if (!record) return Num{0};
  ZL_TRY(bump(in, "NR"));
  ZL_TRY(deliver(in, target, std::move(*record)));
  return Num{1};
}

}  // namespace zl::awk
