#include "computer/shell/helpers.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "computer/package_version.hpp"
#include "computer/shell/tests/shell_fixture.hpp"
#include "computer/vfs.hpp"

namespace zl::shell {
namespace {

using computer::Process;
using computer::ProcessState;
using testing::failed;
using testing::plain;

Process record(uint64_t pid, std::string command, ProcessState state = {}) {
  Process p;
  p.pid = pid;
  p.command = std::move(command);
  p.state = state;
  return p;
}

ParsedOptions options(std::u32string_view letters) {
  ParsedOptions parsed;
  for (const char32_t c : letters) parsed.options.emplace_back(c, std::nullopt);
  return parsed;
}

TEST(OptionTests, FailAndVersionWordsCountOnlyWhole) {
  struct Case {
    std::vector<std::string> words;
    bool fail;
    bool version;
  };
  const std::vector<Case> cases = {
      {{}, false, false},
      {{"-f"}, true, false},
      {{"-d", "--fail", "url"}, true, false},  // the value of another option counts too
      {{"-sf", "--fail=1", "-F"}, false, false},
      {{"a", "b", "--version"}, false, true},
      {{"-V"}, false, true},
      {{"-v", "--Version", "-VV", "--version=1"}, false, false},
  };
  for (const Case& c : cases) {
    const std::string label = c.words.empty() ? "<none>" : c.words.front();
    EXPECT_EQ(has_fail_option(c.words), c.fail) << label;
    EXPECT_EQ(has_version_option(c.words), c.version) << label;
  }
}

TEST(OptionTests, AnyOptionOf) {
  EXPECT_TRUE(any_option_of("nbETAsv", options(U"uT")));
  EXPECT_FALSE(any_option_of("nbETAsv", options(U"u")));
  EXPECT_FALSE(any_option_of("", options(U"n")));
  EXPECT_FALSE(any_option_of("nbETAsv", options(U"")));
  EXPECT_TRUE(any_option_of("x\xC3\xA9", options(U"\u00E9")));  // letters are characters
}

TEST(OptionTests, CapitalsAndDigits) {
  struct Case {
    std::string_view text;
    bool non_capital;
    bool non_digit;
  };
  const Case cases[] = {
      {"", false, false},       {"KILL", false, true}, {"9", true, false},
      {"Kill", true, true},     {"9a", true, true},    {"\xC3\x89", true, true},  // É
      {"SIGTERM", false, true}, {"15", true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(has_non_capital_letter(c.text), c.non_capital) << c.text;
    EXPECT_EQ(has_non_digit(c.text), c.non_digit) << c.text;
  }
}

TEST(Pkill, SignalWordIsCapitalsOrDigitsAfterTheDashes) {
  const std::string usage = "\nUsage: pkill [OPTION]... [FILE]...";
  struct Case {
    std::string word;
    testing::Outcome answer;
    int32_t status;  // of the target afterwards; -1 while it lives
  };
  const std::vector<Case> cases = {
      {"-9", plain(""), 137},
      {"-KILL", plain(""), 137},
      {"--KILL", plain(""), 137},
      {"-SIGTERM", plain(""), 143},
      // Not a signal word: it stays the first argument.
      {"-Kill", failed(2, "pkill: invalid option -- 'K'" + usage), -1},
      {"-9a", failed(2, "pkill: invalid option -- '9'" + usage), -1},
      {"-", failed(2, "pkill: expected one pattern; this world matches a substring, not a regex"),
       -1},
  };
  for (const Case& c : cases) {
    testing::Shell sh;
    const uint64_t pid = sh.machine.processes.spawn(1, "alice", "sleep 100", 0, "");
    sh.machine.processes.spawn(1, "alice", "newest", 0, "");
    EXPECT_EQ(sh.dispatch({"pkill", c.word, "sleep"}), c.answer) << c.word;
    const Process* p = sh.machine.processes.find(pid);
    const auto* exited =
        p == nullptr ? nullptr : std::get_if<ProcessState::Exited>(&p->state.value);
    EXPECT_EQ(exited == nullptr ? -1 : exited->code, c.status) << c.word;
  }
}

TEST(Searches, FirstExistingPathFollowsPathOrder) {
  testing::Shell sh;
  computer::Vfs& vfs = sh.machine.vfs;
  ASSERT_TRUE(vfs.put_dir_all("/opt/bin", "root", 0));
  ASSERT_TRUE(vfs.insert_node("/opt/bin/tool", computer::InodeKind{computer::InodeSymlink{"/gone"}},
                              "root", 0));
  ASSERT_TRUE(vfs.put_file("/bin/tool", {}, "root", 0));

  const std::vector<std::string> pieces = {"/opt/bin", "", "/bin"};
  const std::vector<std::string> candidates = path_candidates(pieces, "tool", "/home/alice");
  EXPECT_EQ(candidates, (std::vector<std::string>{"/opt/bin/tool", "/tool", "/bin/tool"}));
  // The dangling link does not resolve and /tool does not exist.
  EXPECT_EQ(first_existing_path(vfs, candidates), "/bin/tool");
  ASSERT_TRUE(vfs.put_file("/tool", {}, "root", 0));
  EXPECT_EQ(first_existing_path(vfs, candidates), "/tool");
  EXPECT_EQ(first_existing_path(vfs, {"/none", "/opt/bin/tool"}), std::nullopt);
  EXPECT_EQ(first_existing_path(vfs, {}), std::nullopt);
}

TEST(Searches, TheRunnerTakesTheFirstCommandOnThePath) {
  testing::Shell sh;
  computer::Vfs& vfs = sh.machine.vfs;
  const auto script = [](std::string_view text) {
    return computer::Bytes(text.begin(), text.end());
  };
  ASSERT_TRUE(vfs.put_dir_all("/opt/bin", "root", 0));
  ASSERT_TRUE(vfs.put_file("/tool", script("#!/bin/sh\necho root\n"), "root", 0));
  ASSERT_TRUE(vfs.put_file("/bin/tool", script("#!/bin/sh\necho bin\n"), "root", 0));
  for (const char* path : {"/tool", "/bin/tool"}) ASSERT_TRUE(vfs.set_mode(path, 0755, "root"));
  sh.machine.env["PATH"] = "/opt/bin::/bin";
  EXPECT_EQ(sh.out("tool"), "root\n");
  sh.machine.env["PATH"] = "/opt/bin";
  EXPECT_EQ(sh.run("tool").exit_code, 127);
}

TEST(Searches, FindLiveProcessPassesOverEndedOnes) {
  const std::vector<Process> records = {
      record(3, "service web", ProcessState{ProcessState::Zombie{0}}),
      record(4, "service webby"),
      record(5, "service web", ProcessState{ProcessState::Sleeping{9}}),
      record(6, "service web", ProcessState{ProcessState::Stopped{}}),
  };
  const Process* found = find_live_process(records, "service web");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->pid, 5u);
  const std::vector<Process> ended = {
      record(3, "service web", ProcessState{ProcessState::Exited{0}}),
      record(4, "service web", ProcessState{ProcessState::Zombie{1}}),
  };
  EXPECT_EQ(find_live_process(ended, "service web"), nullptr);
  EXPECT_EQ(find_live_process(records, "service WEB"), nullptr);
  EXPECT_EQ(find_live_process({}, "service web"), nullptr);
}

TEST(Searches, FindEntryNameGivesTheStoredForm) {
  const std::map<std::string, uint64_t> entries = {{"NOTES.txt", 2}, {"Notes", 3}, {"notes", 4}};
  EXPECT_EQ(computer::find_entry_name(entries, false, "NOTES"), "Notes");
  EXPECT_EQ(computer::find_entry_name(entries, false, "notes.TXT"), "NOTES.txt");
  EXPECT_EQ(computer::find_entry_name(entries, true, "notes"), "notes");
  EXPECT_EQ(computer::find_entry_name(entries, true, "NOTES"), std::nullopt);
  EXPECT_EQ(computer::find_entry_name(entries, false, "note"), std::nullopt);
  // Full Unicode lower-casing, not ASCII only.
  EXPECT_EQ(computer::find_entry_name({{"\xC3\x84rger", 2}}, false, "\xC3\xA4RGER"),
            "\xC3\x84rger");
}

TEST(Searches, RenameOnACaseInsensitiveFileSystemMovesTheStoredEntry) {
  computer::Vfs vfs(false);
  ASSERT_TRUE(vfs.put_file("/Notes", {'n'}, "root", 0));
  ASSERT_TRUE(vfs.rename("/NOTES", "/kept", "root"));
  EXPECT_EQ(*vfs.read_dir("/"), std::vector<std::string>{"kept"});
  EXPECT_EQ(*vfs.read_file("/KEPT"), computer::Bytes{'n'});
}

TEST(TextMakers, PgrepLines) {
  const std::vector<Process> records = {record(12, "FOO=1 /usr/bin/python3 app.py"),
                                        record(7, "A=1 B=2")};
  EXPECT_EQ(pgrep_lines(records, options(U"")), "12\n7\n");
  EXPECT_EQ(pgrep_lines(records, options(U"fl")), "12 python3\n7 \n");
  EXPECT_EQ(pgrep_lines({}, options(U"l")), "");
}

TEST(TextMakers, EnvAndPackageLinesWriteEntriesAsTheyAre) {
  const std::map<std::string, std::string> env = {{"B", "x=y"}, {"A", "two\nlines"}, {"C", ""}};
  EXPECT_EQ(env_lines(env), "A=two\nlines\nB=x=y\nC=\n");
  EXPECT_EQ(env_lines({}), "");
  EXPECT_EQ(package_lines({{"zeta", "1.0"}, {"alpha", "2.3.4"}}), "alpha 2.3.4\nzeta 1.0\n");
  EXPECT_EQ(package_lines({}), "");

  testing::Shell sh;
  sh.machine.env = {{"K", "a=b"}};
  EXPECT_EQ(sh.dispatch({"printenv"}), plain("K=a=b\n"));
  sh.machine.env.clear();
  EXPECT_EQ(sh.dispatch({"env"}), plain(""));
}

TEST(TextMakers, TrDelete) {
  struct Case {
    std::string_view text;
    std::u32string_view set;
    bool complement;
    std::string_view kept;
  };
  const Case cases[] = {
      {"hello", U"", false, "hello"},
      {"hello", U"", true, ""},
      {"h\xC3\xA9llo", U"l\u00E9", false, "ho"},
      {"h\xC3\xA9llo", U"l\u00E9", true, "\xC3\xA9ll"},
      {"a\xFF"
       "b",
       U"\uFFFD", false, "ab"},  // an ill-formed byte is U+FFFD
  };
  for (const Case& c : cases) {
    const auto in_set = [&](char32_t ch) { return c.set.find(ch) != std::u32string_view::npos; };
    EXPECT_EQ(textutils::tr_delete(c.text, in_set, c.complement), c.kept) << c.text;
  }
}

TEST(TextMakers, CatFormatsOnlyForItsFormattingLetters) {
  testing::Shell sh;
  ASSERT_TRUE(sh.machine.vfs.put_file("/f", {'a', '\t', 'b', '\n'}, "alice", 0));
  EXPECT_EQ(sh.dispatch({"cat", "-u", "/f"}), plain("a\tb\n"));
  EXPECT_EQ(sh.dispatch({"cat", "-T", "/f"}), plain("a^Ib\n"));
  EXPECT_EQ(sh.dispatch({"cat", "-uE", "/f"}), plain("a\tb$\n"));
}

TEST(ProcessOrder, KeysInPriorityThenPid) {
  testing::Shell sh;
  Process a = record(10, "b");
  a.rss_bytes = 100;
  Process b = record(11, "a");
  b.rss_bytes = 100;
  Process c = record(12, "a");
  c.rss_bytes = 200;
  Process d = record(9, "a");
  d.rss_bytes = 100;
  const std::vector<ProcessSortKey> keys = {{true, "rss"}, {false, "comm"}};
  const auto less = [&](const Process& x, const Process& y) {
    return process_sort_less(keys, sh.machine, 0, x, y);
  };
  EXPECT_TRUE(less(c, a));  // the greater rss first
  EXPECT_TRUE(less(b, a));  // equal rss: by name ascending
  EXPECT_TRUE(less(d, b));  // equal in every key: the lower pid
  EXPECT_FALSE(less(b, d));
  EXPECT_FALSE(less(a, a));  // irreflexive, as a sort needs
  EXPECT_FALSE(process_sort_less({}, sh.machine, 0, b, d));
  EXPECT_TRUE(process_sort_less({}, sh.machine, 0, d, b));

  // A text that is a prefix of another is the smaller.
  const std::vector<ProcessSortKey> by_args = {{false, "args"}};
  EXPECT_TRUE(process_sort_less(by_args, sh.machine, 0, record(20, "ab"), record(5, "abc")));
}

TEST(ProcessOrder, PsSortsWithIt) {
  testing::Shell sh;
  auto& table = sh.machine.processes;
  for (const char* command : {"b", "a", "b", "a"}) table.spawn(1, "alice", command, 0, "");
  // Pids 2..5 run b, a, b, a after init; descending by name, ties by pid.
  EXPECT_EQ(sh.dispatch({"ps", "-e", "--sort=-comm", "-o", "pid"}),
            plain("    PID\n      1\n      2\n      4\n      3\n      5\n"));
}

TEST(ProcessOrder, PsJsonWritesTheExitCodeOfAnEndedProcess) {
  testing::Shell sh;
  auto& table = sh.machine.processes;
  const uint64_t parent = table.spawn(1, "alice", "parent", 0, "");
  const uint64_t child = table.spawn(parent, "alice", "child", 0, "");
  ASSERT_TRUE(table.terminate(child, -3, 0));
  const testing::Outcome out = sh.dispatch({"ps", "-j", "-p", std::to_string(child)});
  EXPECT_NE(out.out.find("    \"state\": {\n"
                         "      \"Zombie\": {\n"
                         "        \"code\": -3\n"
                         "      }\n"
                         "    },\n"),
            std::string::npos)
      << out.out;
}

TEST(Versions, Greater) {
  struct Case {
    std::string_view a;
    std::string_view b;
    bool greater;
  };
  const Case cases[] = {
      {"1.10", "1.9", true},
      {"1.9", "1.10", false},
      {"1.2.0", "1.2", true},
      {"1.2", "1.2.0", false},
      {"v1.2", "1.2", false},
      {"1.2", "v1.2", false},
      {"1.0-rc1", "1.0", false},
      {"1.0", "1.0-rc1", false},
      {"abc", "0", false},
      {"0", "abc", false},
      {"18446744073709551616", "1", false},  // too large reads as 0
  };
  for (const Case& c : cases) {
    EXPECT_EQ(computer::packages::version_greater(c.a, c.b), c.greater) << c.a << " > " << c.b;
  }
}

TEST(Versions, WildcardMatches) {
  struct Case {
    std::string_view pattern;
    std::string_view version;
    bool matches;
  };
  const Case cases[] = {
      {"1.x", "1.9.3", true},         {"1.2.*", "1.3.0", false},
      {"2.X", "2.5", false},          {"1.x", "1", true},
      {"1.2.x", "1.2", true},         {"01.x", "1.2", false},
      {"1.", "1.2", false},           {"", "", true},
      {"*", "anything.at.all", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(computer::packages::wildcard_matches(c.pattern, c.version), c.matches)
        << c.pattern << " ~ " << c.version;
  }
}

TEST(HttpFail, OnlyStatusesFrom400Fail) {
  testing::Shell sh;
  const auto page = [](uint16_t status) {
    protocol::HttpResponse r;
    r.status = status;
    r.body = {'o', 'k'};
    return r;
  };
  sh.host.pages["http://site.test/399"] = page(399);
  sh.host.pages["http://site.test/400"] = page(400);
  EXPECT_EQ(sh.dispatch({"curl", "-f", "http://site.test/399"}), plain("ok"));
  EXPECT_EQ(sh.dispatch({"wget", "--fail", "http://site.test/400"}), failed(1, "HTTP 400"));
}

TEST(PackageExecutable, VersionWordAnywhere) {
  testing::Shell sh;
  const std::string launcher = "#!qx-package\ntoolpkg\ntool\n";
  ASSERT_TRUE(sh.machine.vfs.put_file(
      "/bin/tool", computer::Bytes(launcher.begin(), launcher.end()), "root", 0));
  ASSERT_TRUE(sh.machine.vfs.set_mode("/bin/tool", 0755, "root"));
  EXPECT_EQ(sh.dispatch({"tool", "x", "--version"}), failed(1, "package is not installed"));
  sh.machine.packages.installed["toolpkg"] = "2.1";
  EXPECT_EQ(sh.dispatch({"tool", "x", "--version"}), plain("toolpkg 2.1\n"));
  EXPECT_EQ(sh.dispatch({"tool", "-V"}), plain("toolpkg 2.1\n"));
  EXPECT_EQ(sh.dispatch({"tool", "-v"}).code, 126u);
}

}  // namespace
}  // namespace zl::shell
