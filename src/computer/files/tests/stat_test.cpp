#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "computer/files/tests/listing_fixture.hpp"

namespace zl::files {
namespace {

using testing::failed;
using testing::Machine;
using testing::ok;
using testing::Ran;

// f (5 bytes) with three different times, a link to it and a directory.
struct Files : Machine {
  Files() {
    file("/home/alice/f", "hello");
    EXPECT_TRUE(machine.vfs.set_times("/home/alice/f", 1'500'000, 61'000'000, "root", 3'600'000'000,
                                      false));
    link("f", "/home/alice/l");
    dir("/home/alice/d");
  }
  std::string inode(std::string_view name) {
    return std::to_string(meta("/home/alice/" + std::string(name)).inode);
  }
};

TEST(Stat, DefaultLayout) {
  Files m;
  std::string ino = m.inode("f");
  ino.resize(11, ' ');
  const std::string times =
      "Access: 2026-09-17 09:00:01.000000000 +0000\n"
      "Modify: 2026-09-17 09:01:01.000000000 +0000\n"
      "Change: 2026-09-17 10:00:00.000000000 +0000\n"
      " Birth: 2026-09-17 09:00:00.000000000 +0000\n";
  const std::string f =
      "  File: f\n"
      "  Size: 5         \tBlocks: 1          IO Block: 4096   regular file\n"
      "Device: 1,0\tInode: " +
      ino +
      " Links: 1\n"
      "Access: (0644/-rw-r--r--)  Uid: ( 1000/   alice)   Gid: ( 1000/   alice)\n" +
      times;
  EXPECT_EQ(m.line("stat f"), ok(f));
  // Following the link shows the file under the name typed.
  std::string followed = f;
  followed.replace(8, 1, "l");
  EXPECT_EQ(m.line("stat -L l"), ok(followed));
  EXPECT_TRUE(m.line("stat l").out.starts_with(
      "  File: l -> f\n"
      "  Size: 1         \tBlocks: 1          IO Block: 4096   symbolic link\n"
      "Device: 1,0"));
  EXPECT_TRUE(m.line("stat d").out.starts_with(
      "  File: d\n"
      "  Size: 4096      \tBlocks: 8          IO Block: 4096   directory\n"));
  // Two operands: each layout already ends with a line feed.
  EXPECT_EQ(m.line("stat f f"), ok(f + f));
}

TEST(Stat, FormatDirectives) {
  Files m;
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"stat -c '%n\\t%s' f", "f\t5\n"},
      {"stat -c '%n\\0x\\q\\\\' f", std::string("f\0xq\\\n", 6)},
      {"stat -c %%%s f", "%5\n"},
      {"stat --printf=%s f", "5\n"},
      {"stat --format=%s -c %n f", "f\n"},
      {"stat -c %a-%A-%f-%F f", "644--rw-r--r---81a4-regular file\n"},
      {"stat -c '%a %f %F %s %b %h' d", "755 41ed directory 4096 8 2\n"},
      {"stat -c '%N %f %s' l", "'l' -> 'f' a1ff 1\n"},
      {"stat -L -c '%N %F' l", "'l' regular file\n"},
      {"stat -c '%u %g %U %G %B %o %d %m %T %t' f", "1000 1000 alice alice 512 4096 1 / 0 0\n"},
      {"stat -c '%X %Y %Z %W' f", "1789635601 1789635661 1789639200 1789635600\n"},
      {"stat -c '%x|%y|%z|%w' f",
       "2026-09-17 09:00:01.000000000 +0000|2026-09-17 09:01:01.000000000 +0000|"
       "2026-09-17 10:00:00.000000000 +0000|2026-09-17 09:00:00.000000000 +0000\n"},
      {"stat -c %i f", m.inode("f") + "\n"},
      {"stat -c %n f d", "f\nd\n"},
      {"stat -t f",
       "f 5 1 81a4 1000 1000 1 " + m.inode("f") + " 1 0 0 1789635601 1789635661 1789639200 4096\n"},
  };
  for (const auto& [line, expected] : cases) EXPECT_EQ(m.line(line), ok(expected)) << line;
}

TEST(Stat, FileSystemDescription) {
  Machine m;  // 8 folders of the base layout and one file
  m.file("/home/alice/f", "x");
  m.machine.hardware.disk_bytes = 1 << 20;
  EXPECT_EQ(m.line("stat -f f"), ok("  File: \"f\"\n"
                                    "    ID: 0        Namelen: 255     Type: ext2/ext3\n"
                                    "Block size: 4096       Fundamental block size: 4096\n"
                                    "Blocks: Total: 256  Free: 247  Available: 247\n"
                                    "Inodes: Total: 9  Free: 0\n"));
  EXPECT_EQ(m.line("stat -f -c '%n\\t%s\\0%%%S %i %d %l %t %T' f"),
            ok("f\t40960%4096 0 0 255 ef53 ext2/ext3\n"));
  m.machine.hardware.disk_bytes = 8192;
  EXPECT_EQ(m.line("stat -f -t -c '%b %f %a %c' f"), ok("2 0 0 9\n"));
}

TEST(Stat, Failures) {
  Files m;
  m.dir("/home/alice/shut");
  m.file("/home/alice/shut/x");
  m.mode("/home/alice/shut", 0600);
  const std::vector<std::pair<std::string, Ran>> cases = {
      {"stat", failed(2, "stat: missing operand\n")},
      {"stat -x f", failed(2, "stat: invalid option -- 'x'\nUsage: stat [OPTION]... [FILE]...\n")},
      {"stat -c %q f", failed(2, "stat: unsupported conversion `%q`\n")},
      {"stat -c 'ok%' f", failed(2, "stat: trailing `%` in format\n")},
      {"stat -f -c %y f", failed(2, "stat: unsupported filesystem conversion `%y`\n")},
      {"stat -c %s f missing", failed(1, "stat: not found: missing\n")},
      {"stat shut/x", failed(1, "stat: permission denied: /home/alice/shut\n")},
      {"stat -f shut/x", failed(1, "stat: permission denied: /home/alice/shut\n")},
  };
  for (const auto& [line, expected] : cases) EXPECT_EQ(m.line(line), expected) << line;
  // Root reaches everything; the lookup itself still fails.
  m.machine.user = "root";
  EXPECT_EQ(m.line("stat missing"), failed(1, "stat: not found: missing\n"));
  EXPECT_EQ(m.line("stat -f missing"),
            failed(1,
                   "stat: cannot read file system information for 'missing': No such file or "
                   "directory\n"));
}

}  // namespace
}  // namespace zl::files
