#include "computer/runtimes.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "computer/offline_host.hpp"

namespace zl::runtimes {
namespace {

using computer::Bytes;
using computer::HostInterface;
using Strings = std::vector<std::string>;

// A small interpreter: with no arguments a prompt loop over the input lines
// ("rand" prints a random number, "cd X" changes directory, anything else is
// echoed with "="); otherwise it prints its arguments and exits 3.
RuntimeOutput fake_interpreter(HostInterface& host, const RuntimeInvocation& run, DebugHook*) {
  RuntimeOutput out;
  out.elapsed_us = 10;
  if (!run.args.empty()) {
    for (const std::string& a : run.args) out.stdout += a + ";";
    out.stdout += "input=" + std::string(run.input.begin(), run.input.end());
    out.status = 3;
    return out;
  }
  out.stdout = "one\n>>> ";
  std::string input(run.input.begin(), run.input.end());
  size_t at = 0;
  for (size_t nl; (nl = input.find('\n', at)) != std::string::npos; at = nl + 1) {
    const std::string line = input.substr(at, nl - at);
    if (line == "rand") {
      out.stdout += std::to_string(host.random_u64() % 1000);
    } else if (line.starts_with("cd ")) {
      (void)host.chdir(line.substr(3));
      out.stdout += host.cwd();
    } else {
      out.stdout += "=" + line;
    }
    out.stdout += "\n>>> ";
  }
  if (run.interactive && !run.eof) {
    out.waiting = true;
  } else {
    out.stdout += "bye\n";
    out.stderr = "done\n";
    out.status = 4;
  }
  return out;
}

// Replays recorded random numbers (8 bytes each), then records live ones;
// every other slot goes straight through.
class FakeJournal final : public JournalLayer {
 public:
  FakeJournal(HostInterface& inner, Bytes recorded)
      : inner_(inner), recorded_(std::move(recorded)) {}
  computer::FsResult<Bytes> read_file(std::string_view p) override { return inner_.read_file(p); }
  computer::FsResult<void> write_file(std::string_view p, const Bytes& d, bool a) override {
    return inner_.write_file(p, d, a);
  }
  computer::FsResult<computer::HostStat> stat(std::string_view p) override {
    return inner_.stat(p);
  }
  computer::FsResult<computer::HostStat> lstat(std::string_view p) override {
    return inner_.lstat(p);
  }
  computer::FsResult<Strings> read_dir(std::string_view p) override { return inner_.read_dir(p); }
  computer::FsResult<void> mkdir(std::string_view p, bool parents) override {
    return inner_.mkdir(p, parents);
  }
  computer::FsResult<void> remove(std::string_view p, bool r) override {
    return inner_.remove(p, r);
  }
  computer::FsResult<void> rename(std::string_view a, std::string_view b) override {
    return inner_.rename(a, b);
  }
  std::string cwd() override { return inner_.cwd(); }
  computer::FsResult<void> chdir(std::string_view p) override { return inner_.chdir(p); }
  std::string resolve_path(std::string_view p) override { return inner_.resolve_path(p); }
  uint64_t now_us() override { return inner_.now_us(); }
  uint64_t random_u64() override {
    uint64_t v = 0;
    if (position_ + 8 <= recorded_.size()) {
      for (int i = 0; i < 8; ++i) v |= uint64_t{recorded_[position_ + i]} << (8 * i);
      position_ += 8;
      journal_.insert(journal_.end(), recorded_.begin() + position_ - 8,
                      recorded_.begin() + position_);
      return v;
    }
    v = inner_.random_u64();
    for (int i = 0; i < 8; ++i) journal_.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return v;
  }
  std::string user_name() override { return inner_.user_name(); }
  std::string hostname() override { return inner_.hostname(); }
  uint64_t process_id() override { return inner_.process_id(); }
  std::string os_family() override { return inner_.os_family(); }
  computer::HostNetResult<computer::HostHttpResponse> http_request(
      const computer::HostHttpRequest& r) override {
    return inner_.http_request(r);
  }
  computer::HostNetResult<std::string> resolve_host(std::string_view n) override {
    return inner_.resolve_host(n);
  }
  computer::HostNetResult<computer::TcpConnection> tcp_connect(std::string_view h,
                                                               uint16_t p) override {
    return inner_.tcp_connect(h, p);
  }
  std::string local_address() override { return inner_.local_address(); }
  computer::FsResult<computer::CommandOutput> run_command(
      const computer::CommandRequest& r) override {
    return inner_.run_command(r);
  }
  uint64_t entropy_u64() override { return inner_.entropy_u64(); }
  Bytes finish() override { return journal_; }

 private:
  HostInterface& inner_;
  Bytes recorded_;
  size_t position_ = 0;
  Bytes journal_;
};

std::unique_ptr<JournalLayer> fake_journal(HostInterface& inner, Bytes recorded) {
  return std::make_unique<FakeJournal>(inner, std::move(recorded));
}

// Entropy that counts draws.
class CountingKernel final : public shell::KernelHost {
 public:
  computer::OfflineKernelHost offline;
  int draws = 0;
  std::expected<protocol::HttpResponse, std::string> request_text(
      const protocol::HttpRequest& r) override {
    return offline.request_text(r);
  }
  void process_exited(uint64_t) override {}
  std::expected<uint64_t, std::string> advance(uint64_t d) override { return offline.advance(d); }
  std::expected<std::string, std::string> start_service(std::string_view s, uint64_t p) override {
    return offline.start_service(s, p);
  }
  uint64_t entropy() override { return 1000 + static_cast<uint64_t>(draws++); }
  std::optional<uint64_t> now() override { return 0; }
  Result<protocol::HttpResponse> request(const protocol::HttpRequest& r) override {
    return offline.request(r);
  }
  Result<Strings> resolve(std::string_view n) override { return offline.resolve(n); }
  Result<std::string> tcp_probe(std::string_view h, uint16_t p) override {
    return offline.tcp_probe(h, p);
  }
};

class Runtimes : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime_table() = RuntimeTable{fake_interpreter, fake_interpreter, fake_journal};
    protocol::ComputerDefinition d;
    d.id = "pc";
    d.user = "alice";
    machine = *computer::Computer::create(d, protocol::OsProfile{});
    machine.interactive_terminal = true;
  }
  void TearDown() override { runtime_table() = RuntimeTable{}; }

  shell::ExecResult start(Strings args = {}, std::string input = "", uint64_t level = 0) {
    return start_runtime(RuntimeKind::Python, machine, kernel, std::move(args),
                         Bytes(input.begin(), input.end()), 0, level);
  }
  shell::ExecResult type(std::string_view line) { return run_session(machine, line, 0, kernel); }

  computer::Computer machine;
  CountingKernel kernel;
};

TEST(RuntimeKindOf, CommandPaths) {
  const std::vector<std::pair<std::string, std::optional<RuntimeKind>>> cases = {
      {"python3", RuntimeKind::Python},
      {"/usr/bin/python3", RuntimeKind::Python},
      {"/usr/local/bin/node", RuntimeKind::Node},
      {"/bin/node24", RuntimeKind::Node},
      {"python3.12", RuntimeKind::Python},
      {"python", RuntimeKind::Python},
      {"./python3", std::nullopt},
      {"/usr/bin/python3.11", std::nullopt},
      {"/opt/bin/node", std::nullopt},
      {"py", std::nullopt},
      {"Python3", std::nullopt},
      {"/usr/bin/", std::nullopt},
      {"//bin/node", std::nullopt},
  };
  for (const auto& [path, kind] : cases) EXPECT_EQ(runtime_kind(path), kind) << path;
}

TEST(RuntimeKindOf, Shebangs) {
  const std::vector<std::pair<std::string, std::optional<RuntimeKind>>> cases = {
      {"#!/usr/bin/env python3\nprint(1)", RuntimeKind::Python},
      {"#!/usr/bin/env -S node --flag\n", RuntimeKind::Node},
      {"#!/usr/bin/env -i python3\n", std::nullopt},
      {"#!/usr/bin/env", std::nullopt},
      {"#!/usr/bin/env -S", std::nullopt},
      {"#! /usr/bin/python3\r\n", RuntimeKind::Python},
      {"#!/opt/local/bin/python3", std::nullopt},
      {"#!/bin/env /opt/any/node24", RuntimeKind::Node},
      {"#!\xE3\x80\x80/usr/bin/node", RuntimeKind::Node},
      {"#!", std::nullopt},
      {"print(1)\n#!/usr/bin/python3", std::nullopt},
      {"#!/usr/bin/python3\r", RuntimeKind::Python},  // "\r" is white space anyway
  };
  for (const auto& [text, kind] : cases) EXPECT_EQ(shebang_runtime(text), kind) << text;
}

TEST(JournalHex, Forms) {
  EXPECT_EQ(journal_to_hex(Bytes{0, 0xab, 0x10}), "00ab10");
  EXPECT_EQ(journal_from_hex("00AB10"), (Bytes{0, 0xab, 0x10}));
  EXPECT_EQ(journal_from_hex(""), Bytes{});
  EXPECT_EQ(journal_from_hex("abc"), std::nullopt);
  EXPECT_EQ(journal_from_hex("0g"), std::nullopt);
}

TEST_F(Runtimes, InteractiveSessionContinuesByReplay) {
  const shell::ExecResult first = start();
  EXPECT_EQ(first.stdout, "one\n");
  EXPECT_EQ(first.exit_code, 0);
  ASSERT_TRUE(machine.session.has_value());
  EXPECT_EQ(machine.session->runtime, "python3");
  EXPECT_EQ(machine.session->prompt, ">>> ");
  EXPECT_EQ(machine.session->shown, 8u);
  EXPECT_EQ(machine.session->input, "");
  EXPECT_EQ(machine.session->cwd, "/home/alice");

  EXPECT_EQ(type("2").stdout, "=2\n");
  EXPECT_EQ(machine.session->input, "2\n");
  EXPECT_EQ(machine.session->shown, 15u);
  EXPECT_EQ(type("").stdout, "=\n");
  EXPECT_EQ(machine.session->input, "2\n\n");

  // A random number drawn once is replayed from the journal afterwards.
  const std::string drawn = type("rand").stdout;
  EXPECT_EQ(kernel.draws, 1);
  EXPECT_EQ(machine.session->journal.size(), 16u);
  EXPECT_EQ(type("x").stdout, "=x\n");
  EXPECT_EQ(kernel.draws, 1);
  EXPECT_EQ(machine.script_time_us, 50u);  // five runs of 10

  const shell::ExecResult last = type("\x04");
  EXPECT_EQ(last.stdout, "bye\n");
  EXPECT_EQ(last.stderr, "done\n");
  EXPECT_EQ(last.exit_code, 4);
  EXPECT_FALSE(machine.session.has_value());
  EXPECT_EQ(type("again").stdout, "");  // no session: nothing happens
  (void)drawn;
}

TEST_F(Runtimes, ScriptDirectoryChangesStayInTheScript) {
  start();
  EXPECT_EQ(type("cd /tmp").stdout, "/tmp\n");
  EXPECT_EQ(machine.cwd, "/home/alice");
  EXPECT_EQ(machine.session->cwd, "/home/alice");

  machine.cwd = "/etc";  // the terminal moved on; the session keeps its own directory
  EXPECT_EQ(type("y").stdout, "=y\n");
  EXPECT_EQ(machine.cwd, "/etc");
}

TEST_F(Runtimes, BrokenJournalRunsLive) {
  start();
  type("rand");
  machine.session->journal = "abc";
  type("z");
  EXPECT_EQ(kernel.draws, 2);  // the recorded value was lost: drawn again
}

TEST_F(Runtimes, OutputCutInsideACharacterIsHeldBack) {
  start();
  machine.session->shown = 9;  // inside "=", fine; then inside a two-byte character
  EXPECT_EQ(type("\xC3\xA9").stdout, "\xC3\xA9\n");
  machine.session->shown = 10;  // "one\n>>> =" is 9 bytes: offset 10 splits "é"
  EXPECT_EQ(type("w").stdout, "");
  machine.session->shown = 1000;
  EXPECT_EQ(type("w").stdout, "");
  EXPECT_TRUE(machine.session.has_value());
}

TEST_F(Runtimes, RunsThatNeverOpenASession) {
  struct Case {
    Strings args;
    std::string input;
    uint64_t level;
    bool terminal;
  };
  const std::vector<Case> cases = {
      {{}, "1\n", 0, true},  // standard input given
      {{}, "", 1, true},     // nested in another command
      {{}, "", 0, false},    // not typed into a terminal window
  };
  for (const Case& c : cases) {
    machine.interactive_terminal = c.terminal;
    const shell::ExecResult r = start(c.args, c.input, c.level);
    EXPECT_FALSE(machine.session.has_value());
    EXPECT_EQ(r.exit_code, 4);
    EXPECT_TRUE(r.stdout.ends_with("bye\n")) << r.stdout;
  }
  machine.interactive_terminal = true;
  const shell::ExecResult script = start({"-c", "x"}, "", 0);
  EXPECT_EQ(script.stdout, "-c;x;input=");
  EXPECT_EQ(script.exit_code, 3);
  EXPECT_EQ(script.pid, 0u);
  EXPECT_FALSE(script.clear);
}

TEST_F(Runtimes, NewSessionReplacesOldAndNodeIsKept) {
  start_runtime(RuntimeKind::Node, machine, kernel, {}, {}, 0, 0);
  EXPECT_EQ(machine.session->runtime, "node");
  type("a");
  start();
  EXPECT_EQ(machine.session->runtime, "python3");
  EXPECT_EQ(machine.session->input, "");
}

TEST_F(Runtimes, ScriptTimeSaturatesAndMissingRuntimes) {
  machine.script_time_us = std::numeric_limits<uint64_t>::max() - 3;
  start({"-c"});
  EXPECT_EQ(machine.script_time_us, std::numeric_limits<uint64_t>::max());

  runtime_table().node = nullptr;
  const shell::ExecResult r = start_runtime(RuntimeKind::Node, machine, kernel, {}, {}, 0, 0);
  EXPECT_EQ(r.stderr, "node: command not found\n");
  EXPECT_EQ(r.exit_code, 127);
  EXPECT_FALSE(machine.session.has_value());
}

TEST_F(Runtimes, EnvironmentEntriesInNameOrderWithoutPositionals) {
  machine.env["A"] = "1";
  machine.env["_X"] = "2";
  for (const char* skipped : {"1X", "-x", "#", "0", ""}) machine.env[skipped] = "no";
  const auto pairs = env_entries(machine);
  std::vector<std::string> names;
  for (const auto& [name, value] : pairs) names.push_back(name);
  EXPECT_EQ(names, (Strings{"A", "HOME", "PATH", "USER", "_X"}));
  EXPECT_EQ(pairs.front().second, "1");
}

}  // namespace
}  // namespace zl::runtimes
