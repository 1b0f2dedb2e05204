// Commands that read or change the shell state kept on the machine: working
// directory, environment, positional parameters, host and user names; the
// success and failure commands; and the bridges to the test builtin.

#include <array>

#include "common/decimal.hpp"
#include "computer/path.hpp"
#include "computer/shell/builtins.hpp"
#include "computer/shell/dispatch.hpp"
#include "computer/shell/helpers.hpp"
#include "computer/shell/support.hpp"

namespace zl::shell {

namespace {

CommandOutcome fail(ToolOutput out) { return CommandOutcome::finished(std::move(out)); }
CommandOutcome status_only(uint32_t status) {
  ToolOutput out;
  out.exit_code = status;
  return CommandOutcome::finished(std::move(out));
}

// The commands that take options accept none: any option is the parser's error.
std::expected<ParsedOptions, ToolOutput> no_options(const CommandCall& call) {
  return parse_command_options(call.lname, call.operands, "", "", {});
}

CommandOutcome run_true(const CommandCall&) { return CommandOutcome::output({}); }
CommandOutcome run_false(const CommandCall&) { return status_only(1); }

CommandOutcome run_cd(const CommandCall& call) {
  computer::Computer& machine = call.machine;
  const std::string target = call.operands.empty() ? home_dir(machine) : call.operands[0];
  std::string path = computer::normalize_path(machine.cwd, target);
  if (auto listed = machine.vfs.read_dir_checked(path, machine.user); !listed) {
    return fail(vfs_error_result(listed.error()));
  }
  machine.cwd = std::move(path);
  return CommandOutcome::output({});
}

CommandOutcome run_pwd(const CommandCall& call) {
  return CommandOutcome::output(call.machine.cwd + "\n");
}
CommandOutcome run_hostname(const CommandCall& call) {
  return CommandOutcome::output(call.machine.id + "\n");
}
CommandOutcome run_whoami(const CommandCall& call) {
  return CommandOutcome::output(call.machine.user + "\n");
}
CommandOutcome run_uname(const CommandCall& call) {
  return CommandOutcome::output(call.machine.os_family + "\n");
}

CommandOutcome run_nproc(const CommandCall& call) {
  // "--all" is accepted and changes nothing; it has no short form.
  static constexpr std::array<LongOption, 1> k_long = {{{"all", U'a'}}};
  auto parsed = parse_command_options(call.lname, call.operands, "", "", k_long);
  if (!parsed) return fail(std::move(parsed.error()));
  if (!parsed->operands.empty()) return fail(usage_error_result("nproc: takes no operands"));
  return CommandOutcome::output(std::to_string(call.machine.hardware.cpus) + "\n");
}

CommandOutcome run_env(const CommandCall& call) {
  auto parsed = no_options(call);
  if (!parsed) return fail(std::move(parsed.error()));
  const auto& operands = parsed->operands;
  const auto& env = call.machine.env;
  if (operands.empty()) return CommandOutcome::output(env_lines(env));
  if (operands.size() == 1) {
    const auto it = env.find(operands[0]);
    return CommandOutcome::output((it == env.end() ? std::string() : it->second) + "\n");
  }
  return fail(usage_error_result(std::string(call.lname) + ": extra operand '" + operands[1] +
                                 "'; this world prints the environment or one variable, it does "
                                 "not run a command in a modified one"));
}

CommandOutcome run_export(const CommandCall& call) {
  auto parsed = no_options(call);
  if (!parsed) return fail(std::move(parsed.error()));
  for (const std::string& operand : parsed->operands) {
    const size_t equals = operand.find('=');
    if (equals == std::string::npos) continue;
    call.machine.env[operand.substr(0, equals)] = operand.substr(equals + 1);
  }
  return CommandOutcome::output({});
}

CommandOutcome run_unset(const CommandCall& call) {
  auto parsed = no_options(call);
  if (!parsed) return fail(std::move(parsed.error()));
  for (const std::string& operand : parsed->operands) call.machine.env.erase(operand);
  return CommandOutcome::output({});
}

// No argument list can hold more parameters than this: a line is at most
// 64 KiB, so a count beyond it was written by hand into "#".
constexpr uint64_t k_dense_shift_limit = 65536;

CommandOutcome run_shift(const CommandCall& call) {
  if (call.operands.size() > 1) return fail(usage_error_result("shift: too many arguments"));
  uint64_t n = 1;
  if (call.operands.size() == 1) {
    const auto parsed = parse_decimal(call.operands[0]);
    if (!parsed) return fail(shift_error());
    n = *parsed;
  }
  auto& env = call.machine.env;
  const auto hash = env.find("#");
  const uint64_t c = hash == env.end() ? 0 : parse_decimal(hash->second).value_or(0);
  if (c < n) return status_only(1);

  const uint64_t kept = c - n;
  if (kept <= k_dense_shift_limit) {
    for (uint64_t i = 1; i <= kept; ++i) {
      const auto from = env.find(std::to_string(i + n));
      env[std::to_string(i)] = from == env.end() ? std::string() : from->second;
    }
    // Then the last n parameters go. Their names are walked rather than
    // counted: n itself may be huge.
    for (auto it = env.lower_bound("1"); it != env.end() && it->first < ":";) {
      const auto index = parse_decimal(it->first);
      if (index && *index > kept && *index <= c) {
        it = env.erase(it);
      } else {
        ++it;
      }
    }
  } else {
    // A count too large to walk: move the parameters that exist and leave
    // the gaps between them unset instead of filling them with empty values.
    std::vector<std::pair<uint64_t, std::string>> moved;
    for (auto it = env.lower_bound("1"); it != env.end() && it->first < ":";) {
      const auto index = parse_decimal(it->first);
      if (!index || *index > c) {
        ++it;
        continue;
      }
      if (*index > n) moved.emplace_back(*index - n, std::move(it->second));
      it = env.erase(it);
    }
    for (auto& [index, value] : moved) env[std::to_string(index)] = std::move(value);
  }
  env["#"] = std::to_string(kept);
  return CommandOutcome::output({});
}

CommandOutcome test_outcome(std::variant<bool, ToolOutput> answer) {
  if (auto* error = std::get_if<ToolOutput>(&answer)) return fail(std::move(*error));
  return std::get<bool>(answer) ? CommandOutcome::output({}) : status_only(1);
}

CommandOutcome run_test(const CommandCall& call) {
  return test_outcome(test_expression(call.machine, call.operands));
}

CommandOutcome run_bracket(const CommandCall& call) {
  if (call.operands.empty() || call.operands.back() != "]") {
    return fail(failure_result("missing ]"));
  }
  return test_outcome(test_expression(call.machine, call.operands.first(call.operands.size() - 1)));
}

CommandOutcome run_test_path(const CommandCall& call) {
  bool exists = false;
  if (call.operands.size() == 1) {
    exists = test_metadata(call.machine, call.operands[0]).has_value();
  } else {
    auto answer = test_expression(call.machine, call.operands);
    if (auto* error = std::get_if<ToolOutput>(&answer)) return fail(std::move(*error));
    exists = std::get<bool>(answer);
  }
  return CommandOutcome::output(exists ? "True\n" : "False\n");
}

constexpr std::array<CommandEntry, 19> k_environment = {{
    {":", run_true},           {"[", run_bracket},         {"cd", run_cd},
    {"env", run_env},          {"export", run_export},     {"false", run_false},
    {"get-location", run_pwd}, {"hostname", run_hostname}, {"nproc", run_nproc},
    {"printenv", run_env},     {"pwd", run_pwd},           {"set-location", run_cd},
    {"shift", run_shift},      {"test", run_test},         {"test-path", run_test_path},
    {"true", run_true},        {"uname", run_uname},       {"unset", run_unset},
    {"whoami", run_whoami},
}};

}  // namespace

std::span<const CommandEntry> environment_commands() { return k_environment; }

}  // namespace zl::shell
