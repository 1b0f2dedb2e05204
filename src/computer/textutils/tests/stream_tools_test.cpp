// xargs, shuf, yes, tee, readlink and realpath, basename, and the SQL
// shell's file access, as their users see them.

#include "computer/textutils/stream_tools.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "computer/shell/context.hpp"
#include "computer/textutils/sql_files.hpp"
#include "computer/textutils/tests/line_tool_fixture.hpp"
#include "computer/textutils/text_input.hpp"

namespace zl::textutils {
namespace {

using testing::Case;
using testing::expect_cases;
using testing::fails;
using testing::LineShell;
using testing::ok;
using testing::Seen;

const std::string k_xargs_usage =
    "Usage: xargs [-0rt] [-d delim] [-I replace-str] [-n max-args] [-P max-procs] "
    "[command [args...]]";

std::vector<std::string> sorted_lines(const std::string& text) {
  std::vector<std::string> lines;
  for (const std::string_view line : split_lines(text)) lines.emplace_back(line);
  std::sort(lines.begin(), lines.end());
  return lines;
}

TEST(Xargs, ItemsAndBatches) {
  LineShell s;
  expect_cases(s, {
                      {"xargs", "", ok("\n")},
                      {"xargs -r", "", ok("")},
                      {"xargs", "a b\n  c\n", ok("a b c\n")},
                      {"xargs echo", "'a b' \"c d\" e\\ f\n", ok("a b c d e f\n")},
                      {"xargs -n 1", "'a b' \"c d\" e\\ f\n", ok("a b\nc d\ne f\n")},
                      {"xargs -t -n 1", "'a b' ''\n", Seen{"a b\n\n", "echo 'a b'\necho ''\n", 0}},
                      {"xargs -n 2", "1 2 3 4 5", ok("1 2\n3 4\n5\n")},
                      {"xargs -n 0", "1 2 3 4 5", ok("1 2 3 4 5\n")},
                      {"xargs --max-args=2", "1 2 3", ok("1 2\n3\n")},
                      {"xargs -n2", "1 2 3", ok("1 2\n3\n")},
                      {"xargs -I {} echo x{}y{}", "a\nb\n", ok("xaya\nxbyb\n")},
                      {"xargs -I {} echo x{}y{}", "", ok("xy\n")},
                      {"xargs --replace=@ echo @-@", "p q", ok("p-p\nq-q\n")},
                      {"xargs -d , echo", "a,b,\n", ok("a b\n")},
                      {"xargs -d , -n 1 echo", "a,,b", ok("a\n\nb\n")},
                      {"xargs -d '\\n' -n 1", "a b\nc\n", ok("a b\nc\n")},
                      {"xargs -d '' -n 1", "a b\n", ok("a\nb\n")},
                      {"xargs -0 -n 1", std::string("a\0\0b c\0", 7), ok("a\nb c\n")},
                      {"xargs -P 4 -n 1", "a b", ok("a\nb\n")},
                      {"xargs echo -n", "x", ok("x")},  // -n after the command belongs to it
                      {"xargs -- -n", "x", fails(127, "-n: command not found: -n\n")},
                      {"xargs", "it\\'s 'back\\slash'", ok("it's back\\slash\n")},
                      {"xargs", "a\r b", ok("a\r b\n")},
                      {"xargs", "trail\\", ok("trail\n")},
                      {"xargs", "'open", fails(1, "xargs: unmatched single quote\n")},
                      {"xargs echo hi", "\"open", fails(1, "xargs: unmatched double quote\n")},
                  });
}

TEST(Xargs, StatusesAndOptionErrors) {
  LineShell s;
  expect_cases(
      s,
      {
          {"xargs -n 1 false", "a b c", Seen{"", "", 123}},
          {"xargs -n 1 nosuch", "a b c", Seen{"", "nosuch: command not found: nosuch\n", 127}},
          {"xargs -n 1 sh -c 'exit 255'", "a b", Seen{"", "", 124}},
          {"xargs -n 1 sh -c 'echo $0; exit 3'", "a b", Seen{"a\nb\n", "", 123}},
          {"xargs -n", "",
           fails(2, "xargs: option requires an argument -- 'n'\n" + k_xargs_usage + "\n")},
          {"xargs --max-args", "",
           fails(2, "xargs: option requires an argument -- 'max-args'\n" + k_xargs_usage + "\n")},
          {"xargs --frob=1", "",
           fails(2, "xargs: unrecognized option '--frob'\n" + k_xargs_usage + "\n")},
          {"xargs -L 1", "", fails(2, "xargs: invalid option -- 'L'\n" + k_xargs_usage + "\n")},
          {"xargs -n x", "",
           fails(2, "xargs: invalid number of arguments: 'x'\n" + k_xargs_usage + "\n")},
          {"xargs --verbose=yes echo", "a", Seen{"a\n", "echo a\n", 0}},
      });
  // Each level of nesting counts: xargs run 31 levels deep cannot start
  // its command.
  const shell::ExecResult deep = s.sh.run("xargs echo", "a", 32);
  EXPECT_EQ(deep.stderr, "shell: execution nesting exceeds 32\n");
  EXPECT_EQ(deep.exit_code, 123);
}

TEST(Xargs, QuotesEveryWord) {
  EXPECT_EQ(shell_quote("a.b_c-/=:,+@9"), "a.b_c-/=:,+@9");
  EXPECT_EQ(shell_quote(""), "''");
  EXPECT_EQ(shell_quote("it's"), "'it'\\''s'");
  EXPECT_EQ(shell_quote("$HOME"), "'$HOME'");
  EXPECT_EQ(shell_quote("\xC3\xA9"), "'\xC3\xA9'");
  LineShell s;
  // Items that look like shell syntax stay one literal word each.
  EXPECT_EQ(s.run("xargs -n 1", "'$HOME;ls' '*' '|'"), ok("$HOME;ls\n*\n|\n"));
}

TEST(Shuf, DeterministicPermutations) {
  LineShell s({{"f", "1\n2\n3\n4\n5\n6\n7\n8\n"}});
  const Seen first = s.run("shuf f");
  EXPECT_EQ(first.code, 0);
  EXPECT_EQ(sorted_lines(first.out), sorted_lines("1\n2\n3\n4\n5\n6\n7\n8\n"));
  EXPECT_EQ(s.run("shuf f"), first);
  EXPECT_EQ(s.run("shuf < f"), first);
  // The order is pinned by the world time and the host name.
  EXPECT_EQ(first.out, "2\n4\n7\n8\n6\n3\n1\n5\n");
  s.sh.now += 1;
  EXPECT_NE(s.run("shuf f").out, first.out);
  s.sh.now -= 1;
  s.sh.machine.id = "pc2";
  EXPECT_NE(s.run("shuf f").out, first.out);

  EXPECT_EQ(sorted_lines(s.run("shuf -i 1-5").out), sorted_lines("1\n2\n3\n4\n5\n"));
  EXPECT_EQ(sorted_lines(s.run("shuf -e a b c").out), sorted_lines("a\nb\nc\n"));
  EXPECT_EQ(sorted_lines(s.run("shuf -n 5", "x\ny\nz\n").out), sorted_lines("x\ny\nz\n"));
  EXPECT_EQ(s.run("shuf -n 2 f").out.size(), 4u);
  EXPECT_EQ(sorted_lines(s.run("shuf -i +2-+3").out), sorted_lines("2\n3\n"));
  const Seen repeat = s.run("shuf -r -e x y");
  EXPECT_EQ(std::count(repeat.out.begin(), repeat.out.end(), '\n'), 10000);
  const std::vector<std::string> drawn = sorted_lines(repeat.out);
  EXPECT_EQ(std::set<std::string>(drawn.begin(), drawn.end()), (std::set<std::string>{"x", "y"}));
  EXPECT_EQ(s.run("shuf -r -n 3 -e x").out, "x\nx\nx\n");
}

TEST(Shuf, EdgesAndFailures) {
  LineShell s({{"f", "a\nb\n"}});
  const std::string usage = "Usage: shuf [OPTION]... [FILE]";
  expect_cases(
      s, {
             {"shuf", "", ok("")},
             {"shuf", "only", ok("only\n")},
             {"shuf -n 0 f", "", ok("")},
             {"shuf -r -n 0 f", "", ok("")},
             {"shuf -r", "", ok("")},
             {"shuf -e", "", ok("")},
             {"shuf -i 5-1", "", ok("")},
             {"shuf -i 1--3", "", ok("")},
             {"shuf -i 7-7", "", ok("7\n")},
             {"shuf -i 5", "", fails(2, "shuf: invalid input range '5'\n")},
             {"shuf -i a-3", "", fails(2, "shuf: invalid input range 'a-3'\n")},
             {"shuf -i 1-9223372036854775808", "",
              fails(2, "shuf: invalid input range '1-9223372036854775808'\n")},
             {"shuf -i 1-99999999999", "",
              fails(2, "shuf: input range '1-99999999999' is too large\n")},
             {"shuf -i -9223372036854775808-1", "",
              fails(2, "shuf: invalid input range '-9223372036854775808-1'\n")},
             {"shuf -z", "",
              fails(2, "shuf: -z (NUL-terminated lines) is not modelled by this world\n")},
             {"shuf -n x f", "", fails(2, "shuf: invalid number of lines: 'x'\n" + usage + "\n")},
             {"shuf -n x missing", "", fails(1, "shuf: missing: No such file or directory\n")},
             {"shuf -x", "", fails(2, "shuf: invalid option -- 'x'\n" + usage + "\n")},
         });
  // Unbounded draws stop at what one command may print.
  EXPECT_EQ(s.run("shuf -r -n 99999999999 f"), fails(1, "shuf: output too large\n"));
}

TEST(Yes, TenThousandLines) {
  LineShell s;
  const auto lines_of = [&](std::string_view line) { return s.run(line).out; };
  std::string want;
  for (int i = 0; i < 10000; ++i) want += "y\n";
  EXPECT_EQ(lines_of("yes"), want);
  want.clear();
  for (int i = 0; i < 10000; ++i) want += "a b\n";
  EXPECT_EQ(lines_of("yes a b"), want);
  want.clear();
  for (int i = 0; i < 10000; ++i) want += "-- x\n";
  EXPECT_EQ(lines_of("yes -- x"), want);
  EXPECT_EQ(lines_of("yes -n").substr(0, 6), "-n\n-n\n");
  EXPECT_EQ(s.run("yes --help"),
            fails(2, "yes: unrecognized option '--help'\nUsage: yes [OPTION]... [FILE]...\n"));
  // A line whose ten thousand copies would pass the output limit is refused.
  const std::string big(shell::k_max_command_output / 10000, 'x');
  shell::CommandCall call{s.sh.machine, "yes", "yes", {}, {}, "", 0, s.sh.host, 0};
  const std::vector<std::string> args{"yes", big};
  call.args = args;
  call.operands = std::span<const std::string>(args).subspan(1);
  const auto refused = run_yes(call);
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->stderr, "output too large");
  EXPECT_EQ(refused->exit_code, 1u);
  const std::vector<std::string> fits{"yes", big.substr(2)};
  call.operands = std::span<const std::string>(fits).subspan(1);
  EXPECT_EQ(run_yes(call)->stdout.size(), (big.size() - 1) * 10000);
}

TEST(Tee, WritesFilesAndPassesInputOn) {
  LineShell s;
  EXPECT_EQ(s.run("tee out.txt", "hello"), ok("hello"));
  EXPECT_EQ(s.file("out.txt"), "hello");
  EXPECT_EQ(s.run("tee -a out.txt", "hello"), ok("hello"));
  EXPECT_EQ(s.file("out.txt"), "hellohello");
  EXPECT_EQ(s.run("tee --append new", "n"), ok("n"));
  EXPECT_EQ(s.file("new"), "n");
  EXPECT_EQ(s.run("tee /dev/null", "pass"), ok("pass"));
  EXPECT_EQ(s.run("tee", "x"), ok("x"));
  EXPECT_EQ(s.run("tee -i a", "x"), ok("x"));
  EXPECT_EQ(s.run("tee one /nodir/two three", "data"),
            fails(1, "tee: /nodir/two: No such file or directory\n"));
  EXPECT_EQ(s.file("one"), "data");
  EXPECT_EQ(s.file("three"), "<missing>");
  EXPECT_EQ(s.run("tee /home", "x"), fails(1, "tee: /home: Is a directory\n"));
  ASSERT_TRUE(s.sh.machine.vfs.create_dir_all("/home/alice/ro", "alice", 1));
  ASSERT_TRUE(s.sh.machine.vfs.set_mode("/home/alice/ro", 0555, "alice"));
  EXPECT_EQ(s.run("tee ro/x", "x"), fails(1, "tee: ro/x: Permission denied\n"));
  EXPECT_EQ(s.run("tee -q", ""),
            fails(2, "tee: invalid option -- 'q'\nUsage: tee [OPTION]... [FILE]...\n"));
  // The world time is the file's change time.
  EXPECT_EQ(s.sh.machine.vfs.metadata("/home/alice/one", true)->modified, s.sh.now);
}

TEST(Readlink, PlainAndCanonical) {
  LineShell s({{"data/x.txt", "x"}});
  auto& vfs = s.sh.machine.vfs;
  ASSERT_TRUE(computer::create_symlink(vfs, "data/x.txt", "/home/alice/l", "alice", 1));
  ASSERT_TRUE(computer::create_symlink(vfs, "data", "/home/alice/d", "alice", 1));
  ASSERT_TRUE(computer::create_symlink(vfs, "l", "/home/alice/chain", "alice", 1));
  ASSERT_TRUE(computer::create_symlink(vfs, "loop2", "/home/alice/loop1", "alice", 1));
  ASSERT_TRUE(computer::create_symlink(vfs, "loop1", "/home/alice/loop2", "alice", 1));
  ASSERT_TRUE(computer::create_symlink(vfs, "/home/alice/data/", "/home/alice/abs", "alice", 1));
  const std::string usage = "Usage: readlink [OPTION]... FILE...";
  expect_cases(
      s,
      {
          {"readlink l", "", ok("data/x.txt\n")},
          {"readlink -n l", "", ok("data/x.txt\n")},
          {"readlink -s l", "", ok("data/x.txt\n")},
          {"readlink -f l", "", ok("/home/alice/data/x.txt\n")},
          {"readlink -f chain", "", ok("/home/alice/data/x.txt\n")},
          {"realpath d/x.txt abs", "", ok("/home/alice/data/x.txt\n/home/alice/data\n")},
          {"realpath .", "", ok("/home/alice\n")},
          {"realpath l/../x", "", ok("/home/alice/x\n")},
          {"realpath a/../b", "", ok("/home/alice/b\n")},
          {"realpath -s l", "", ok("/home/alice/l\n")},
          {"realpath missing/file", "", ok("/home/alice/missing/file\n")},
          {"realpath -e missing/file", "",
           fails(1, "realpath: missing/file: No such file or directory\n")},
          {"readlink -f missing", "", fails(1, "readlink: missing: No such file or directory\n")},
          {"readlink -m missing", "", ok("/home/alice/missing\n")},
          {"readlink -e l", "", ok("/home/alice/data/x.txt\n")},
          {"readlink data/x.txt", "", fails(1, "readlink: data/x.txt: Invalid argument\n")},
          {"readlink -q data/x.txt", "", ok("")},
          {"readlink gone", "", fails(1, "readlink: gone: No such file or directory\n")},
          {"readlink l data/x.txt", "", fails(1, "readlink: data/x.txt: Invalid argument\n")},
          {"readlink -q l data/x.txt l", "", ok("data/x.txt\ndata/x.txt\n")},
          // A loop stops expanding; realpath prints where it stopped, readlink
          // -f finds nothing there.
          {"realpath loop1", "", ok("/home/alice/loop1\n")},
          {"readlink -f loop1", "", fails(1, "readlink: loop1: No such file or directory\n")},
          {"readlink", "", fails(2, "readlink: missing operand\n" + usage + "\n")},
          {"realpath", "",
           fails(2, "realpath: missing operand\nUsage: realpath [OPTION]... FILE...\n")},
          {"readlink -z l", "",
           fails(2, "readlink: -z (NUL output) is not modelled by this world\n")},
          {"realpath --zero l", "",
           fails(2, "realpath: -z (NUL output) is not modelled by this world\n")},
          {"readlink -x l", "", fails(2, "readlink: invalid option -- 'x'\n" + usage + "\n")},
      });
}

TEST(Basename, Names) {
  LineShell s;
  const std::string usage = "Usage: basename NAME [SUFFIX] or: basename OPTION... NAME...";
  expect_cases(s,
               {
                   {"basename /usr/lib/", "", ok("lib\n")},
                   {"basename /", "", ok("/\n")},
                   {"basename ///", "", ok("/\n")},
                   {"basename ''", "", ok("\n")},
                   {"basename a", "", ok("a\n")},
                   {"basename dir/file.txt .txt", "", ok("file\n")},
                   {"basename .txt .txt", "", ok(".txt\n")},
                   {"basename file.txt txt", "", ok("file.\n")},
                   {"basename file ''", "", ok("file\n")},
                   {"basename -a x/y z/", "", ok("y\nz\n")},
                   {"basename -s .c a.c b.h", "", ok("a\nb.h\n")},
                   {"basename --suffix=.c a.c", "", ok("a\n")},
                   {"basename -s .x -s .y a.y", "", ok("a\n")},
                   {"basename -- -a", "", ok("-a\n")},
                   {"basename a b c", "", fails(2, "basename: extra operand 'c'\n" + usage + "\n")},
                   {"basename", "", fails(2, "basename: missing operand\n" + usage + "\n")},
                   {"basename -z a", "",
                    fails(2, "basename: -z (NUL output) is not modelled by this world\n")},
               });
}

TEST(SqlFiles, ReadAndWrite) {
  shell::testing::Shell sh;
  auto& vfs = sh.machine.vfs;
  ASSERT_TRUE(vfs.write_file("/home/alice/db", {'d', 'b'}, "alice", 5));
  ASSERT_TRUE(vfs.write_file("/home/alice/secret", {'s'}, "alice", 5));
  ASSERT_TRUE(vfs.set_mode("/home/alice/secret", 0000, "alice"));
  SqlFileAccess files(sh.machine, 777);

  using Read = std::expected<std::optional<computer::Bytes>, std::string>;
  const auto bytes = [](std::string_view text) {
    return Read(std::optional<computer::Bytes>(computer::Bytes(text.begin(), text.end())));
  };
  const Read absent{std::optional<computer::Bytes>{}};
  EXPECT_EQ(files.read_file("db"), bytes("db"));
  EXPECT_EQ(files.read_file("missing"), absent);
  EXPECT_EQ(files.read_file("db/inside"), absent);
  EXPECT_EQ(files.read_file("/home"), Read(std::unexpected("is a directory: /home")));
  EXPECT_EQ(files.read_file("secret"),
            Read(std::unexpected("permission denied: /home/alice/secret")));
  sh.machine.user = "root";
  EXPECT_EQ(files.read_file("secret"), bytes("s"));
  sh.machine.user = "alice";

  EXPECT_TRUE(files.write_file("new.db", {'n'}));
  EXPECT_EQ(sh.file("/home/alice/new.db"), "n");
  EXPECT_EQ(vfs.metadata("/home/alice/new.db", true)->modified, 777u);
  ASSERT_TRUE(vfs.create_dir_all("/home/alice/ro", "alice", 1));
  ASSERT_TRUE(vfs.set_mode("/home/alice/ro", 0555, "alice"));
  const auto refused = files.write_file("ro/x.db", {'n'});
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), "permission denied: /home/alice/ro");
}

}  // namespace
}  // namespace zl::textutils
