#pragma once
// A machine with a recording kernel host, for running shell lines in tests.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "computer/computer.hpp"
#include "computer/shell/dispatch.hpp"
#include "computer/shell/exec.hpp"
#include "computer/shell/runner.hpp"

namespace zl::shell::testing {

// Records what the shell asks of the world; answers HTTP from a table.
class RecordingHost final : public KernelHost {
 public:
  uint64_t tick = 0;
  uint64_t next_entropy = 7;
  std::vector<uint64_t> exited;
  std::vector<uint64_t> advanced;
  std::vector<protocol::HttpRequest> sent;
  std::vector<std::string> started;
  // url -> response; a missing url answers the error below.
  std::map<std::string, protocol::HttpResponse> pages;
  SimError missing = SimError::make(ErrorCode::not_found, "no route");

  std::expected<protocol::HttpResponse, std::string> request_text(
      const protocol::HttpRequest& request) override {
    auto r = this->request(request);
    if (!r) return std::unexpected(std::string(to_string(r.error().code)) + ": " + r.error().message);
    return *r;
  }
  void process_exited(uint64_t pid) override { exited.push_back(pid); }
  std::expected<uint64_t, std::string> advance(uint64_t duration_us) override {
    advanced.push_back(duration_us);
    tick += duration_us;
    return tick;
  }
  // When set, start_service refuses with this text.
  std::optional<std::string> refuse_service;

  std::expected<std::string, std::string> start_service(std::string_view service,
                                                        uint64_t pid) override {
    started.push_back(std::string(service) + "@" + std::to_string(pid));
    if (refuse_service) return std::unexpected(*refuse_service);
    return std::string("node1:80");
  }
  uint64_t entropy() override { return next_entropy++; }
  std::optional<uint64_t> now() override { return tick; }
  Result<protocol::HttpResponse> request(const protocol::HttpRequest& request) override {
    sent.push_back(request);
    const auto it = pages.find(request.url);
    if (it == pages.end()) return std::unexpected(missing);
    return it->second;
  }
  Result<std::vector<std::string>> resolve(std::string_view) override {
    return std::vector<std::string>{"10.0.0.9"};
  }
  Result<std::string> tcp_probe(std::string_view, uint16_t) override {
    return std::string("10.0.0.9");
  }
};

inline computer::Computer make_machine(std::map<std::string, std::string> files = {},
                                       std::string_view dialect = "posix") {
  protocol::ComputerDefinition d;
  d.id = "pc1";
  d.user = "alice";
  d.initial_files = std::move(files);
  protocol::OsProfile p;
  p.family = dialect == "winshell" ? "windows" : "ubuntu";
  computer::Computer m = *computer::Computer::create(d, p);
  m.dialect = std::string(dialect);
  return m;
}

// A command outcome flattened for comparisons: plain output is status 0
// with `plain` set; a finished one carries all its fields.
struct Outcome {
  uint32_t code = 0;
  std::string out;
  std::string err;
  bool plain = false;
  bool stderr_final = false;
  std::vector<std::string> open;
  bool operator==(const Outcome&) const = default;
  friend void PrintTo(const Outcome& o, std::ostream* os) {
    *os << (o.plain ? "plain" : "finished") << " code=" << o.code << " out=\"" << o.out
        << "\" err=\"" << o.err << "\"" << (o.stderr_final ? " final" : "");
    for (const std::string& item : o.open) *os << " open=" << item;
  }
};
inline Outcome flatten(const CommandOutcome& outcome) {
  if (const auto* plain = std::get_if<CommandOutcome::Output>(&outcome.value)) {
    return Outcome{0, plain->stdout, "", true, false, {}};
  }
  const ToolOutput& t = std::get<ToolOutput>(outcome.value);
  return Outcome{t.exit_code, t.stdout, t.stderr, false, t.stderr_final, t.open};
}
inline Outcome plain(std::string out) { return Outcome{0, std::move(out), "", true, false, {}}; }
inline Outcome failed(uint32_t code, std::string err, std::string out = "") {
  return Outcome{code, std::move(out), std::move(err), false, false, {}};
}

struct Shell {
  computer::Computer machine = make_machine();
  RecordingHost host;
  uint64_t now = 1000;

  ExecResult run(std::string_view line, std::optional<std::string> stdin = std::nullopt,
                 uint32_t depth = 0) {
    return run_command_line(machine, line, now, host, depth, std::move(stdin));
  }
  // One command straight through the dispatcher, without the executor.
  Outcome dispatch(std::vector<std::string> args, std::string_view stdin = {},
                   uint32_t depth = 0) {
    return flatten(dispatch_command(machine, args, stdin, now, host, depth));
  }
  // Standard output of a line; the test fails on a non-empty stderr.
  std::string out(std::string_view line) { return run(line).stdout; }
  std::string file(std::string_view path) const {
    const auto bytes = machine.vfs.read_file(path);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<missing>");
  }
};

// One line run on a fresh machine, and what it must answer.
struct LineCase {
  const char* line;
  const char* stdout;
  const char* stderr;
  int32_t exit_code;
};

inline void expect_lines(const std::vector<LineCase>& cases) {
  for (const LineCase& c : cases) {
    Shell sh;
    const ExecResult r = sh.run(c.line);
    EXPECT_EQ(r.stdout, c.stdout) << c.line;
    EXPECT_EQ(r.stderr, c.stderr) << c.line;
    EXPECT_EQ(r.exit_code, c.exit_code) << c.line;
  }
}

}  // namespace zl::shell::testing
