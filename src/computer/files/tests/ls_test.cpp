#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "computer/files/listing.hpp"
#include "computer/files/tests/listing_fixture.hpp"

namespace zl::files {
namespace {

using testing::failed;
using testing::Machine;
using testing::ok;
using testing::Ran;

// a.txt, .hidden, b/c.txt, b/sub/d.txt and a link to b.
struct Tree : Machine {
  Tree() {
    file("/home/alice/a.txt", "hi\n");
    file("/home/alice/.hidden");
    file("/home/alice/b/c.txt", std::string(4097, 'x'));
    file("/home/alice/b/sub/d.txt");
    link("b", "/home/alice/lnk");
  }
};

TEST(Ls, OperandsDirectoriesAndHeaders) {
  Tree t;
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"ls", "a.txt\nb\nlnk\n"},
      {"ls -a", ".\n..\n.hidden\na.txt\nb\nlnk\n"},
      {"ls --almost-all", ".hidden\na.txt\nb\nlnk\n"},
      // Entries first, then each directory under its header.
      {"ls b a.txt", "a.txt\n\nb:\nc.txt\nsub\n"},
      {"ls b b/sub", "b:\nc.txt\nsub\n\nb/sub:\nd.txt\n"},
      {"ls a.txt a.txt", "a.txt\na.txt\n"},
      {"ls -d", ".\n"},
      {"ls -d b a.txt", "b\na.txt\n"},
      {"ls -ar b", ".\n..\nsub\nc.txt\n"},
      {"ls -1 b", "c.txt\nsub\n"},
      {"ls b -p", "c.txt\nsub/\n"},
      {"ls -F", "a.txt\nb/\nlnk@\n"},
      // A link to a directory is opened when named, never walked into by -R.
      {"ls lnk", "c.txt\nsub\n"},
      {"ls -R", ".:\na.txt\nb\nlnk\n\n./b:\nc.txt\nsub\n\n./b/sub:\nd.txt\n"},
      {"ls -R /home/alice/b//", "/home/alice/b//:\nc.txt\nsub\n\n/home/alice/b/sub:\nd.txt\n"},
      {"ls -R b/sub /",
       "b/sub:\nd.txt\n\n/:\nbin\netc\nhome\ntmp\nusr\n\n/bin:\n\n/etc:\n\n/home:\nalice\n"
       "\n/home/alice:\na.txt\nb\nlnk\n\n/home/alice/b:\nc.txt\nsub\n\n"
       "/home/alice/b/sub:\nd.txt\n\n/tmp:\n\n/usr:\nbin\n\n/usr/bin:\n"},
      // Subdirectories are visited in name order whatever the sort.
      {"ls -Rr b", "b:\nsub\nc.txt\n\nb/sub:\nd.txt\n"},
      {"dir b", "c.txt\nsub\n"},
      {"ls --color=always --color=never --color= b", "c.txt\nsub\n"},
      {"ls --json b/sub",
       "[{\"name\":\"d.txt\",\"path\":\"/home/alice/b/sub/d.txt\","
       "\"kind\":\"file\",\"size\":0,\"mode\":\"0644\",\"owner\":\"alice\","
       "\"group\":\"alice\",\"links\":1,\"inode\":" +
           std::to_string(t.meta("/home/alice/b/sub/d.txt").inode) +
           ",\"atime\":\"2026-09-17 09:00:00\",\"mtime\":\"2026-09-17 "
           "09:00:00\",\"ctime\":\"2026-09-17 09:00:00\"}]\n"},
  };
  for (const auto& [line, expected] : cases) EXPECT_EQ(t.line(line), ok(expected)) << line;
  // The two listings of the same directory are separated, and never headed.
  const std::string one = t.line("ls --json b/sub").out;
  EXPECT_EQ(t.line("ls --json b/sub b/sub").out, one + "\n" + one);
  EXPECT_EQ(t.line("ls --json a.txt a.txt").out.find("]\n["),
            t.line("ls --json a.txt").out.size() - 2);
}

TEST(Ls, WinShellNames) {
  Machine m;
  m.machine = shell::testing::make_machine({{"/home/alice/b/c.txt", ""}}, "winshell");
  EXPECT_EQ(m.line("get-childitem b"), ok("c.txt\n"));
  EXPECT_EQ(m.line("dir -d b"), ok("b\n"));
}

TEST(Ls, SortsByTimeOrSizeThenReverses) {
  Machine m;
  m.file("/home/alice/s/x", "1", 5);
  m.file("/home/alice/s/y", "333", 5);
  m.file("/home/alice/s/z", "22", 9);
  m.dir("/home/alice/s/w", 1);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"ls -t s", "z\nx\ny\nw\n"},          {"ls -S s", "w\ny\nz\nx\n"},
      {"ls -St s", "z\nx\ny\nw\n"},         {"ls -tr s", "w\ny\nx\nz\n"},
      {"ls -tra s", ".\n..\nw\ny\nx\nz\n"},
  };
  for (const auto& [line, expected] : cases) EXPECT_EQ(m.line(line), ok(expected)) << line;
}

TEST(Ls, LongForm) {
  Machine m;
  m.dir("/home/alice/L/d");
  m.file("/home/alice/L/f", "hello");
  m.link("f", "/home/alice/L/l");
  m.file("/home/alice/L/run", std::string(12345, 'r'), 86'400'000'000 + 3'723'000'000);
  m.mode("/home/alice/L/run", 04755);
  m.owner("/home/alice/L/run", "root", "wheel");
  const std::string d = "drwxr-xr-x 2 alice alice  4096 Sep 17 09:00 d";
  const std::string f = "-rw-r--r-- 1 alice alice     5 Sep 17 09:00 f";
  const std::string l = "lrwxrwxrwx 1 alice alice     1 Sep 17 09:00 l";
  const std::string r = "-rwsr-xr-x 1 root  wheel 12345 Sep 18 10:02 run";
  EXPECT_EQ(m.line("ls -l L"), ok("total 28\n" + d + "\n" + f + "\n" + l + " -> f\n" + r + "\n"));
  EXPECT_EQ(m.line("ls -lF L"),
            ok("total 28\n" + d + "/\n" + f + "\n" + l + "@ -> f\n" + r + "*\n"));
  // Numeric ids are the machine's, whoever owns the file.
  EXPECT_EQ(m.line("ls -ln L/run").out, "-rwsr-xr-x 1 1000 1000 12345 Sep 18 10:02 L/run\n");
  EXPECT_EQ(m.line("ls -lhd L/d L/run").out,
            "drwxr-xr-x 2 alice alice 4.0K Sep 17 09:00 L/d\n"
            "-rwsr-xr-x 1 root wheel 13K Sep 18 10:02 L/run\n");
  EXPECT_EQ(m.line("ls -li L/f").out, std::to_string(m.meta("/home/alice/L/f").inode) + " " +
                                          "-rw-r--r-- 1 alice alice 5 Sep 17 09:00 L/f\n");
  // A file operand has no total line; the directory after it has one.
  EXPECT_EQ(m.line("ls -l L/d L/f").out,
            "-rw-r--r-- 1 alice alice 5 Sep 17 09:00 L/f\n\nL/d:\ntotal 0\n");
}

TEST(Ls, TotalCountsWholeBlocks) {
  Machine m;
  m.file("/home/alice/T/empty");
  m.file("/home/alice/T/one", "1");
  m.file("/home/alice/T/full", std::string(4096, 'f'));
  m.file("/home/alice/T/over", std::string(4097, 'o'));
  m.dir("/home/alice/T/dir");
  EXPECT_EQ(m.line("ls -l T").out.substr(0, 9), "total 20\n");
}

TEST(Ls, Failures) {
  Tree t;
  t.dir("/home/alice/locked");
  t.mode("/home/alice/locked", 0300);
  const std::vector<std::pair<std::string, Ran>> cases = {
      {"ls a.txt missing", failed(1, "ls: cannot access 'missing': No such file or directory\n")},
      {"ls missing a.txt", failed(1, "ls: cannot access 'missing': No such file or directory\n")},
      {"ls --color=always", failed(2, "ls: unsupported --color mode `always`\n")},
      // The value of --color is the next word when no "=" is given.
      {"ls --color /tmp", failed(2, "ls: unsupported --color mode `/tmp`\n")},
      {"ls --color",
       failed(2, "ls: option requires an argument -- 'color'\nUsage: ls [OPTION]... [FILE]...\n")},
      {"ls -z", failed(2, "ls: invalid option -- 'z'\nUsage: ls [OPTION]... [FILE]...\n")},
      {"ls --json=yes",
       failed(2,
              "ls: option '--json' doesn't allow an argument\nUsage: ls [OPTION]... [FILE]...\n")},
      {"ls a.txt locked", failed(1, "ls: permission denied: /home/alice/locked\n")},
      {"ls -R .", failed(1, "ls: permission denied: /home/alice/locked\n")},
  };
  for (const auto& [line, expected] : cases) EXPECT_EQ(t.line(line), expected) << line;
  t.machine.user = "root";
  EXPECT_EQ(t.line("ls locked"), ok(""));
}

TEST(ListingFormat, UnreadableEntries) {
  Machine m;
  m.file("/home/alice/big", std::string(12345, 'b'));
  const std::vector<ListingEntry> entries = {{"ghost", "/nowhere"}, {"big", "/home/alice/big"}};
  const auto render = [&](ListingFlags flags, std::span<const ListingEntry> list) {
    std::string out;
    render_listing(out, m.machine, list, flags, true);
    return out;
  };
  EXPECT_EQ(render({.classify = true, .inode = true}, entries),
            "? ghost\n" + std::to_string(m.meta("/home/alice/big").inode) + " big\n");
  EXPECT_EQ(render({.long_form = true}, entries),
            "total 16\n?????????? ? ? ?     ? ? ghost\n"
            "-rw-r--r-- 1 alice alice 12345 Sep 17 09:00 big\n");
  EXPECT_EQ(render({.long_form = true}, std::span(entries).first(1)),
            "total 0\n?????????? ? ? ? ? ? ghost\n");
  EXPECT_EQ(render({.json = true}, std::span(entries).first(1)),
            "[{\"name\":\"ghost\",\"kind\":\"unknown\"}]\n");
  EXPECT_EQ(render({.json = true}, {}), "[]\n");
  EXPECT_EQ(render({.long_form = true}, {}), "total 0\n");
  EXPECT_EQ(render({}, {}), "");
}

TEST(ListingFormat, ModeAndJsonTexts) {
  const std::vector<std::tuple<uint32_t, bool, bool, std::string>> modes = {
      {04755, false, false, "-rwsr-xr-x"}, {04644, false, false, "-rwSr--r--"},
      {01777, true, false, "drwxrwxrwt"},  {01776, true, false, "drwxrwxrwT"},
      {02750, false, false, "-rwxr-s---"}, {02740, false, false, "-rwxr-S---"},
      {0777, false, true, "lrwxrwxrwx"},   {0, false, false, "----------"},
  };
  for (const auto& [mode, dir, link, text] : modes) EXPECT_EQ(mode_string(mode, dir, link), text);

  EXPECT_EQ(json_string("plain"), "\"plain\"");
  EXPECT_EQ(json_string("q\"b\\t\tn\nr\r\x01\x7f\xC3\xA9"),
            "\"q\\\"b\\\\t\\tn\\nr\\u000d\\u0001\x7f\xC3\xA9\"");
}

}  // namespace
}  // namespace zl::files
