// find end to end through the shell, on a small tree.

#include <gtest/gtest.h>

#include <string>

#include "computer/shell/tests/shell_fixture.hpp"

namespace zl::shell::testing {
namespace {

// /w holds a/b.txt (5 bytes), a/c/ (empty dir), README (0 bytes) and a
// link l -> a.
struct FindShell : Shell {
  FindShell() {
    machine.cwd = "/w";
    auto& vfs = machine.vfs;
    EXPECT_TRUE(vfs.put_dir_all("/w/a/c", "alice", 0));
    EXPECT_TRUE(run("cd /w && printf hello > a/b.txt && touch README && ln -s a l").exit_code == 0);
  }
};

TEST(Find, ListsTreeInOrderWithStartPointFirst) {
  FindShell sh;
  EXPECT_EQ(sh.out("find"), ".\n./README\n./a\n./a/b.txt\n./a/c\n./l\n");
  EXPECT_EQ(sh.out("find a/"), "a\na/b.txt\na/c\n");
  EXPECT_EQ(sh.out("find / -maxdepth 1 -name w"), "/w\n");
  // A link to a directory is listed, not entered.
  EXPECT_EQ(sh.out("find l"), "l\n");
}

TEST(Find, ParseErrors) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"find . ')'", "find: unknown predicate `)`"},
      {"find . -print ')'", "find: unmatched `)'"},
      {"find . '(' ')'", "find: empty `( )' group"},
      {"find . '('", "find: missing expression"},
      {"find . '(' -print", "find: expected `)'"},
      {"find . -print -o", "find: missing operand after `-o'"},
      {"find . ! -o -print", "find: missing operand after `!'"},
      {"find . -print , -print", "find: unknown predicate `,`"},
      {"find . -maxdepth -1", "find: `-maxdepth' expects a number, got `-1'"},
      {"find . -name", "find: missing argument to `-name'"},
      {"find . -exec ';'", "find: `-exec' needs a command"},
      {"find -L .",
       "find: unsupported option `-L`: only `-P' (never follow symbolic links) is implemented"},
      {"find . -follow",
       "find: unsupported option `-follow`: only `-P' (never follow symbolic links) is "
       "implemented"},
      {"find . -ok ls ';'",
       "find: unknown predicate `-ok` (this world has no interactive terminal)"},
      {"find . -size 12x", "find: unknown `-size' unit in `12x' (use c, w, b, k, M or G)"},
      {"find . -size k", "find: `-size' expects a number, got `'"},
      {"find . -type fd", "find: unknown `-type' letter `fd'"},
      {"find . -type p",
       "find: `-type p': this world models no block, character, FIFO or socket nodes"},
      {"find . -perm +x", "find: `-perm +MODE' was withdrawn by find; write `-perm /MODE'"},
      {"find . -perm a+X",
       "find: `-perm' symbolic `X' depends on the file being tested and is not implemented; write "
       "`x' or an octal mode"},
      {"find . -perm q+r", "find: invalid `who' character `q' in mode `q+r'"},
      {"find . -perm 899", "find: invalid octal mode `899'"},
      {"find . -newermt yesterday",
       "find: `-newermt yesterday': expected YYYY-MM-DD[ |T]HH:MM[:SS] or @SECONDS; relative times "
       "need a host clock this world does not have"},
      {"find . -newermt @x", "find: `-newermt @x' is not a number"},
      {"find . -printf %5s", "find: unknown `-printf' directive `%5'"},
      {"find . -printf %Tq", "find: unknown `-printf' directive `%Tq'"},
      {"find . -printf %T", "find: `-printf' `%T' needs a field letter"},
      {"find . -printf 'a\\q'", "find: unknown `-printf' escape `\\q'"},
      {"find . -regex '('", "find: `-regex': missing ): (?s)^(?:()$"},
  };
  for (const auto& [line, message] : cases) {
    FindShell sh;
    const ExecResult r = sh.run(line);
    EXPECT_EQ(r.stdout, "") << line;
    EXPECT_EQ(r.stderr, message + "\n") << line;
    EXPECT_EQ(r.exit_code, 2) << line;
  }
  FindShell sh;
  const ExecResult r = sh.run("find . -newer missing");
  EXPECT_EQ(r.stderr, "find: 'missing': No such file or directory\n");
  EXPECT_EQ(r.exit_code, 1);
}

TEST(Find, TestsSelectEntries) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"find . -iname readme*", "./README\n"},
      {"find . -path './a/*' -type f", "./a/b.txt\n"},
      {"find . -regex '.*\\.txt'", "./a/b.txt\n"},
      {"find . -type l", "./l\n"},
      {"find . -empty", "./README\n./a/c\n"},
      {"find . -type f -size 1", "./a/b.txt\n"},
      {"find . -type f -size -1", "./README\n"},
      {"find . -type f -size +0c", "./a/b.txt\n"},
      {"find . -size +4095c -size -4097c", ".\n./a\n./a/c\n"},
      {"find . -type f -perm 644", "./README\n./a/b.txt\n"},
      {"find . -type d -perm -u+x -name c", "./a/c\n"},
      {"find . -perm /0 -name l", "./l\n"},
      {"find . -perm u=rwx,go=rx -name a", "./a\n"},
      {"find . -newermt 2026-09-17T09:00 -name README", "./README\n"},
      {"find . -newermt @0 -name README", "./README\n"},
      {"find . -mtime 0 -name README", "./README\n"},
      {"find . -user alice -name README", "./README\n"},
      {"find . -nouser", ""},
      {"find . -name a -o -name c", "./a\n./a/c\n"},
      {"find . ! -type d -not -type l", "./README\n./a/b.txt\n"},
      {"find . -mindepth 2", "./a/b.txt\n./a/c\n"},
      {"find . -maxdepth 0", ".\n"},
      {"find . -name a -prune", "./a\n"},
      {"find . -prune", ".\n"},
      {"find . -depth -name a -prune -print", "./a\n"},
      {"find . -print -quit", ".\n"},
      {"find a README -print -quit", "a\n"},
      {"find README a -type f -print0", std::string("README\0a/b.txt\0", 15)},
  };
  for (const auto& [line, expected] : cases) {
    FindShell sh;
    const ExecResult r = sh.run(line);
    EXPECT_EQ(r.stdout, expected) << line;
    EXPECT_EQ(r.stderr, "") << line;
  }
}

TEST(Find, PrintfDirectives) {
  FindShell sh;
  EXPECT_EQ(sh.out("find a -printf '%p|%f|%h|%P|%d|%y\\n'"),
            "a|a|.||0|d\na/b.txt|b.txt|a|b.txt|1|f\na/c|c|a|c|1|d\n");
  EXPECT_EQ(sh.out("find /w -maxdepth 0 -printf '%h %m %%\\\\'"), "/ 755 %\\");
  EXPECT_EQ(sh.out("find README -printf '%p\\0%s'"), std::string("README\0"
                                                                 "0",
                                                                 8));
  EXPECT_EQ(sh.out("find l -printf '%l %y %M'"), "a l lrwxrwxrwx");
  // The file system clock starts at the world's first instant.
  sh.machine.vfs.put_dir_all("/t", "alice", 0);
  EXPECT_EQ(sh.out("find /t -printf '%T@ %TY-%Tm-%Td %TH:%TM:%TS'"),
            "1789635600.000000 2026-09-17 09:00:00");
}

TEST(Find, LsLine) {
  FindShell sh;
  const std::string inode = std::to_string(sh.machine.vfs.metadata("/w/l", false)->inode);
  EXPECT_EQ(sh.out("find l -ls"), std::string(9 - inode.size(), ' ') + inode +
                                      "      1 lrwxrwxrwx   1 alice    alice           1 Sep 17 "
                                      "09:00 l -> a\n");
}

TEST(Find, ExecRunsCommandsAndReportsBatchFailures) {
  FindShell sh;
  EXPECT_EQ(sh.out("find a -exec echo {} +"), "a a/b.txt a/c\n");
  EXPECT_EQ(sh.out("find a -maxdepth 0 -exec echo + ';'"), "+\n");
  EXPECT_EQ(sh.out("find a/b.txt -execdir pwd ';' -execdir echo {} ';'"), "/w/a\n./b.txt\n");
  EXPECT_EQ(sh.out("find a -name 'b*' -exec echo 'x{}y' ';'"), "xa/b.txty\n");
  // A command's output comes before its complaints, both on find's output.
  EXPECT_EQ(sh.out("find a -maxdepth 0 -exec sh -c 'echo warn >&2; echo out' ';'"),
            "out\nwarn\n");

  ExecResult r = sh.run("find a -exec false ';'");
  EXPECT_EQ(r.stdout, "");
  EXPECT_EQ(r.exit_code, 0);
  r = sh.run("find a -exec false {} +");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.stderr, "");

  // A quote in a name reaches the command as it is.
  sh.run("touch \"/w/it's\"");
  EXPECT_EQ(sh.out("find . -name 'it*' -exec echo {} ';'"), "./it's\n");
  EXPECT_EQ(sh.dispatch({"find", ".", "-exec", "echo", ";"}, {}, 32),
            failed(2, "find: `-exec': execution nesting exceeds 32"));
}

TEST(Find, DeleteRemovesDepthFirstAndRefusesDot) {
  FindShell sh;
  ExecResult r = sh.run("find . -delete");
  EXPECT_EQ(r.stderr, "find: refusing to delete '.'\n");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(sh.out("find"), ".\n");
}

TEST(Find, UnreadableDirectoryIsReportedAndWalkGoesOn) {
  FindShell sh;
  ASSERT_TRUE(sh.machine.vfs.set_mode("/w/a", 0, "root"));
  const ExecResult r = sh.run("find .");
  EXPECT_EQ(r.stdout, ".\n./README\n./a\n./l\n");
  EXPECT_EQ(r.stderr, "find: './a': Permission denied\n");
  EXPECT_EQ(r.exit_code, 1);
}

TEST(Find, DeepTreeStopsAtNestingLimit) {
  FindShell sh;
  std::string path = "/d";
  for (int i = 0; i < 515; ++i) path += "/x";
  ASSERT_TRUE(sh.machine.vfs.put_dir_all(path, "alice", 0));
  const ExecResult r = sh.run("find /d -name nothing");
  EXPECT_EQ(r.exit_code, 1);
  std::string too_deep = "/d";
  for (int i = 0; i < 513; ++i) too_deep += "/x";
  EXPECT_EQ(r.stderr, "find: '" + too_deep + "': directory nesting exceeds 512\n");
}

TEST(Find, LongExpressionsDoNotExhaustTheStack) {
  FindShell sh;
  std::vector<std::string> chain = {"find", "a"};
  for (int i = 0; i < 200000; ++i) {
    chain.push_back("-name");
    chain.push_back("b*");
  }
  EXPECT_EQ(sh.dispatch(chain), plain("a/b.txt\n"));
  std::vector<std::string> groups = {"find", "a"};
  groups.insert(groups.end(), 100000, "(");
  EXPECT_EQ(sh.dispatch(groups), failed(2, "find: expression nesting exceeds 1000"));
}

TEST(Find, CyclicLinkDoesNotLoop) {
  FindShell sh;
  sh.run("ln -s /w /w/a/c/up");
  EXPECT_EQ(sh.out("find a"), "a\na/b.txt\na/c\na/c/up\n");
}

}  // namespace
}  // namespace zl::shell::testing
