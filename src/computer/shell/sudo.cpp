// sudo: one nested dispatch as another user. There is no password store
// and no policy; only the acting user changes, and only while it runs.

#include <string>
#include <utility>

#include "computer/shell/dispatch.hpp"
#include "computer/shell/execute.hpp"
#include "computer/shell/support.hpp"

namespace zl::shell {

namespace {

// Puts the machine's user back however the nested command ends.
class UserSwap {
 public:
  UserSwap(computer::Computer& machine, std::string user)
      : machine_(machine), saved_(std::exchange(machine.user, std::move(user))) {}
  ~UserSwap() { machine_.user = std::move(saved_); }
  UserSwap(const UserSwap&) = delete;
  UserSwap& operator=(const UserSwap&) = delete;

 private:
  computer::Computer& machine_;
  std::string saved_;
};

}  // namespace

CommandOutcome sudo_command(const CommandCall& call) {
  const auto ops = call.operands;
  std::string_view user = "root";
  size_t at = 0;
  for (; at < ops.size(); ++at) {
    const std::string& op = ops[at];
    if (op == "-n" || op == "-E" || op == "--preserve-env" || op == "--non-interactive") continue;
    if (op == "-v" || op == "-k" || op == "-K" || op == "--validate" || op == "--reset-timestamp") {
      return CommandOutcome::output({});
    }
    if (op == "-u" || op == "--user") {
      if (at + 1 >= ops.size()) return CommandOutcome::finished(sudo_user_error());
      user = ops[++at];
      continue;
    }
    if (op == "--") {
      ++at;
      break;
    }
    if (op.starts_with('-')) {
      return CommandOutcome::finished(usage_error_result("sudo: unsupported option `" + op + "`"));
    }
    break;  // the command's name, the empty text included
  }
  if (at >= ops.size())
    return CommandOutcome::finished(usage_error_result("sudo: missing command"));
  if (call.depth > k_max_nesting) {
    return CommandOutcome::finished(failure_result("sudo: execution nesting exceeds 32"));
  }
  const UserSwap as_user(call.machine, std::string(user));
  return dispatch_command(call.machine, ops.subspan(at), call.stdin, call.now, call.host,
                          call.depth + 1);
}

}  // namespace zl::shell
