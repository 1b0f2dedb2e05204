#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "computer/shell/tests/shell_fixture.hpp"

namespace zl::shell {
namespace {

using testing::failed;
using testing::Outcome;
using testing::plain;

// The exit status a process ended with, or -1 while it lives.
int32_t exit_status(const computer::Computer& m, uint64_t pid) {
  const computer::Process* p = m.processes.find(pid);
  if (p == nullptr) return -2;
  if (const auto* e = std::get_if<computer::ProcessState::Exited>(&p->state.value)) return e->code;
  return -1;
}

struct Procs : testing::Shell {
  uint64_t spawn(std::string_view owner, std::string_view command) {
    return machine.processes.spawn(1, owner, command, 0, "pts/0");
  }
};

TEST(Kill, SignalSpecifications) {
  struct Case {
    std::vector<std::string> args;
    Outcome want;
    int32_t status;  // of the target afterwards
  };
  const std::string delivers =
      "; this world delivers TERM KILL INT STOP TSTP CONT HUP QUIT USR1 USR2 0 1 2 3 9 10 12 15 "
      "18 19";
  const std::string usage = "\nUsage: kill [OPTION]... [FILE]...";
  const std::vector<Case> cases = {
      {{"kill", "P"}, plain(""), 143},
      {{"kill", "-9", "P"}, plain(""), 137},
      {{"kill", "-SIGKILL", "P"}, plain(""), 137},
      {{"kill", "-SIGSIGINT", "P"}, plain(""), 130},
      {{"kill", "--9", "P"}, failed(2, "kill: unrecognized option '--9'" + usage), -1},
      {{"kill", "-s", "TERM", "P"},
       failed(2, "kill: -s: invalid signal specification" + delivers),
       -1},
      {{"kill", "-term", "P"},
       failed(2, "kill: -term: invalid signal specification" + delivers),
       -1},
      {{"kill", "-TERM"}, failed(2, "kill: missing pid"), -1},
      {{"kill"}, failed(1, "missing operand"), -1},
      {{"kill", "-0", "P"}, plain(""), -1},
      {{"kill", "+P"}, plain(""), 143},
  };
  for (const Case& c : cases) {
    Procs sh;
    const uint64_t pid = sh.spawn("alice", "sleep 100");
    std::vector<std::string> args = c.args;
    for (std::string& a : args) {
      if (a == "P") a = std::to_string(pid);
      if (a == "+P") a = "+" + std::to_string(pid);
    }
    EXPECT_EQ(sh.dispatch(args), c.want) << args[1];
    EXPECT_EQ(exit_status(sh.machine, pid), c.status) << args[1];
    // The kernel hears of exactly the processes that ended.
    EXPECT_EQ(sh.host.exited.size(), c.status >= 0 ? 1u : 0u) << args[1];
  }
}

TEST(Kill, StopsAtTheFirstBadPidOrRefusal) {
  Procs sh;
  const uint64_t a = sh.spawn("alice", "a");
  const uint64_t b = sh.spawn("alice", "b");
  const uint64_t theirs = sh.spawn("root", "c");
  EXPECT_EQ(sh.dispatch({"kill", std::to_string(a), "abc", std::to_string(b)}),
            failed(1, "invalid pid"));
  EXPECT_EQ(exit_status(sh.machine, a), 143);
  EXPECT_EQ(exit_status(sh.machine, b), -1);
  EXPECT_EQ(sh.dispatch({"kill", std::to_string(theirs)}), failed(1, "permission denied"));
  EXPECT_EQ(sh.dispatch({"kill", "999"}), failed(1, "no such process"));
  // Stopping is no ending: the kernel keeps the process's sockets.
  EXPECT_EQ(sh.dispatch({"kill", "-STOP", std::to_string(b)}), plain(""));
  EXPECT_EQ(sh.host.exited, std::vector<uint64_t>{a});
  EXPECT_EQ(sh.dispatch({"kill", "-l"}),
            plain("HUP INT QUIT KILL TERM STOP TSTP CONT USR1 USR2\n"));
}

TEST(Pgrep, SelectsByProgramUserAndCommandLine) {
  Procs sh;
  const uint64_t py = sh.spawn("alice", "FOO=1 /usr/bin/python3 app.py");
  const uint64_t web = sh.spawn("root", "service web");
  const uint64_t py2 = sh.spawn("root", "python3 other.py");
  sh.spawn("alice", "python3 newest");  // the line that asks: never listed
  const auto lines = [](std::vector<uint64_t> pids) {
    std::string out;
    for (const uint64_t p : pids) out += std::to_string(p) + "\n";
    return out;
  };
  EXPECT_EQ(sh.dispatch({"pgrep", "python"}), plain(lines({py, py2})));
  EXPECT_EQ(sh.dispatch({"pgrep", "-n", "python"}), plain(lines({py2})));
  EXPECT_EQ(sh.dispatch({"pgrep", "-u", "root"}), plain(lines({web, py2})));
  EXPECT_EQ(sh.dispatch({"pgrep", "-u", "bob,alice", "py"}), plain(lines({py})));
  EXPECT_EQ(sh.dispatch({"pgrep", "-x", "python"}), failed(1, ""));
  EXPECT_EQ(sh.dispatch({"pgrep", "-x", "python3"}), plain(lines({py, py2})));
  EXPECT_EQ(sh.dispatch({"pgrep", "app.py"}), failed(1, ""));
  EXPECT_EQ(sh.dispatch({"pgrep", "-f", "app.py"}), plain(lines({py})));
  EXPECT_EQ(sh.dispatch({"pgrep", "-l", "serv"}), plain(std::to_string(web) + " service\n"));
  EXPECT_EQ(sh.dispatch({"pgrep", "."}), failed(1, ""));  // a dot is a plain character
}

TEST(Pgrep, RefusedPatternsAndOptions) {
  Procs sh;
  EXPECT_EQ(sh.dispatch({"pgrep"}), failed(2, "pgrep: missing pattern"));
  EXPECT_EQ(sh.dispatch({"pgrep", "a", "b"}),
            failed(2, "pgrep: expected one pattern; this world matches a substring, not a regex"));
  EXPECT_EQ(sh.dispatch({"pkill", "py*"}),
            failed(2,
                   "pkill: regular expressions are not modelled; the pattern is matched as a "
                   "plain substring of the program name, or of the command line with `-f`"));
  EXPECT_EQ(sh.dispatch({"pgrep", "-z", "a"}),
            failed(2, "pgrep: invalid option -- 'z'\nUsage: pgrep [OPTION]... [FILE]..."));
}

TEST(Pkill, LeadingSignalOrOption) {
  Procs sh;
  const uint64_t app = sh.spawn("alice", "python3 app.py");
  const uint64_t hup = sh.spawn("alice", "python3 hup.py");
  sh.machine.processes.processes.mut().at(hup).signal_dispositions["HUP"] =
      computer::SignalDisposition::Notify;
  sh.spawn("alice", "newest");

  // -f is an option of pkill, not a signal: the whole command line is matched.
  EXPECT_EQ(sh.dispatch({"pkill", "-f", "app.py"}), plain(""));
  EXPECT_EQ(exit_status(sh.machine, app), 143);
  EXPECT_EQ(sh.host.exited, std::vector<uint64_t>{app});

  EXPECT_EQ(sh.dispatch({"pkill", "-HUP", "python"}), plain(""));
  EXPECT_EQ(sh.machine.processes.find(hup)->pending_signals, std::vector<std::string>{"HUP"});
  EXPECT_EQ(sh.dispatch({"pkill", "-9", "python"}), plain(""));
  EXPECT_EQ(exit_status(sh.machine, hup), 137);
  EXPECT_EQ(sh.dispatch({"pkill", "python"}), failed(1, ""));
}

TEST(Uptime, Forms) {
  struct Case {
    uint64_t up_seconds;
    std::vector<std::string> args;
    std::string want;
  };
  const std::string load = ",  1 user,  load average: 0.00, 0.00, 0.00\n";
  const std::vector<Case> cases = {
      {300, {"uptime"}, " 09:05:00 up 5 min" + load},
      {2 * 3600 + 5 * 60, {"uptime"}, " 11:05:00 up  2:05" + load},
      {86400 + 60, {"uptime"}, " 09:01:00 up 1 days, 1 min" + load},
      {2 * 86400 + 13 * 3600 + 4 * 60, {"uptime"}, " 22:04:00 up 2 days, 13:04" + load},
      {86400 + 60, {"uptime", "-p"}, "up 1 day, 1 minute\n"},
      {2 * 3600 + 7, {"uptime", "--pretty"}, "up 2 hours, 0 minutes\n"},
      {59, {"uptime", "-p"}, "up 0 minutes\n"},
      {5, {"uptime", "-ps"}, "2026-09-17 09:00:00\n"},
  };
  for (const Case& c : cases) {
    Procs sh;
    sh.now = c.up_seconds * 1000000;
    EXPECT_EQ(sh.dispatch(c.args), plain(c.want)) << c.up_seconds;
  }
  Procs sh;
  sh.machine.hardware.boot_tick = 9126000000000;  // 2027-01-01 00:00:00
  sh.now = 0;                                     // before boot: up nothing
  EXPECT_EQ(sh.dispatch({"uptime", "--since"}), plain("2027-01-01 00:00:00\n"));
  EXPECT_EQ(sh.dispatch({"uptime", "-p"}), plain("up 0 minutes\n"));
  EXPECT_EQ(sh.dispatch({"uptime", "x"}), failed(2, "uptime: takes no operands"));
}

TEST(RefusedCommands, ExplainWhy) {
  Procs sh;
  EXPECT_EQ(sh.dispatch({"sleep", "1"}),
            failed(1,
                   "sleep must be submitted as a standalone action; advance simulated time to "
                   "resume"));
  const Outcome jobs = sh.dispatch({"JOBS"});
  EXPECT_EQ(jobs.code, 2u);
  EXPECT_TRUE(jobs.err.starts_with("jobs: job control is not modelled;")) << jobs.err;
  EXPECT_EQ(sh.dispatch({"renice", "5"}),
            failed(2,
                   "renice: no scheduler is simulated, so a priority would change nothing; run "
                   "the command directly"));
  EXPECT_EQ(sh.dispatch({"sar"}).code, 2u);
  EXPECT_TRUE(sh.host.advanced.empty());
}

// --- service and systemctl ---------------------------------------------------

uint64_t service_pid(const computer::Computer& m, std::string_view name) {
  for (const computer::Process& p : m.processes.list()) {
    if (p.command == "service " + std::string(name) && p.state.alive()) return p.pid;
  }
  return 0;
}

TEST(Service, StartStopRestartStatus) {
  Procs sh;
  EXPECT_EQ(sh.dispatch({"service", "web", "status"}), failed(1, "web: inactive"));
  EXPECT_EQ(sh.dispatch({"service", "web.service", "start"}), plain("Started web\n"));
  const uint64_t first = service_pid(sh.machine, "web");
  ASSERT_NE(first, 0u);
  EXPECT_EQ(sh.host.started, std::vector<std::string>{"web@" + std::to_string(first)});
  EXPECT_EQ(sh.machine.processes.find(first)->listeners, std::set<std::string>{"node1:80"});
  EXPECT_EQ(sh.dispatch({"service", "web", "start"}), plain("web: already running\n"));
  EXPECT_EQ(sh.dispatch({"systemctl", "status", "web.service.service"}),
            plain("web: active (running), pid " + std::to_string(first) + "\n"));

  EXPECT_EQ(sh.dispatch({"systemctl", "restart", "web"}), plain("Started web\n"));
  const uint64_t second = service_pid(sh.machine, "web");
  EXPECT_GT(second, first);
  EXPECT_EQ(sh.host.exited, std::vector<uint64_t>{first});

  EXPECT_EQ(sh.dispatch({"systemctl", "stop", "web"}), plain("Stopped web\n"));
  EXPECT_EQ(service_pid(sh.machine, "web"), 0u);
  EXPECT_EQ(sh.dispatch({"systemctl", "stop", "web"}), plain("Stopped web\n"));
  EXPECT_EQ(sh.dispatch({"systemctl", "restart", "api"}), plain("Started api\n"));
}

TEST(Service, Failures) {
  Procs sh;
  EXPECT_EQ(sh.dispatch({"service", "web", "reload"}), failed(2, "unsupported service operation"));
  EXPECT_EQ(sh.dispatch({"service", "web", "Start"}), failed(2, "unsupported service operation"));
  EXPECT_EQ(sh.dispatch({"service", "web"}), failed(2, "service: missing operand"));
  EXPECT_EQ(sh.dispatch({"SYSTEMCTL", "start"}), failed(2, "systemctl: missing operand"));
  EXPECT_EQ(sh.dispatch({"systemctl", "--now", "start", "web"}),
            failed(2,
                   "systemctl: unrecognized option '--now'\nUsage: systemctl [OPTION]... "
                   "[FILE]..."));

  // A service the world does not place here leaves no process behind.
  sh.host.refuse_service = "service web is not placed on pc1";
  const size_t before = sh.machine.processes.list().size();
  EXPECT_EQ(sh.dispatch({"service", "web", "start"}),
            failed(1, "service web is not placed on pc1"));
  EXPECT_EQ(sh.machine.processes.list().size(), before);
  EXPECT_EQ(sh.host.exited.size(), 1u);

  // A service that ignores TERM is reported and left running.
  sh.host.refuse_service.reset();
  ASSERT_EQ(sh.dispatch({"service", "web", "start"}), plain("Started web\n"));
  const uint64_t pid = service_pid(sh.machine, "web");
  sh.machine.processes.processes.mut().at(pid).signal_dispositions["TERM"] =
      computer::SignalDisposition::Ignore;
  EXPECT_EQ(sh.dispatch({"service", "web", "restart"}),
            failed(1, "web: process did not terminate after TERM"));
  EXPECT_EQ(service_pid(sh.machine, "web"), pid);
}

}  // namespace
}  // namespace zl::shell
