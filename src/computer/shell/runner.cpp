// The entry through which a line of shell text runs: limits, tokens, tree,
// the line's process, the foreground and background sleep shortcut, and the
// line's final status. Also the nested runner of tools that hand a whole
// unparsed command text to the shell.

#include "computer/shell/runner.hpp"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/decimal.hpp"
#include "computer/shell/context.hpp"
#include "computer/shell/execute.hpp"
#include "computer/shell/expand.hpp"
#include "computer/shell/syntax.hpp"

namespace zl::shell {

namespace {

constexpr uint64_t k_micros_per_second = 1000000;

// The host as the outermost line lends it to everything it runs, with the
// budget that all lines nested under it share. A nested line finds it by
// its type, whichever path (substitution, script, interpreter) led there.
class NestHost final : public KernelHost {
 public:
  explicit NestHost(KernelHost& inner) : inner_(inner) {}
  NestBudget budget;

  std::expected<protocol::HttpResponse, std::string> request_text(
      const protocol::HttpRequest& request) override {
    return inner_.request_text(request);
  }
  void process_exited(uint64_t pid) override { inner_.process_exited(pid); }
  std::expected<uint64_t, std::string> advance(uint64_t duration_us) override {
    return inner_.advance(duration_us);
  }
  std::expected<std::string, std::string> start_service(std::string_view service,
                                                        uint64_t pid) override {
    return inner_.start_service(service, pid);
  }
  uint64_t entropy() override { return inner_.entropy(); }
  std::optional<uint64_t> now() override { return inner_.now(); }
  Result<protocol::HttpResponse> request(const protocol::HttpRequest& request) override {
    return inner_.request(request);
  }
  Result<std::vector<std::string>> resolve(std::string_view name) override {
    return inner_.resolve(name);
  }
  Result<std::string> tcp_probe(std::string_view host, uint16_t port) override {
    return inner_.tcp_probe(host, port);
  }

 private:
  KernelHost& inner_;
};

// The nest the host already belongs to, or a new one started here.
class Nest {
 public:
  explicit Nest(KernelHost& host) : found_(dynamic_cast<NestHost*>(&host)) {
    if (!found_) own_.emplace(host);
  }
  NestHost& host() { return found_ ? *found_ : *own_; }

 private:
  NestHost* found_;
  std::optional<NestHost> own_;
};

ExecResult refused(std::string_view message) {
  ExecResult result;
  result.stderr.reserve(message.size() + 8);
  result.stderr.append("shell: ").append(message).push_back('\n');
  result.exit_code = 2;
  return result;
}

// The line's status from what is left pending when its nodes stop.
uint32_t final_status(const ShellContext& context, uint32_t last, ExecResult& result) {
  if (const auto* error = std::get_if<ControlFlow::Error>(&context.control.value)) {
    result.stderr.append("shell: ").append(error->message).push_back('\n');
    return 2;
  }
  if (const auto* exit = std::get_if<ControlFlow::Exit>(&context.control.value)) {
    return exit->status;
  }
  return last;
}

bool is_pipe_or_and_or(const ShellToken& token) {
  return token.is_op("|") || token.is_op("&&") || token.is_op("||");
}

// "sleep N" or "sleep N &": the line's own process sleeps.
bool is_sleep_line(const TokenList& tokens) {
  if (tokens.size() != 2 && !(tokens.size() == 3 && tokens[2].is_op("&"))) return false;
  const ShellToken::Word* word = tokens[0].as_word();
  return word && word->parts.size() == 1 && word->parts[0].text == "sleep";
}

std::expected<void, std::string> sleep_process(computer::Computer& machine, const TokenList& tokens,
                                               uint64_t now, KernelHost& host, uint32_t depth,
                                               uint64_t pid) {
  const ExpandEnv xenv{machine, 0, now, host, depth};
  auto text = expand_single_word(tokens[1], xenv);
  if (!text) return std::unexpected(std::move(text.error()));
  auto duration = parse_duration(*text);
  if (!duration) return std::unexpected(std::move(duration.error()));
  uint64_t deadline = 0;
  if (__builtin_add_overflow(now, *duration, &deadline)) {
    return std::unexpected(std::string("sleep deadline overflow"));
  }
  if (auto ok = machine.processes.sleep_until(pid, deadline); !ok) {
    return std::unexpected(std::move(ok.error()));
  }
  auto& processes = machine.processes.processes.mut();
  if (auto it = processes.find(pid); it != processes.end()) it->second.wake_exit = 0;
  if (tokens.size() == 3) return {};  // background: the scheduler wakes it
  auto reached = host.advance(deadline - now);
  if (!reached) return std::unexpected(std::move(reached.error()));
  machine.processes.sweep(*reached);
  host.process_exited(pid);
  return {};
}

}  // namespace

std::expected<uint64_t, std::string> parse_duration(std::string_view text) {
  std::string_view whole = text;
  std::optional<std::string_view> fraction;
  if (const size_t dot = text.find('.'); dot != std::string_view::npos) {
    whole = text.substr(0, dot);
    fraction = text.substr(dot + 1);
    bool digits = fraction->size() <= 6;
    for (char c : *fraction) digits = digits && c >= '0' && c <= '9';
    if (!digits) {
      return std::unexpected(std::string("duration must have at most six decimal places"));
    }
  }
  if (whole.empty() || whole == "+" || whole == "-") {
    return std::unexpected(std::string("invalid duration"));
  }
  const auto seconds = parse_decimal(whole);
  if (!seconds) return std::unexpected(std::string("invalid duration"));
  uint64_t micros = 0;
  if (fraction && !fraction->empty()) {
    micros = *parse_decimal(*fraction);  // at most six digits, checked above
    for (size_t i = fraction->size(); i < 6; ++i) micros *= 10;
  }
  uint64_t total = 0;
  if (__builtin_mul_overflow(*seconds, k_micros_per_second, &total) ||
      __builtin_add_overflow(total, micros, &total)) {
    return std::unexpected(std::string("duration overflow"));
  }
  return total;
}

ExecResult run_command_line(computer::Computer& machine, std::string_view line, uint64_t now,
                            KernelHost& host, uint32_t depth, std::optional<std::string> stdin) {
  if (depth > k_max_nesting) {
    return refused("execution nesting exceeds " + std::to_string(k_max_nesting));
  }
  if (line.size() > k_max_line_bytes) return refused("command exceeds 64 KiB limit");
  auto tokens = tokenize(line, machine.dialect == "winshell");
  if (!tokens) return refused(tokens.error());
  if (!tokens->empty()) {
    if (is_pipe_or_and_or(tokens->back())) return refused("missing command after operator");
    if (is_pipe_or_and_or(tokens->front())) return refused("unexpected operator");
  }
  const bool sleep_line = is_sleep_line(*tokens);
  // A sleep line keeps its tokens; any other line hands them to the tree.
  auto nodes = sleep_line ? parse(*tokens) : parse_owned(std::move(*tokens));
  if (!nodes) return refused(nodes.error());

  ExecResult result;
  result.pid = machine.processes.spawn(1, machine.user, line, now, "pts/0");
  if (sleep_line) {
    Nest nest(host);
    if (auto slept = sleep_process(machine, *tokens, now, nest.host(), depth, result.pid); !slept) {
      (void)machine.processes.terminate(result.pid, 1, now);
      host.process_exited(result.pid);
      result.stderr = std::move(slept.error());
      result.exit_code = 1;
    }
    return result;
  }

  Nest nest(host);
  ShellContext context;
  context.nest = &nest.host().budget;
  if (stdin && !stdin->empty()) context.stdin = std::move(stdin);
  const RunEnv env{machine, context, now, nest.host(), depth};
  const uint32_t last = execute_list(env, *nodes, result, 0);
  const uint32_t status = final_status(context, last, result);
  (void)machine.processes.terminate(result.pid, static_cast<int32_t>(status), now);
  host.process_exited(result.pid);
  result.exit_code = static_cast<int32_t>(status);
  return result;
}

ExecResult run_nested_command(computer::Computer& machine, std::string_view line, uint64_t now,
                              KernelHost& host, uint32_t depth, std::string stdin) {
  const uint32_t nested = depth + 1;
  if (nested > k_max_nesting) {
    return refused("execution nesting exceeds " + std::to_string(k_max_nesting));
  }
  auto tokens = tokenize(line, machine.dialect == "winshell");
  if (!tokens) return refused(tokens.error());
  Nest nest(host);
  ShellContext context;
  context.nest = &nest.host().budget;
  const RunEnv env{machine, context, now, nest.host(), nested};
  ExecResult result;
  const uint32_t last = execute_pipeline(env, *tokens, result, 0, std::move(stdin));
  result.exit_code = static_cast<int32_t>(final_status(context, last, result));
  return result;
}

}  // namespace zl::shell
