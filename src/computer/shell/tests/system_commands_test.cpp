// The system-information commands: ps and top over a hand-made process
// table, free, df, du, ip, apps, date, which and lsof, through the
// dispatcher and, where the shell's prefix matters, through whole lines.

#include "computer/shell/system_commands.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "computer/shell/tables.hpp"
#include "computer/shell/tests/shell_fixture.hpp"

namespace zl::shell {
namespace {

using computer::Process;
using computer::ProcessState;
using testing::failed;
using testing::Outcome;
using testing::plain;

constexpr uint64_t k_mib = 1048576;
constexpr uint64_t k_second = 1000000;

Process proc(uint64_t pid, std::string owner, std::string command) {
  Process p;
  p.pid = pid;
  p.parent = 1;
  p.group = pid;
  p.owner = std::move(owner);
  p.command = std::move(command);
  return p;
}

// A machine whose process table holds exactly the given processes.
struct Procs : testing::Shell {
  explicit Procs(std::vector<Process> processes = {}) {
    now = 0;
    auto& table = machine.processes.processes.mut();
    table.clear();
    for (Process& p : processes) table[p.pid] = std::move(p);
  }
};

// init (root), two of alice's processes and one of bob's.
std::vector<Process> sample_table() {
  Process init = proc(1, "root", "init");
  init.parent = 0;
  Process bash = proc(42, "alice", "bash");
  bash.rss_bytes = 2 * k_mib;
  Process python = proc(43, "alice", "python3 app.py");
  python.parent = 42;
  python.group = 42;
  python.tty = "pts/1";
  python.rss_bytes = 1024 * k_mib;
  python.cpu_us = 61 * k_second;
  Process sleeper = proc(50, "bob", "FOO=1 /usr/bin/sleep 9");
  sleeper.state.value = ProcessState::Sleeping{900};
  return {init, bash, python, sleeper};
}

// The first word of every line after the first: the pids of a listing.
std::string first_words(const std::string& text, size_t skip = 1) {
  std::string out;
  size_t line = 0;
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find('\n', start);
    if (line++ >= skip) {
      const std::string_view row = std::string_view(text).substr(start, end - start);
      const size_t first = row.find_first_not_of(' ');
      if (!out.empty()) out += ',';
      out += row.substr(first, row.find(' ', first) - first);
    }
    start = end + 1;
  }
  return out;
}

TEST(ProcessColumns, HeadersComeFromTheTableByExactKey) {
  EXPECT_EQ(ps_column_header("comm"), "COMMAND");
  EXPECT_EQ(ps_column_header("args"), "COMMAND");
  EXPECT_EQ(ps_column_header("etime"), "ELAPSED");
  EXPECT_EQ(ps_column_header("etimes"), "ELAPSED");
  EXPECT_EQ(ps_column_header("pmem"), "%MEM");
  for (const char* key : {"PID", "Pid", "", "pid ", "%mem"}) {
    EXPECT_EQ(ps_column_header(key), std::nullopt) << key;
  }
}

TEST(ProcessColumns, CellTexts) {
  const uint64_t now = 100 * 86400 * k_second;
  const ProcessFacts facts{8589934592, 1000, now};
  struct Case {
    const char* key;
    void (*change)(Process&);
    const char* text;
  };
  const Case cases[] = {
      {"etime", [](Process& p) { p.started = 100 * 86400 * k_second; }, "00:00"},
      {"etimes", [](Process& p) { p.started = 100 * 86400 * k_second; }, "0"},
      {"etime", [](Process& p) { p.started = 200 * 86400 * k_second; }, "00:00"},  // future
      {"etime", [](Process& p) { p.started = 99 * 86400 * k_second; }, "1-00:00:00"},
      {"etime", [](Process& p) { p.started = (100 * 86400 - 3661) * k_second; }, "1:01:01"},
      {"etime", [](Process& p) { p.started = (100 * 86400 - 3599) * k_second; }, "59:59"},
      {"etimes", [](Process& p) { p.started = (100 * 86400 - 3661) * k_second - 1; }, "3661"},
      {"time", [](Process& p) { p.cpu_us = 90000 * k_second; }, "25:00:00"},
      {"time", [](Process& p) { p.cpu_us = 61 * k_second + 999999; }, "00:01:01"},
      {"uid", [](Process& p) { p.owner = "root"; }, "0"},
      {"uid", [](Process&) {}, "1000"},
      {"user", [](Process& p) { p.owner = ""; }, ""},
      {"pmem", [](Process& p) { p.rss_bytes = 2 * k_mib; }, "0.0"},
      {"pmem", [](Process& p) { p.rss_bytes = 1024 * k_mib; }, "12.5"},
      {"comm", [](Process& p) { p.command = "FOO=1 /usr/bin/python3 x.py"; }, "python3"},
      {"comm", [](Process& p) { p.command = "A=1  B=2"; }, ""},
      {"comm", [](Process& p) { p.command = "C:\\tools\\x.exe /q"; }, "x.exe"},
      {"args", [](Process& p) { p.state.value = ProcessState::Zombie{1}; }, "run it <defunct>"},
      {"stat", [](Process& p) { p.state.value = ProcessState::Stopped{}; }, "T"},
      {"state", [](Process& p) { p.state.value = ProcessState::Sleeping{5}; }, "S"},
      {"stat", [](Process& p) { p.state.value = ProcessState::Exited{0}; }, "Z"},
      {"tty", [](Process&) {}, "?"},
      {"tty", [](Process& p) { p.tty = "pts/4"; }, "pts/4"},
      {"rss", [](Process& p) { p.rss_bytes = 2 * k_mib + 1023; }, "2048"},
      {"vsz", [](Process& p) { p.rss_bytes = 2 * k_mib; }, "67584"},
      {"vsz", [](Process& p) { p.rss_bytes = UINT64_MAX; }, "18014398509481983"},
      {"start", [](Process& p) { p.started = (86400 + 3900) * k_second; }, "10:05"},
      {"pcpu", [](Process&) {}, "0.0"},
      {"c", [](Process&) {}, "0"},
      {"bogus", [](Process&) {}, ""},
  };
  for (const Case& c : cases) {
    Process p = proc(7, "alice", "run it");
    c.change(p);
    EXPECT_EQ(ps_cell(c.key, p, facts), c.text) << c.key << " " << c.text;
  }
  // Memory of 0 counts as 1 byte.
  Process p = proc(7, "alice", "x");
  p.rss_bytes = 1;
  EXPECT_EQ(ps_cell("pmem", p, ProcessFacts{0, 1000, 0}), "100.0");
}

TEST(ProcessSelection, FiltersThenOrders) {
  Procs sh(sample_table());
  const auto pids = [&](bool every, std::vector<uint64_t> wanted, std::vector<std::string> users,
                        std::vector<ProcessSortKey> keys) {
    std::string out;
    for (const Process& p : select_processes(sh.machine, 0, every, wanted, users, keys)) {
      out += (out.empty() ? "" : ",") + std::to_string(p.pid);
    }
    return out;
  };
  EXPECT_EQ(pids(false, {}, {}, {}), "42,43");  // the machine's user only
  EXPECT_EQ(pids(true, {}, {}, {}), "1,42,43,50");
  EXPECT_EQ(pids(false, {99}, {}, {}), "");
  EXPECT_EQ(pids(false, {50, 1}, {}, {}), "1,50");
  EXPECT_EQ(pids(false, {}, {"bob", "root"}, {}), "1,50");
  EXPECT_EQ(pids(true, {42, 50}, {"alice"}, {}), "42");
  EXPECT_EQ(pids(true, {}, {}, {{true, "rss"}}), "43,42,1,50");
  EXPECT_EQ(pids(true, {}, {}, {{false, "rss"}, {true, "pid"}}), "50,1,42,43");
  EXPECT_EQ(pids(true, {}, {}, {{false, "user"}}), "42,43,50,1");
  // Ordering by uid or pcpu keeps pid order in either direction.
  EXPECT_EQ(pids(true, {}, {}, {{true, "uid"}}), "1,42,43,50");
  EXPECT_EQ(pids(true, {}, {}, {{true, "pcpu"}}), "1,42,43,50");
}

TEST(ProcessSelection, ElapsedTimeSortsAsTextUnlessInSeconds) {
  std::vector<Process> table = sample_table();
  const uint64_t now = 36000 * k_second;
  table[1].started = now - 3600 * k_second;  // bash: 1:00:00
  table[2].started = now - 3599 * k_second;  // python: 59:59
  Procs sh(table);
  const std::vector<ProcessSortKey> by_text = {{false, "etime"}};
  EXPECT_EQ(select_processes(sh.machine, now, false, {}, {}, by_text)[0].pid, 42u);
  const std::vector<ProcessSortKey> by_number = {{false, "etimes"}};
  EXPECT_EQ(select_processes(sh.machine, now, false, {}, {}, by_number)[0].pid, 43u);
}

TEST(Ps, Tables) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  const std::vector<Case> cases = {
      {{"ps"},
       "    PID TTY          TIME CMD\n"
       "     42 ?        00:00:00 bash\n"
       "     43 pts/1    00:01:01 python3 app.py\n"},
      {{"ps", "-f"},
       "UID          PID    PPID  C STIME TTY          TIME CMD\n"
       "alice         42       1  0 09:00 ?        00:00:00 bash\n"
       "alice         43      42  0 09:00 pts/1    00:01:01 python3 app.py\n"},
      {{"ps", "-o", "%cpu,cmd"},
       "%CPU COMMAND\n"
       " 0.0 bash\n"
       " 0.0 python3 app.py\n"},
      // -o turns off the traditional headers.
      {{"ps", "-f", "-o", "pid,start,user"},
       "    PID START USER\n"
       "     42 09:00 alice\n"
       "     43 09:00 alice\n"},
      {{"ps", "-u", "bob", "-o", "comm,s"},
       "COMMAND S\n"
       "sleep   S\n"},
      {{"ps", "aux"},
       "USER         PID %CPU %MEM     VSZ     RSS TTY      STAT START     TIME COMMAND\n"
       "root           1  0.0  0.0   65536       0 ?        R    09:00 00:00:00 init\n"
       "alice         42  0.0  0.0   67584    2048 ?        R    09:00 00:00:00 bash\n"
       "alice         43  0.0 12.5 1114112 1048576 pts/1    R    09:00 00:01:01 python3 app.py\n"
       "bob           50  0.0  0.0   65536       0 ?        S    09:00 00:00:00 FOO=1 "
       "/usr/bin/sleep 9\n"},
      {{"ps", "--sort=-rss,pid", "-e", "-o", "pid"},
       "    PID\n     43\n     42\n      1\n     50\n"},
      // The last column is not padded, and trailing blanks go.
      {{"ps", "-p", "1", "-o", "tty"}, "TTY\n?\n"},
      {{"ps", "-p", "1", "-o", "user,tty"},
       "USER     TTY\n"
       "root     ?\n"},
  };
  for (const Case& c : cases) {
    Procs sh(sample_table());
    EXPECT_EQ(sh.dispatch(c.args), plain(c.out)) << ::testing::PrintToString(c.args);
  }
  // No process of the user: the header alone.
  Procs empty;
  EXPECT_EQ(empty.dispatch({"ps"}), plain("    PID TTY          TIME CMD\n"));
}

TEST(Ps, WhichProcessesAreListed) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"ps"}, "42,43"},
      {{"ps", "-e"}, "1,42,43,50"},
      {{"ps", "-A"}, "1,42,43,50"},
      {{"ps", "--every"}, "1,42,43,50"},
      {{"ps", "ax"}, "1,42,43,50"},
      {{"ps", "x"}, "1,42,43,50"},
      {{"ps", "ef"}, "42,43"},  // e and f in the word do nothing
      {{"ps", "-u", "root"}, "1"},
      {{"ps", "-u", "root,bob", "-u", "nobody"}, "1,50"},
      {{"ps", "-p", "42,,50"}, "42,50"},
      {{"ps", "-p", "+43"}, "43"},
      {{"ps", "-p", ""}, "42,43"},
      {{"ps", "-p", "7"}, ""},
      {{"ps", "--pid=1", "--user=alice"}, ""},
      {{"ps", "-o", "bogus", "-o", "pid"}, "42,43"},  // only the last -o counts
  };
  for (const auto& [args, want] : cases) {
    Procs sh(sample_table());
    const Outcome got = sh.dispatch(args);
    EXPECT_EQ(got.code, 0u) << ::testing::PrintToString(args) << got.err;
    EXPECT_EQ(first_words(got.out), want) << ::testing::PrintToString(args);
  }
}

TEST(Ps, Refusals) {
  const std::string columns =
      "pid, ppid, pgid, user, uid, comm, args, stat, state, tty, time, etime, etimes, rss, vsz, "
      "pmem, pcpu, c, start";
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"ps", "-aux"}, "ps: invalid option -- 'a'\nUsage: ps [OPTION]... [FILE]..."},
      {{"ps", "--bogus"}, "ps: unrecognized option '--bogus'\nUsage: ps [OPTION]... [FILE]..."},
      {{"ps", "efz"},
       "ps: unsupported operand `efz`; this world models `ps`, `ps aux`, `ps -ef`, `ps -e`/`-A`, "
       "`-f`, `-u USER`, `-p PID`, `-o COLUMNS`, `--sort=[+-]COLUMN` and `--json`"},
      {{"ps", "", "-e"},
       "ps: unsupported operand ``; this world models `ps`, `ps aux`, `ps -ef`, `ps -e`/`-A`, "
       "`-f`, `-u USER`, `-p PID`, `-o COLUMNS`, `--sort=[+-]COLUMN` and `--json`"},
      {{"ps", "-p", "-1"}, "ps: option `-p` expects a pid"},
      {{"ps", "-p", "1,+"}, "ps: option `-p` expects a pid"},
      {{"ps", "-p", "4x"}, "ps: option `-p` expects a pid"},
      {{"ps", "-p", "18446744073709551616"}, "ps: option `-p` expects a pid"},
      {{"ps", "-o", "pid=ID"}, "ps: `-o` header renaming is not modelled; name the column alone"},
      {{"ps", "-o", ","}, "ps: option `-o` expects a column list"},
      {{"ps", "-o", "pid,Pid"}, "ps: unsupported column `Pid`; this world models " + columns},
      {{"ps", "--sort=bogus"}, "ps: unknown sort column `bogus`; this world sorts by " + columns},
      {{"ps", "--sort=+cmd,-"}, "ps: unknown sort column ``; this world sorts by " + columns},
      // The first failing step wins: pids, then sort keys, then columns.
      {{"ps", "-o", "x", "--sort=y", "-p", "z"}, "ps: option `-p` expects a pid"},
      {{"ps", "-o", "x", "--sort=y"},
       "ps: unknown sort column `y`; this world sorts by " + columns},
  };
  for (const auto& [args, err] : cases) {
    Procs sh(sample_table());
    EXPECT_EQ(sh.dispatch(args), failed(2, err)) << ::testing::PrintToString(args);
  }
  // Through a line the message keeps its own prefix.
  Procs sh(sample_table());
  const ExecResult r = sh.run("ps -p x");
  EXPECT_EQ(r.stderr, "ps: option `-p` expects a pid\n");
  EXPECT_EQ(r.exit_code, 2);
}

TEST(Ps, JsonListsEveryProcessRecord) {
  Process p = proc(42, "alice", "say \"hi\"");
  p.fds[0] = computer::FileDescriptor{computer::FileDescriptor::Stdin{}};
  p.listeners.insert("0.0.0.0:80");
  p.rss_bytes = 5;
  Process root = proc(1, "root", "init");
  root.parent = 0;
  Procs sh({root, p});
  const std::string one =
      "  {\n"
      "    \"pid\": 42,\n"
      "    \"parent\": 1,\n"
      "    \"group\": 42,\n"
      "    \"owner\": \"alice\",\n"
      "    \"command\": \"say \\\"hi\\\"\",\n"
      "    \"state\": \"Running\",\n"
      "    \"started\": 0,\n"
      "    \"ended\": null,\n"
      "    \"fds\": {\n"
      "      \"0\": \"Stdin\"\n"
      "    },\n"
      "    \"listeners\": [\n"
      "      \"0.0.0.0:80\"\n"
      "    ],\n"
      "    \"signal_dispositions\": {},\n"
      "    \"pending_signals\": [],\n"
      "    \"wake_exit\": null,\n"
      "    \"tty\": \"\",\n"
      "    \"rss_bytes\": 5,\n"
      "    \"cpu_us\": 0\n"
      "  }";
  EXPECT_EQ(sh.dispatch({"ps", "--json", "-p", "42"}), plain("[\n" + one + "\n]\n"));
  // JSON lists every owner's processes; the columns are still checked.
  const Outcome all = sh.dispatch({"ps", "-j"});
  EXPECT_EQ(all.code, 0u);
  EXPECT_NE(all.out.find("\"owner\": \"root\""), std::string::npos);
  EXPECT_EQ(sh.dispatch({"ps", "--json", "-p", "9"}), plain("[]\n"));
  EXPECT_EQ(sh.dispatch({"ps", "--json", "-o", "x"}).code, 2u);
}

TEST(Top, Snapshot) {
  Procs sh(sample_table());
  sh.now = 5 * 60 * k_second;
  const std::string want =
      "top - 09:05:00 up 5 min,  1 user,  load average: 0.00, 0.00, 0.00\n"
      "Tasks:    4 total,    3 running,    1 sleeping,    0 stopped,    0 zombie\n"
      "%Cpu(s):  0.0 us,  0.0 sy,  0.0 ni,100.0 id,  0.0 wa,  0.0 hi,  0.0 si,  0.0 st\n"
      "MiB Mem :    8192.0 total,    7166.0 free,    1026.0 used,       0.0 buff/cache\n"
      "MiB Swap:       0.0 total,       0.0 free,       0.0 used.    7166.0 avail Mem\n"
      "\n"
      "    PID USER      PR  NI    VIRT    RES  S  %CPU  %MEM     TIME+ COMMAND\n"
      "     43 alice     20   0 1114112 1048576  R   0.0  12.5   1:01.00 python3\n"
      "     42 alice     20   0   67584   2048  R   0.0   0.0   0:00.00 bash\n"
      "      1 root      20   0   65536      0  R   0.0   0.0   0:00.00 init\n"
      "     50 bob       20   0   65536      0  S   0.0   0.0   0:00.00 sleep\n";
  for (const auto& args :
       std::vector<std::vector<std::string>>{{"top", "-bn1"},
                                             {"top", "-b", "-n1"},
                                             {"top", "--batch-mode", "--iterations=1"},
                                             {"top", "-n", "1", "-b"}}) {
    EXPECT_EQ(sh.dispatch(args), plain(want)) << ::testing::PrintToString(args);
  }
}

TEST(Top, FiguresUptimeAndOrder) {
  std::vector<Process> table = sample_table();
  table[2].cpu_us = 725370000;  // 12:05.37
  table[1].state.value = ProcessState::Stopped{};
  table[3].state.value = ProcessState::Zombie{0};
  table[3].owner = "averylongowner";
  Procs sh(table);
  const Outcome out = sh.dispatch({"top", "-b", "-n1"});
  EXPECT_NE(out.out.find("Tasks:    4 total,    2 running,    0 sleeping,    1 stopped,    1 "
                         "zombie\n"),
            std::string::npos);
  EXPECT_NE(out.out.find(" 12:05.37 python3\n"), std::string::npos);
  EXPECT_NE(out.out.find("     50 averylongowner 20   0 "), std::string::npos);

  const std::pair<uint64_t, const char*> uptimes[] = {
      {0, " up 0 min,"},
      {59 * 60 * k_second + 59 * k_second, " up 59 min,"},
      {(2 * 60 + 3) * 60 * k_second, " up  2:03,"},
      {30 * 3600 * k_second, " up 30:00,"},
  };
  for (const auto& [up, text] : uptimes) {
    sh.machine.hardware.boot_tick = 1000;
    sh.now = 1000 + up;
    EXPECT_NE(sh.dispatch({"top", "-b", "-n1"}).out.find(text), std::string::npos) << text;
  }
  sh.machine.hardware.boot_tick = sh.now + 5;  // booted "later": no uptime at all
  EXPECT_NE(sh.dispatch({"top", "-b", "-n1"}).out.find(" up 0 min,"), std::string::npos);

  const std::pair<const char*, const char*> orders[] = {
      {"%MEM", "43,42,1,50"},  {"+pid", "1,42,43,50"}, {"PID", "50,43,42,1"},
      {"-user", "1,50,42,43"}, {"+tt", "1,42,50,43"},
  };
  for (const auto& [key, want] : orders) {
    Procs fresh(sample_table());
    const Outcome got = fresh.dispatch({"top", "-b", "-n1", "-o", key});
    EXPECT_EQ(first_words(got.out, 7), want) << key;
  }
}

TEST(Top, Refusals) {
  const std::string usage = "\nUsage: top [OPTION]... [FILE]...";
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"top"},
       "top: interactive mode needs a terminal this world does not model; use `top -b -n1`"},
      {{"top", "-n1"},
       "top: interactive mode needs a terminal this world does not model; use `top -b -n1`"},
      {{"top", "-b"}, "top: `-b` needs an iteration count; use `top -b -n1`"},
      {{"top", "-b", "-n", "2"},
       "top: `-n 2` would need simulated time to pass between samples; use `top -b -n1` and "
       "advance the clock between snapshots"},
      {{"top", "-b", "-n", "01"},
       "top: `-n 01` would need simulated time to pass between samples; use `top -b -n1` and "
       "advance the clock between snapshots"},
      {{"top", "-b", "-n1", "-n2"},
       "top: `-n 2` would need simulated time to pass between samples; use `top -b -n1` and "
       "advance the clock between snapshots"},
      {{"top", "x", "-bn1"}, "top: unsupported operand `x`; this world models `top -b -n1`"},
      {{"top", "-bn1", "-o", "bogus"}, "top: unknown sort column `bogus`"},
      {{"top", "-bn1", "-o", "-Bogus"}, "top: unknown sort column `-Bogus`"},
      {{"top", "-b", "-n", "2", "-o", "bogus"},
       "top: `-n 2` would need simulated time to pass between samples; use `top -b -n1` and "
       "advance the clock between snapshots"},
      {{"top", "-d", "1"}, "top: invalid option -- 'd'" + usage},
  };
  for (const auto& [args, err] : cases) {
    Procs sh(sample_table());
    EXPECT_EQ(sh.dispatch(args), failed(2, err)) << ::testing::PrintToString(args);
  }
}

TEST(Free, UnitsAndCapping) {
  std::vector<Process> table = sample_table();
  for (Process& p : table) p.rss_bytes = 0;
  table[1].rss_bytes = 3 * k_mib;
  table[2].rss_bytes = 4 * k_mib;  // 7 MiB in all
  const std::string head =
      "                      total        used        free      shared  buff/cache   available\n";
  const std::string human_swap = "Swap:                    0B          0B          0B\n";
  const std::string swap = "Swap:                     0           0           0\n";
  struct Case {
    std::vector<std::string> args;
    std::string mem;
    std::string swap;
  };
  const std::vector<Case> cases = {
      {{"free", "-h"},
       "Mem:                  8.0Gi       7.0Mi       8.0Gi          0B          0B       8.0Gi\n",
       human_swap},
      {{"free", "-b", "-h"},
       "Mem:                  8.0Gi       7.0Mi       8.0Gi          0B          0B       8.0Gi\n",
       human_swap},
      {{"free", "-m"},
       "Mem:                   8192           7        8185           0           0        8185\n",
       swap},
      {{"free", "-m", "-g"},
       "Mem:                   8192           7        8185           0           0        8185\n",
       swap},
      {{"free", "--gibi"},
       "Mem:                      8           0           7           0           0           7\n",
       swap},
      {{"free"},
       "Mem:                8388608        7168     8381440           0           0     8381440\n",
       swap},
      {{"free", "--kibi", "-b"},
       "Mem:             8589934592     7340032  8582594560           0           0  8582594560\n",
       swap},
  };
  for (const Case& c : cases) {
    Procs sh(table);
    EXPECT_EQ(sh.dispatch(c.args), plain(head + c.mem + c.swap))
        << ::testing::PrintToString(c.args);
  }
  // More resident than memory: all of it used, none free.
  Procs sh(table);
  sh.machine.hardware.memory_bytes = k_mib;
  EXPECT_EQ(sh.dispatch({"free", "-b"}),
            plain(head +
                  "Mem:                1048576     1048576           0           0           0  "
                  "         0\n" +
                  swap));
  EXPECT_EQ(sh.dispatch({"free", "x"}), failed(2, "free: unsupported operand `x`"));
}

TEST(Df, SizesTypeAndPercent) {
  Procs sh;
  sh.machine.vfs = computer::Vfs();  // "/" alone
  ASSERT_TRUE(sh.machine.vfs.put_file("/f", computer::Bytes(5000, 'x'), "root", 0));
  ASSERT_TRUE(sh.machine.vfs.put_file("/empty", {}, "root", 0));
  sh.machine.cwd = "/";
  sh.machine.hardware.disk_bytes = 1000000;  // used 4096 + 8192 + 0
  EXPECT_EQ(sh.dispatch({"df"}),
            plain("Filesystem      1K-blocks       Used  Available Use% Mounted on\n"
                  "/dev/vda1             976         12        964   2% /\n"));
  EXPECT_EQ(sh.dispatch({"df", "-h", "-k"}),
            plain("Filesystem           Size       Used      Avail Use% Mounted on\n"
                  "/dev/vda1            977K        12K       965K   2% /\n"));
  EXPECT_EQ(sh.dispatch({"df", "--print-type", ".", "/f"}),
            plain("Filesystem     Type      1K-blocks       Used  Available Use% Mounted on\n"
                  "/dev/vda1      ext4            976         12        964   2% /\n"));
  sh.machine.hardware.disk_bytes = 0;
  EXPECT_NE(sh.dispatch({"df"}).out.find("        12          0   0% /\n"), std::string::npos);
  sh.machine.hardware.disk_bytes = 10000;  // full and then some
  EXPECT_NE(sh.dispatch({"df"}).out.find("         9         12          0 100% /\n"),
            std::string::npos);
  const ExecResult missing = sh.run("df /nonexistent /f");
  EXPECT_EQ(missing.stdout, "");
  EXPECT_EQ(missing.stderr, "df: /nonexistent: No such file or directory\n");
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(sh.dispatch({"df", "-x"}),
            failed(2, "df: invalid option -- 'x'\nUsage: df [OPTION]... [FILE]..."));
}

TEST(Df, DefaultHardware) {
  testing::Shell sh;
  const std::string out = sh.dispatch({"df"}).out;
  EXPECT_EQ(out.substr(0, out.find('\n')),
            "Filesystem      1K-blocks       Used  Available Use% Mounted on");
  EXPECT_TRUE(out.find("\n/dev/vda1        67108864 ") != std::string::npos) << out;
  EXPECT_TRUE(sh.dispatch({"df", "-h"}).out.find("\n/dev/vda1             64G ") !=
              std::string::npos);
}

// /home/alice/w holding a (with the directory x, a 1-byte and a 4097-byte
// file) and the empty directory b.
struct DuTree : testing::Shell {
  DuTree() {
    auto& vfs = machine.vfs;
    EXPECT_TRUE(vfs.put_dir_all("/home/alice/w/a/x", "alice", 0));
    EXPECT_TRUE(vfs.put_dir_all("/home/alice/w/b", "alice", 0));
    EXPECT_TRUE(vfs.put_file("/home/alice/w/a/one", computer::Bytes(1, 'x'), "alice", 0));
    EXPECT_TRUE(vfs.put_file("/home/alice/w/a/big", computer::Bytes(4097, 'x'), "alice", 0));
    machine.cwd = "/home/alice/w";
  }
};

TEST(Du, LinesAndOrder) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"du"}, "4\t./a/x\n4\t./b\n20\t./a\n28\t.\n"},
      {{"du", "-a"}, "4\t./a/x\n4\t./a/one\n8\t./a/big\n4\t./b\n20\t./a\n28\t.\n"},
      {{"du", "-s", "a"}, "20\ta\n"},
      {{"du", "-s", "-a", "a"}, "20\ta\n"},
      {{"du", "--max-depth=0"}, "28\t.\n"},
      {{"du", "-d", "1"}, "4\t./b\n20\t./a\n28\t.\n"},
      {{"du", "-d", "+1", "-a", "a"}, "4\ta/x\n4\ta/one\n8\ta/big\n20\ta\n"},
      {{"du", "-c", "a", "b"}, "4\ta/x\n20\ta\n4\tb\n24\ttotal\n"},
      {{"du", "a/one"}, ""},
      {{"du", "-c", "a/one"}, "4\ttotal\n"},
      {{"du", "-a", "a/big"}, "8\ta/big\n"},
      {{"du", "a/"}, "4\ta/x\n20\ta/\n"},
      {{"du", "-b", "b"}, "4096\tb\n"},
      {{"du", "-h", "b", "a"}, "4.0K\tb\n4.0K\ta/x\n20K\ta\n"},
      {{"du", "-m", "-h", "a/x"}, "4.0K\ta/x\n"},
      {{"du", "-m", "a"}, "0\ta/x\n0\ta\n"},
      {{"du", "--bytes", "-s", "/home/alice/w"}, "28672\t/home/alice/w\n"},
      {{"du", "-s", "../w/./a"}, "20\t../w/./a\n"},
  };
  for (const auto& [args, want] : cases) {
    DuTree sh;
    EXPECT_EQ(sh.dispatch(args), plain(want)) << ::testing::PrintToString(args);
  }
}

TEST(Du, RootAndFailures) {
  DuTree sh;
  const std::string root = sh.dispatch({"du", "/"}).out;
  EXPECT_NE(root.find("\t/etc\n"), std::string::npos);
  EXPECT_NE(root.find("\t/home/alice/w/a/x\n"), std::string::npos);
  EXPECT_TRUE(root.ends_with("\t/\n")) << root;
  sh.machine.cwd = "/";
  EXPECT_NE(sh.dispatch({"du", "."}).out.find("\t./etc\n"), std::string::npos);
  // Depth below "/" counts the first level as 1.
  EXPECT_EQ(sh.dispatch({"du", "-d", "0", "/"}).out.find("/etc"), std::string::npos);
  EXPECT_NE(sh.dispatch({"du", "-d", "1", "/"}).out.find("\t/etc\n"), std::string::npos);

  for (const char* depth : {"-1", "x", "+", "-", "", "18446744073709551616"}) {
    DuTree t;
    EXPECT_EQ(t.dispatch({"du", "-d", depth}), failed(2, "du: --max-depth expects a number"))
        << depth;
  }
  DuTree t;
  const ExecResult missing = t.run("du a missing");
  EXPECT_EQ(missing.stdout, "");
  EXPECT_EQ(missing.stderr, "du: cannot access 'missing': No such file or directory\n");
  EXPECT_EQ(missing.exit_code, 1);
}

TEST(Du, CyclicLinkIsCountedOnce) {
  DuTree sh;
  // A link to its own directory is listed, never followed.
  ASSERT_TRUE(
      computer::create_symlink(sh.machine.vfs, "..", "/home/alice/w/a/up", "alice", 0).has_value());
  EXPECT_EQ(sh.dispatch({"du", "-a", "a"}).out, "4\ta/x\n4\ta/up\n4\ta/one\n8\ta/big\n24\ta\n");
}

TEST(Ip, Listings) {
  const std::string address =
      "1: lo: <LOOPBACK,UP,LOWER_UP> mtu 65536 qdisc noqueue state UNKNOWN group default qlen "
      "1000\n"
      "    link/loopback 00:00:00:00:00:00 brd 00:00:00:00:00:00\n"
      "    inet 127.0.0.1/8 scope host lo\n"
      "       valid_lft forever preferred_lft forever\n"
      "2: eth0: <BROADCAST,MULTICAST,UP,LOWER_UP> mtu 1500 qdisc fq_codel state UP group default "
      "qlen 1000\n"
      "    link/ether 52:54:00:12:34:56 brd ff:ff:ff:ff:ff:ff\n"
      "    inet 10.0.2.15/24 brd 10.0.2.255 scope global eth0\n"
      "       valid_lft forever preferred_lft forever\n";
  const std::string link =
      "1: lo: <LOOPBACK,UP,LOWER_UP> mtu 65536 qdisc noqueue state UNKNOWN mode DEFAULT group "
      "default qlen 1000\n"
      "    link/loopback 00:00:00:00:00:00 brd 00:00:00:00:00:00\n"
      "2: eth0: <BROADCAST,MULTICAST,UP,LOWER_UP> mtu 1500 qdisc fq_codel state UP mode DEFAULT "
      "group default qlen 1000\n"
      "    link/ether 52:54:00:12:34:56 brd ff:ff:ff:ff:ff:ff\n";
  const std::string route =
      "default via 10.0.2.1 dev eth0 proto dhcp metric 100\n"
      "10.0.2.0/24 dev eth0 proto kernel scope link src 10.0.2.15 metric 100\n";
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"ip", "addr"}, address},
      {{"ip", "a"}, address},
      {{"ip", "address", "show"}, address},
      {{"ip", "a", "l", "extra"}, address},
      {{"ip", "link"}, link},
      {{"ip", "l", "s"}, link},
      {{"ip", "route", "list"}, route},
      {{"ip", "r"}, route},
  };
  for (const auto& [args, want] : cases) {
    testing::Shell sh;
    EXPECT_EQ(sh.dispatch(args), plain(want)) << ::testing::PrintToString(args);
  }
}

TEST(Ip, DerivedAddresses) {
  struct Case {
    const char* ipv4;
    uint8_t prefix;
    const char* network;    // in the route listing
    const char* broadcast;  // in the address listing
  };
  const Case cases[] = {
      {"10.1.2.3", 32, "10.1.2.3/32", "brd 10.1.2.3 "},
      {"10.1.2.3", 40, "10.1.2.3/40", "brd 10.1.2.3 "},
      {"10.1.2.3", 0, "0.0.0.0/0", "brd 255.255.255.255 "},
      {"192.168.7.77", 20, "192.168.0.0/20", "brd 192.168.15.255 "},
      {"10.0.2", 24, "0.0.0.0/24", "inet 10.0.2/24 brd 0.0.0.255 "},
      {"10..0.x.2.15", 24, "10.0.2.0/24", "brd 10.0.2.255 "},
      {"+10.0.2.15", 24, "10.0.2.0/24", "brd 10.0.2.255 "},
      {"10.0.2.4294967296", 8, "0.0.0.0/8", "brd 0.255.255.255 "},
  };
  for (const Case& c : cases) {
    testing::Shell sh;
    sh.machine.hardware.ipv4 = c.ipv4;
    sh.machine.hardware.prefix = c.prefix;
    EXPECT_NE(sh.dispatch({"ip", "route"}).out.find("\n" + std::string(c.network) + " dev"),
              std::string::npos)
        << c.ipv4;
    EXPECT_NE(sh.dispatch({"ip", "addr"}).out.find(c.broadcast), std::string::npos) << c.ipv4;
  }
}

TEST(Ip, Refusals) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"ip"}, "ip: missing object; try `ip addr`, `ip link` or `ip route`"},
      {{"ip", "addr", "add", "10.0.0.1/24", "dev", "eth0"},
       "ip: unsupported action `add`; the simulated NIC is read-only"},
      {{"ip", "bogus", "flush"}, "ip: unsupported action `flush`; the simulated NIC is read-only"},
      {{"ip", "", "show"}, "ip: missing object; try `ip addr`, `ip link` or `ip route`"},
      {{"ip", "ad"}, "ip: unsupported object `ad`; this world models addr, link and route only"},
      {{"ip", "Route"},
       "ip: unsupported object `Route`; this world models addr, link and route only"},
      {{"ip", "-br", "addr"}, "ip: invalid option -- 'b'\nUsage: ip [OPTION]... [FILE]..."},
      {{"ip", "-4", "addr"}, "ip: invalid option -- '4'\nUsage: ip [OPTION]... [FILE]..."},
  };
  for (const auto& [args, err] : cases) {
    testing::Shell sh;
    EXPECT_EQ(sh.dispatch(args), failed(2, err)) << ::testing::PrintToString(args);
  }
  testing::Shell sh;
  const ExecResult r = sh.run("ip ro");
  EXPECT_EQ(r.stderr, "ip: unsupported object `ro`; this world models addr, link and route only\n");
}

TEST(Apps, ListsAndJson) {
  testing::Shell sh;
  sh.machine.installed_apps = {"notes", "mail"};
  EXPECT_EQ(sh.dispatch({"apps"}), plain("mail\nnotes\n"));
  EXPECT_EQ(sh.dispatch({"apps", "--json"}), plain("[\"mail\",\"notes\"]\n"));
  sh.machine.installed_apps = {"a\"b\\c"};
  EXPECT_EQ(sh.dispatch({"apps", "-j"}), plain("[\"a\\\"b\\\\c\"]\n"));
  sh.machine.installed_apps.clear();
  EXPECT_EQ(sh.dispatch({"apps"}), plain(""));
  EXPECT_EQ(sh.dispatch({"apps", "-j"}), plain("[]\n"));
  EXPECT_EQ(sh.dispatch({"apps", "x", "y"}), failed(2, "apps: unsupported operand `x`"));
  EXPECT_EQ(sh.dispatch({"apps", "--json=1"}),
            failed(2,
                   "apps: option '--json' doesn't allow an argument\nUsage: apps [OPTION]... "
                   "[FILE]..."));
}

TEST(Date, FormsAndConversions) {
  constexpr uint64_t k_day = 86400 * k_second;
  struct Case {
    uint64_t now;
    std::vector<std::string> args;
    std::string out;
  };
  const std::vector<Case> cases = {
      {0, {"date"}, "Thu Sep 17 09:00:00 UTC 2026\n"},
      {0, {"date", "+%s"}, "1789635600\n"},
      {k_day + 3600 * k_second, {"date", "+%F %T"}, "2026-09-18 10:00:00\n"},
      {k_day + 3600 * k_second, {"date", "+%u %w %A"}, "5 5 Friday\n"},
      {3 * k_day, {"date", "+%u %w %a"}, "7 0 Sun\n"},
      {14 * k_day, {"date"}, "Thu Oct  1 09:00:00 UTC 2026\n"},
      {14 * k_day, {"date", "+%e|%d"}, " 1|01\n"},
      {1500000, {"date", "+%N"}, "500000000\n"},
      {1500000, {"date", "+%S.%N"}, "01.500000000\n"},
      {0,
       {"date", "+%A %a %B %b %h %y %m %d %H %M %S %D %Z %z %% %Y"},
       "Thursday Thu September Sep Sep 26 09 17 09 00 00 09/17/26 UTC +0000 % 2026\n"},
      {0, {"date", "+a\\tb\\n"}, "a\tb\n\n"},
      {0, {"date", "+x\\"}, "x\\\n"},
      {0, {"date", "+\\q\\%"}, "q%\n"},
      {0, {"date", "+%Y", "-u"}, "2026\n"},
      {0, {"date", "-u", "+%Y"}, "2026\n"},
      {0, {"date", "--utc", "+%Y", "--universal", "+%m"}, "09\n"},
      {0, {"date", "+"}, "\n"},
      {0, {"date", "+caf\xC3\xA9"}, "caf\xC3\xA9\n"},
  };
  for (const Case& c : cases) {
    testing::Shell sh;
    sh.now = c.now;
    EXPECT_EQ(sh.dispatch(c.args), plain(c.out)) << ::testing::PrintToString(c.args);
  }
}

TEST(Date, Refusals) {
  const std::string tail = "; the simulated clock is UTC and read-only";
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"date", "-d", "tomorrow"}, "date: unsupported option `-d`" + tail},
      {{"date", ""}, "date: unsupported option ``" + tail},
      {{"date", "+%q"}, "date: unsupported conversion `%q`"},
      {{"date", "+%\xC3\xA9"}, "date: unsupported conversion `%\xC3\xA9`"},
      {{"date", "+100%"}, "date: trailing `%` in format"},
      // Every argument is checked before anything is formatted.
      {{"date", "+%q", "-s"}, "date: unsupported option `-s`" + tail},
      {{"date", "+%q", "+ok"}, ""},
  };
  for (const auto& [args, err] : cases) {
    testing::Shell sh;
    const Outcome got = sh.dispatch(args);
    if (err.empty()) {
      EXPECT_EQ(got, plain("ok\n"));
    } else {
      EXPECT_EQ(got, failed(2, err)) << ::testing::PrintToString(args);
    }
  }
  testing::Shell sh;
  const ExecResult r = sh.run("date '+%q'");
  EXPECT_EQ(r.stderr, "date: unsupported conversion `%q`\n");
  EXPECT_EQ(r.exit_code, 2);
}

TEST(Which, SearchPathAndKnownCommands) {
  const auto setup = [](testing::Shell& sh, std::string_view path) {
    EXPECT_TRUE(sh.machine.vfs.put_dir_all("/opt/t/sub", "root", 0));
    EXPECT_TRUE(sh.machine.vfs.put_dir_all("/home/alice/bin", "alice", 0));
    EXPECT_TRUE(sh.machine.vfs.put_file("/opt/t/tool", {}, "root", 0));
    EXPECT_TRUE(sh.machine.vfs.put_file("/zz", {}, "root", 0));
    EXPECT_TRUE(sh.machine.vfs.put_file("/home/alice/bin/mine", {}, "alice", 0));
    EXPECT_TRUE(sh.machine.vfs.put_file("/usr/bin/git", {}, "root", 0));
    sh.machine.env["PATH"] = std::string(path);
  };
  struct Case {
    const char* path;
    std::vector<std::string> args;
    Outcome want;
  };
  const std::vector<Case> cases = {
      {"/bin:/usr/bin", {"which", "ls"}, plain("/usr/bin/ls\n")},
      {"/bin:/usr/bin", {"which", "LS"}, plain("/usr/bin/LS\n")},
      {"/nowhere", {"which", "Date"}, plain("/usr/bin/Date\n")},
      {"/bin:/usr/bin", {"which", "nosuch"}, failed(1, "")},
      {"/bin:/usr/bin", {"which", "ls", "nosuch"}, plain("/usr/bin/ls\n")},
      {"/bin:/usr/bin", {"which", "nosuch", "git"}, plain("/usr/bin/git\n")},
      {"/opt/t:/opt/t", {"which", "tool"}, plain("/opt/t/tool\n")},
      {"/opt/t:/opt/t",
       {"which", "-a", "tool", "sub"},
       plain("/opt/t/tool\n/opt/t/tool\n/opt/t/sub\n/opt/t/sub\n")},
      {"/usr/bin:/opt/t", {"which", "--all", "git", "tool"}, plain("/usr/bin/git\n/opt/t/tool\n")},
      {":/nowhere", {"which", "zz"}, plain("/zz\n")},
      {"bin", {"which", "mine"}, plain("/home/alice/bin/mine\n")},
      {"/bin", {"which", "../opt/t/tool"}, plain("/opt/t/tool\n")},
      {"/bin", {"which"}, failed(2, "which: missing operand")},
      {"/bin",
       {"which", "-x"},
       failed(2, "which: invalid option -- 'x'\nUsage: which [OPTION]... [FILE]...")},
  };
  for (const Case& c : cases) {
    testing::Shell sh;
    setup(sh, c.path);
    EXPECT_EQ(sh.dispatch(c.args), c.want) << c.path << " " << ::testing::PrintToString(c.args);
  }
  // Without PATH the default search path applies.
  testing::Shell none;
  setup(none, "");
  none.machine.env.erase("PATH");
  EXPECT_EQ(none.dispatch({"which", "git"}), plain("/usr/bin/git\n"));
  // The whole line ends with status 1 and says nothing when nothing is found.
  testing::Shell quiet;
  setup(quiet, "/bin");
  const ExecResult r = quiet.run("which nosuch");
  EXPECT_EQ(r.stdout, "");
  EXPECT_EQ(r.stderr, "");
  EXPECT_EQ(r.exit_code, 1);
}

TEST(Which, WinshellSeparator) {
  testing::Shell sh;
  sh.machine.dialect = "winshell";
  ASSERT_TRUE(sh.machine.vfs.put_dir_all("/opt/bin", "root", 0));
  ASSERT_TRUE(sh.machine.vfs.put_file("/opt/bin/tool", {}, "root", 0));
  sh.machine.env["PATH"] = "/nowhere;/opt/bin";
  EXPECT_EQ(sh.dispatch({"which", "tool"}), plain("/opt/bin/tool\n"));
  sh.machine.env["PATH"] = "/nowhere:/opt/bin";
  EXPECT_EQ(sh.dispatch({"which", "tool"}), failed(1, ""));
}

// Process 60 of alice holding one descriptor of every kind, and a root
// process on a terminal.
std::vector<Process> lsof_table() {
  using FD = computer::FileDescriptor;
  Process init = proc(1, "root", "init");
  Process nc = proc(60, "alice", "  nc\t-l 80");
  nc.fds[0] = FD{FD::Stdin{}};
  nc.fds[1] = FD{FD::Pipe{7, true}};
  nc.fds[2] = FD{FD::Stderr{}};
  nc.fds[3] = FD{FD::File{"/home/alice/n.txt", 0, true}};
  nc.fds[4] = FD{FD::File{"/home/alice", 0, false}};
  nc.fds[5] = FD{FD::File{"/gone", 3, false}};
  nc.fds[6] = FD{FD::Pipe{7, false}};
  nc.fds[12] = FD{FD::Socket{"0.0.0.0:80"}};
  nc.listeners = {"0.0.0.0:8080", "0.0.0.0:80"};
  Process sshd = proc(61, "root", "/usr/sbin/sshd -D");
  sshd.tty = "pts/3";
  sshd.fds[0] = FD{FD::Stdin{}};
  sshd.fds[1] = FD{FD::Stdout{}};
  Process blank = proc(62, "bob", "");
  blank.fds[0] = FD{FD::Stdin{}};
  return {init, nc, sshd, blank};
}

TEST(Lsof, Rows) {
  Procs sh(lsof_table());
  ASSERT_TRUE(sh.machine.vfs.put_file("/home/alice/n.txt", computer::Bytes(3, 'x'), "alice", 0));
  const std::string file_inode =
      std::to_string(sh.machine.vfs.metadata("/home/alice/n.txt", true)->inode);
  const std::string dir_inode = std::to_string(sh.machine.vfs.metadata("/home/alice", true)->inode);
  const auto node = [](const std::string& n) { return std::string(10 - n.size(), ' ') + n; };
  const std::string header = "COMMAND          PID USER       FD    TYPE         NODE NAME\n";
  const std::string nc_rows =
      "nc                60 alice      0r    CHR               /dev/?\n"
      "nc                60 alice      1w    FIFO            7 pipe:[7] (write)\n"
      "nc                60 alice      2w    CHR               /dev/?\n"
      "nc                60 alice      3u    REG    " +
      node(file_inode) +
      " /home/alice/n.txt\n"
      "nc                60 alice      4r    DIR    " +
      node(dir_inode) +
      " /home/alice\n"
      "nc                60 alice      5r    REG               /gone\n"
      "nc                60 alice      6r    FIFO            7 pipe:[7]\n"
      "nc                60 alice      12u   IPv4              0.0.0.0:80\n"
      "nc                60 alice      LISTEN IPv4              0.0.0.0:80\n"
      "nc                60 alice      LISTEN IPv4              0.0.0.0:8080\n";
  const std::string sshd_rows =
      "/usr/sbin/sshd      61 root       0r    CHR               /dev/pts/3\n"
      "/usr/sbin/sshd      61 root       1w    CHR               /dev/pts/3\n";
  const std::string blank_row = "                  62 bob        0r    CHR               /dev/?\n";
  EXPECT_EQ(sh.dispatch({"lsof"}), plain(header + nc_rows + sshd_rows + blank_row));
  EXPECT_EQ(sh.dispatch({"lsof", "-n", "-p", "60"}), plain(header + nc_rows));
  EXPECT_EQ(sh.dispatch({"lsof", "-p", "1,,61", "--pid", "99"}), plain(header + sshd_rows));
  EXPECT_EQ(sh.dispatch({"lsof", "-p", "", "-u", "root", "--user=bob"}),
            plain(header + sshd_rows + blank_row));
  EXPECT_EQ(sh.dispatch({"lsof", "-u", "root,bob"}), plain(header + sshd_rows + blank_row));
  EXPECT_EQ(sh.dispatch({"lsof", "-p", "+61", "-u", "alice"}), failed(1, ""));
  EXPECT_EQ(sh.dispatch({"lsof", "n.txt", "ignored"}),
            plain(header + "nc                60 alice      3u    REG    " + node(file_inode) +
                  " /home/alice/n.txt\n"));
  EXPECT_EQ(sh.dispatch({"lsof", "/dev/pts/3"}), plain(header + sshd_rows));
  EXPECT_EQ(sh.dispatch({"lsof", "/nothing"}), failed(1, ""));
  sh.machine.processes.processes.mut().clear();
  EXPECT_EQ(sh.dispatch({"lsof"}), failed(1, ""));
}

TEST(Lsof, Refusals) {
  for (const char* bad : {"3x", "-", "+", "-3", "1,x", "18446744073709551616"}) {
    Procs sh(lsof_table());
    EXPECT_EQ(sh.dispatch({"lsof", "-p", bad}), failed(2, "lsof: option `-p` expects a pid"))
        << bad;
  }
  Procs sh(lsof_table());
  EXPECT_EQ(sh.dispatch({"lsof", "-i"}),
            failed(2, "lsof: invalid option -- 'i'\nUsage: lsof [OPTION]... [FILE]..."));
  EXPECT_EQ(sh.dispatch({"lsof", "-u"}),
            failed(2,
                   "lsof: option requires an argument -- 'u'\nUsage: lsof [OPTION]... "
                   "[FILE]..."));
}

TEST(SystemCommands, NamesReachTheirRows) {
  testing::Shell sh;
  // Matched case-insensitively; get-process is a WinShell name.
  EXPECT_EQ(sh.dispatch({"DATE", "+%Y"}), plain("2026\n"));
  EXPECT_EQ(sh.dispatch({"get-process", "-p", "1"}).code, 127u);
  sh.machine.dialect = "winshell";
  EXPECT_EQ(sh.dispatch({"Get-Process", "-p", "1", "-o", "pid"}), plain("    PID\n      1\n"));
}

}  // namespace
}  // namespace zl::shell
