#include "computer/awk/command.hpp"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/error.hpp"
#include "common/utf8.hpp"
#include "computer/awk/builtins.hpp"
#include "computer/awk/parser.hpp"
#include "computer/awk/runner.hpp"
#include "computer/shell/support.hpp"

namespace zl::awk {

namespace {

constexpr std::string_view k_tool = "awk";
constexpr std::string_view k_version = "awk (zephyrlattice) POSIX profile\n";

using Fail = std::unexpected<shell::ToolOutput>;

struct Invocation {
  std::string program;
  bool program_given = false;
  std::optional<std::string> field_separator;
  std::vector<std::string> assignments;  // -v texts, in order
  std::vector<std::string> operands;
};
struct VersionAsked {};

std::expected<std::variant<Invocation, VersionAsked>, shell::ToolOutput> scan(
    const shell::CommandCall& call) {
  const auto args = call.operands;
  Invocation o;
  auto apply = [&](char letter, std::string value) -> std::expected<void, shell::ToolOutput> {
    if (letter == 'F') {
      o.field_separator = value == "t" ? std::string("\t") : unescape_text(value);
    } else if (letter == 'f') {
      o.program += ZL_TRY(shell::read_input_text(call.machine, k_tool, value, call.stdin));
      o.program += '\n';
      o.program_given = true;
    } else {
      o.assignments.push_back(std::move(value));
    }
    return {};
  };
  size_t i = 0;
  for (; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg.size() < 2 || arg.front() != '-') break;
    if (arg == "--") {
      ++i;
      break;
    }
    if (arg.starts_with("--")) {
      std::string_view body = arg;
      while (!body.empty() && body.front() == '-') body.remove_prefix(1);
      const size_t equals = body.find('=');
      const std::string name(body.substr(0, equals));
      std::optional<std::string> value;
      if (equals != std::string_view::npos) value = std::string(body.substr(equals + 1));
      if (name == "version") return VersionAsked{};
      // The short option each long one stands for; --source has none.
      const char letter = name == "file"              ? 'f'
                          : name == "assign"          ? 'v'
                          : name == "field-separator" ? 'F'
                                                      : 0;
      if (letter == 0 && name != "source") {
        return Fail(shell::unrecognized_option_error(k_tool, name));
      }
      if (!value) {
        if (i + 1 >= args.size()) return Fail(shell::missing_argument_error(k_tool, name));
        value = args[++i];
      }
      if (letter == 0) {
        o.program += *value;
        o.program += '\n';
        o.program_given = true;
      } else {
        ZL_TRY(apply(letter, std::move(*value)));
      }
      continue;
    }
    const Utf8Char option = utf8_char_at(arg, 1);
    if (option.code != 'F' && option.code != 'f' && option.code != 'v') {
      return Fail(shell::invalid_option_error(k_tool, option.code));
    }
    std::string value = arg.substr(1 + option.length);
    if (value.empty()) {
      if (i + 1 >= args.size()) {
        return Fail(
            shell::missing_argument_error(k_tool, std::string(1, static_cast<char>(option.code))));
      }
      value = args[++i];
    }
    ZL_TRY(apply(static_cast<char>(option.code), std::move(value)));
  }
  if (!o.program_given) {
    if (i >= args.size()) {
      return Fail(shell::usage_error_result("awk: no program text\n" + shell::usage_text(k_tool)));
    }
    o.program = args[i++];
  }
  o.operands.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
  return o;
}

shell::CommandOutcome finish(AwkInterpreter& in, AwkResult<void> ran) {
  if (!ran) {
    shell::ToolOutput failure = std::move(ran.error());
    failure.stdout = std::move(in.stdout);
    return shell::CommandOutcome::finished(std::move(failure));
  }
  if (in.exit_status == 0 && in.stderr.empty()) {
    return shell::CommandOutcome::output(std::move(in.stdout));
  }
  shell::ToolOutput out;
  out.stderr = std::move(in.stderr);
  if (out.stderr.ends_with('\n')) out.stderr.pop_back();
  out.stdout = std::move(in.stdout);
  out.exit_code = static_cast<uint32_t>(in.exit_status);
  out.stderr_final = true;
  return shell::CommandOutcome::finished(std::move(out));
}

constexpr shell::CommandEntry k_rows[] = {{"awk", &run_command}};

}  // namespace

shell::CommandOutcome run_command(const shell::CommandCall& call) {
  auto scanned = scan(call);
  if (!scanned) return shell::CommandOutcome::finished(std::move(scanned.error()));
  if (std::holds_alternative<VersionAsked>(*scanned)) {
    return shell::CommandOutcome::output(std::string(k_version));
  }
  Invocation& o = std::get<Invocation>(*scanned);
  auto program = parse_program_text(o.program);
  if (!program) return shell::CommandOutcome::finished(std::move(program.error()));

  AwkInterpreter in(std::move(*program));
  define_special_variables(in, call.machine.env);
  if (o.field_separator) {
    in.globals.insert_or_assign("FS", AwkCell{AwkCell::Scalar{Str{std::move(*o.field_separator)}}});
  }
  in.stdin_text = std::make_shared<const std::string>(call.stdin);
  in.operands = std::move(o.operands);
  in.machine = &call.machine;
  in.host = &call.host;
  in.now = call.now;
  in.nesting_depth = call.depth;
  in.nesting = enclosing_nesting();
  const StackBase stack;
  in.stack_floor = stack.floor();
  in.rand_state = initial_rand_state(static_cast<int64_t>(call.now));
  in.rand_seed = 0;

  for (const std::string& text : o.assignments) {
    auto assignment = split_assignment(text);
    if (!assignment) {
      return shell::CommandOutcome::finished(
          shell::usage_error_result("awk: `-v " + text + "` is not a NAME=VALUE assignment"));
    }
    auto set = set_variable(in, assignment->name, from_input(unescape_text(assignment->value)));
    if (!set) return shell::CommandOutcome::finished(std::move(set.error()));
  }
  return finish(in, run_program(in));
}

std::span<const shell::CommandEntry> awk_commands() { return k_rows; }

}  // namespace zl::awk
