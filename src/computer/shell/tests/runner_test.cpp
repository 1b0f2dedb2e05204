// The runner: line limits and refusals, the line's process, the sleep
// shortcut, durations, and the budgets that stop runaway lines.

#include "computer/shell/runner.hpp"

#include <gtest/gtest.h>

#include <string>

#include "computer/shell/execute.hpp"
#include "computer/shell/tests/shell_fixture.hpp"

namespace zl::shell {
namespace {

using testing::Shell;

const computer::Process* process(const Shell& sh, uint64_t pid) {
  return sh.machine.processes.find(pid);
}

TEST(ParseDuration, Table) {
  struct Case {
    const char* text;
    uint64_t micros;  // when error is empty
    const char* error;
  };
  const Case cases[] = {
      {"1.5", 1500000, ""},
      {"1.", 1000000, ""},
      {"+2", 2000000, ""},
      {"0.000001", 1, ""},
      {"0012.250", 12250000, ""},
      {"18446744073709", 18446744073709000000u, ""},
      {".5", 0, "invalid duration"},
      {"", 0, "invalid duration"},
      {"+", 0, "invalid duration"},
      {"-1", 0, "invalid duration"},
      {"++1", 0, "invalid duration"},
      {"1s", 0, "invalid duration"},
      {"18446744073709551616", 0, "invalid duration"},
      {"1.5s", 0, "duration must have at most six decimal places"},
      {"1.1234567", 0, "duration must have at most six decimal places"},
      {"1.+5", 0, "duration must have at most six decimal places"},
      {"18446744073710", 0, "duration overflow"},
      {"18446744073709551615", 0, "duration overflow"},
      {"18446744073709.551616", 0, "duration overflow"},
  };
  for (const Case& c : cases) {
    const auto got = parse_duration(c.text);
    if (std::string(c.error).empty()) {
      ASSERT_TRUE(got.has_value()) << c.text << ": " << got.error();
      EXPECT_EQ(*got, c.micros) << c.text;
    } else {
      ASSERT_FALSE(got.has_value()) << c.text;
      EXPECT_EQ(got.error(), c.error) << c.text;
    }
  }
}

TEST(Runner, RefusedLinesCreateNoProcess) {
  struct Case {
    std::string line;
    uint32_t depth;
    const char* stderr;
  };
  const Case cases[] = {
      {"echo hi", 33, "shell: execution nesting exceeds 32\n"},
      // The depth is checked before the length.
      {std::string(70000, 'a'), 33, "shell: execution nesting exceeds 32\n"},
      {std::string(65537, 'a'), 0, "shell: command exceeds 64 KiB limit\n"},
      {"echo 'open", 0, "shell: unterminated quote\n"},
      {"| echo a", 0, "shell: unexpected operator\n"},
      {"echo a ||", 0, "shell: missing command after operator\n"},
      // The last token is looked at before the first.
      {"&& echo a |", 0, "shell: missing command after operator\n"},
      {"if true; then echo a", 0, "shell: expected `fi`\n"},
  };
  for (const Case& c : cases) {
    Shell sh;
    const uint64_t next_pid = sh.machine.processes.next_pid;
    const ExecResult r = sh.run(c.line, std::nullopt, c.depth);
    EXPECT_EQ(r.stderr, c.stderr) << c.line.substr(0, 40);
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.pid, 0u);
    EXPECT_EQ(r.stdout, "");
    EXPECT_EQ(sh.machine.processes.next_pid, next_pid);
    EXPECT_TRUE(sh.host.exited.empty());
  }
}

TEST(Runner, LimitsAreInclusive) {
  Shell sh;
  EXPECT_EQ(sh.run("true", std::nullopt, 32).exit_code, 0);
  // 65536 bytes: a comment after a command.
  std::string line = "echo ok #";
  line.resize(65536, 'x');
  const ExecResult r = sh.run(line);
  EXPECT_EQ(r.stdout, "ok\n");
  EXPECT_EQ(r.exit_code, 0);
}

TEST(Runner, EveryAcceptedLineOwnsOneProcessThatEnds) {
  for (const char* line : {"", "   ", "# only a comment", "false"}) {
    Shell sh;
    const ExecResult r = sh.run(line);
    ASSERT_NE(r.pid, 0u) << line;
    EXPECT_EQ(r.stdout + r.stderr, "") << line;
    const computer::Process* p = process(sh, r.pid);
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->state.alive()) << line;
    EXPECT_EQ(p->command, line);
    EXPECT_EQ(p->owner, "alice");
    EXPECT_EQ(p->tty, "pts/0");
    EXPECT_EQ(sh.host.exited, std::vector<uint64_t>{r.pid});
  }
  Shell sh;
  EXPECT_EQ(sh.run("false").exit_code, 1);
}

TEST(Runner, ExitEndsTheLineWithItsStatus) {
  Shell sh;
  const ExecResult r = sh.run("echo a; exit 3; echo b");
  EXPECT_EQ(r.stdout, "a\n");
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_EQ(std::get<computer::ProcessState::Exited>(process(sh, r.pid)->state.value).code, 3);
  // exit without a number keeps the current status; -1 is a 32-bit pattern.
  EXPECT_EQ(sh.run("false; exit").exit_code, 1);
  EXPECT_EQ(sh.run("exit -1").exit_code, -1);
}

TEST(Runner, StandardInputReachesTheFirstReader) {
  Shell sh;
  EXPECT_EQ(sh.run("cat", std::string("x\n")).stdout, "x\n");
  EXPECT_EQ(sh.run("cat; cat", std::string("x\n")).stdout, "x\n");
  // An empty input counts as none.
  EXPECT_EQ(sh.run("cat", std::string()).stdout, "");
}

TEST(Runner, ForegroundSleepAdvancesTheWorld) {
  Shell sh;
  sh.host.tick = sh.now;  // the kernel's clock is the line's time
  const ExecResult r = sh.run("sleep 1.5 # nap");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.stdout + r.stderr, "");
  EXPECT_EQ(sh.host.advanced, std::vector<uint64_t>{1500000});
  const computer::Process* p = process(sh, r.pid);
  ASSERT_NE(p, nullptr);
  EXPECT_FALSE(p->state.alive());
  EXPECT_EQ(sh.host.exited, std::vector<uint64_t>{r.pid});
}

TEST(Runner, BackgroundSleepLeavesTheProcessAsleep) {
  Shell sh;
  const ExecResult r = sh.run("sleep $((2)) &");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_TRUE(sh.host.advanced.empty());
  EXPECT_TRUE(sh.host.exited.empty());
  const computer::Process* p = process(sh, r.pid);
  ASSERT_NE(p, nullptr);
  const auto* asleep = std::get_if<computer::ProcessState::Sleeping>(&p->state.value);
  ASSERT_NE(asleep, nullptr);
  EXPECT_EQ(asleep->until, sh.now + 2000000);
  EXPECT_EQ(p->wake_exit, 0);
}

TEST(Runner, SleepFailuresAreBareMessages) {
  for (const char* line : {"sleep 1s", "sleep -1", "sleep 1.5s", "sleep 18446744073710"}) {
    Shell sh;
    const ExecResult r = sh.run(line);
    EXPECT_EQ(r.exit_code, 1) << line;
    EXPECT_NE(r.pid, 0u);
    EXPECT_FALSE(r.stderr.empty());
    EXPECT_NE(r.stderr.back(), '\n') << line;
    EXPECT_FALSE(process(sh, r.pid)->state.alive()) << line;
    EXPECT_TRUE(sh.host.advanced.empty());
  }
  Shell sh;
  EXPECT_EQ(sh.run("sleep 1s").stderr, "invalid duration");
  EXPECT_EQ(sh.run("sleep 1.5s").stderr, "duration must have at most six decimal places");
  sh.now = UINT64_MAX - 10;
  EXPECT_EQ(sh.run("sleep 1").stderr, "sleep deadline overflow");
}

TEST(Runner, OnlyTheTwoOrThreeTokenFormIsTheShortcut) {
  Shell sh;
  // A third token other than "&", or "sleep" alone, goes to the
  // dispatcher, which refuses to sleep inside a line.
  for (const char* line : {"sleep 1;", "sleep", "sleep 1 2"}) {
    EXPECT_NE(sh.run(line).exit_code, 0) << line;
  }
  EXPECT_TRUE(sh.host.advanced.empty());
  EXPECT_EQ(sh.run("'sleep' 1").exit_code, 0);  // quoting is not looked at
  EXPECT_EQ(sh.host.advanced, std::vector<uint64_t>{1000000});
}

TEST(Runner, WinshellUsesTheBacktickEscape) {
  Shell sh;
  sh.machine = testing::make_machine({}, "winshell");
  EXPECT_EQ(sh.out("echo a`;b"), "a;b\n");
  EXPECT_EQ(sh.out("echo a\\b"), "a\\b\n");
}

TEST(Runner, NestedCommandRunsAWholeUnparsedRun) {
  Shell sh;
  ExecResult r = run_nested_command(sh.machine, "echo a; false || echo b | cat", sh.now, sh.host, 0,
                                    std::string());
  EXPECT_EQ(r.stdout, "a\nb\n");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.pid, 0u);
  r = run_nested_command(sh.machine, "cat", sh.now, sh.host, 0, "in\n");
  EXPECT_EQ(r.stdout, "in\n");
  r = run_nested_command(sh.machine, "echo 'x", sh.now, sh.host, 0, "");
  EXPECT_EQ(r.stderr, "shell: unterminated quote\n");
  EXPECT_EQ(r.exit_code, 2);
  r = run_nested_command(sh.machine, "exit 4; echo no", sh.now, sh.host, 0, "");
  EXPECT_EQ(r.stdout, "");
  EXPECT_EQ(r.exit_code, 4);
  r = run_nested_command(sh.machine, "echo a", sh.now, sh.host, 32, "");
  EXPECT_EQ(r.stderr, "shell: execution nesting exceeds 32\n");
}

}  // namespace
}  // namespace zl::shell
