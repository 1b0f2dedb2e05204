#include <gtest/gtest.h>

#include "computer/datautils/tests/data_fixture.hpp"
#include "computer/vfs.hpp"

namespace zl::datautils {
namespace {

using testing::Answer;
using testing::fails;
using testing::ok;

class DiffCommand : public testing::DataToolTest {
 protected:
  void SetUp() override {
    std::string one, two;
    for (int i = 1; i <= 20; ++i) {
      one.append(std::to_string(i)).push_back('\n');
      two.append(i == 10 ? std::string("ten") : std::to_string(i)).push_back('\n');
    }
    put("one", one);
    put("two", two);
  }
  static Answer differ(std::string out) { return fails(1, "", std::move(out)); }
};

TEST_F(DiffCommand, UnifiedCountSpellings) {
  const std::string five = run({"diff", "--unified=5", "one", "two"}).out;
  ASSERT_TRUE(five.find("@@ -5,11 +5,11 @@") != std::string::npos) << five;
  const std::string three = run({"diff", "-u", "one", "two"}).out;
  ASSERT_TRUE(three.find("@@ -7,7 +7,7 @@") != std::string::npos) << three;
  for (const std::vector<std::string>& options :
       std::vector<std::vector<std::string>>{{"-u5"},
                                             {"-U5"},
                                             {"-U", "5"},
                                             {"--unified", "5"},
                                             {"-U", "x", "-U", "5"},
                                             {"-U", "2", "-U", "5"},
                                             {"-u", "-U", "+5"},
                                             {"one", "-U5", "--"}}) {
    std::vector<std::string> args{"diff"};
    args.insert(args.end(), options.begin(), options.end());
    if (args.back() != "--") args.push_back("one");
    args.push_back("two");
    EXPECT_EQ(run(args), differ(five)) << ::testing::PrintToString(options);
  }
  // "-u" and a separate "5" are the flag and a third operand.
  EXPECT_EQ(run({"diff", "-u", "5", "one", "two"}),
            fails(2, "diff: missing operand\nUsage: diff [OPTION]... FILES"));
  EXPECT_EQ(run({"diff", "-U", "x", "one", "two"}), fails(2, "diff: invalid context length 'x'"));
  EXPECT_EQ(run({"diff", "--unified=", "one"}), fails(2, "diff: invalid context length ''"));
  EXPECT_EQ(run({"diff", "--context=5", "one", "two"}),
            fails(2,
                  "diff: option '--context' doesn't allow an argument\nUsage: diff [OPTION]... "
                  "FILES"));
  EXPECT_EQ(run({"diff", "-U"}),
            fails(2, "diff: option requires an argument -- 'U'\nUsage: diff [OPTION]... FILES"));
  // c with a unified count: the context format with that many lines.
  EXPECT_EQ(run({"diff", "-c", "-U", "1", "one", "two"}),
            differ("*** one\n--- two\n***************\n*** 9,11 ****\n  9\n- 10\n  11\n"
                   "--- 9,11 ----\n  9\n+ ten\n  11\n"));
  EXPECT_EQ(run({"diff", "one", "two"}), differ("10c10\n< 10\n---\n> ten\n"));
}

TEST_F(DiffCommand, OperandsAndReports) {
  put("same", "1\n");
  put("same2", "1");
  EXPECT_EQ(run({"diff", "same", "same2"}), ok(""));
  EXPECT_EQ(run({"diff", "-s", "same", "same2"}), ok("Files same and same2 are identical\n"));
  EXPECT_EQ(run({"diff", "-q", "one", "two"}), differ("Files one and two differ\n"));
  EXPECT_EQ(run({"diff", "one"}), fails(2, "diff: missing operand\nUsage: diff [OPTION]... FILES"));
  EXPECT_EQ(run({"diff", "-q", "a", "b", "c"}),
            fails(2, "diff: missing operand\nUsage: diff [OPTION]... FILES"));
  EXPECT_EQ(run({"diff", "nope", "one"}), fails(2, "diff: nope: No such file or directory"));
  EXPECT_EQ(run({"diff", "nope", "gone"}), fails(2, "diff: nope: No such file or directory"));
  EXPECT_EQ(run({"diff", "one", "gone"}), fails(2, "diff: gone: No such file or directory"));
  EXPECT_EQ(run({"diff", "-N", "nope", "gone"}), ok(""));
  put("empty", "");
  EXPECT_EQ(run({"diff", "-N", "empty", "gone"}), ok(""));
  EXPECT_EQ(run({"diff", "-N", "same", "gone"}), differ("1d1\n< 1\n"));
  // "-" names a file called "-" for the existence check and then reads
  // standard input.
  EXPECT_EQ(run({"diff", "-", "same"}, "1\n"), fails(2, "diff: -: No such file or directory"));
  put("-", "anything");
  EXPECT_EQ(run({"diff", "-", "same"}, "2\n"), differ("1c1\n< 2\n---\n> 1\n"));
  // Nothing is written.
  EXPECT_EQ(sh.file("/home/alice/-"), "anything");
  put("/secret", "x\n");
  ASSERT_TRUE(sh.machine.vfs.set_mode("/secret", 0600, "root"));
  ASSERT_TRUE(sh.machine.vfs.set_owner("/secret", "root", "root", "root", 0, true));
  EXPECT_EQ(run({"diff", "/secret", "same"}), fails(1, "diff: /secret: Permission denied"));
}

TEST_F(DiffCommand, FileAgainstDirectory) {
  put("notes.txt", "mine\n");
  put("sub/notes.txt", "sub\n");
  put("docs/notes.txt", "theirs\n");
  put("x/notes.txt", "x\n");
  EXPECT_EQ(run({"diff", "-q", "notes.txt", "docs"}),
            differ("Files notes.txt and docs/notes.txt differ\n"));
  EXPECT_EQ(run({"diff", "-q", "sub/notes.txt", "docs"}),
            differ("Files sub/notes.txt and docs/notes.txt differ\n"));
  EXPECT_EQ(run({"diff", "-q", "docs", "x/notes.txt"}),
            differ("Files docs/notes.txt and x/notes.txt differ\n"));
  EXPECT_EQ(run({"diff", "-q", "notes.txt", "docs/"}),
            differ("Files notes.txt and docs//notes.txt differ\n"));
  EXPECT_EQ(run({"diff", "-q", "one", "docs"}),
            fails(2, "diff: docs/one: No such file or directory"));
}

TEST_F(DiffCommand, DirectoriesOneLevel) {
  put("A/B", "same\n");
  put("A/a", "left\n");
  put("A/c", "same\n");
  put("B/B", "same\n");
  put("B/a", "right\n");
  put("B/c", "same\n");
  EXPECT_EQ(run({"diff", "-q", "-s", "A", "B"}),
            differ("Files A/B and B/B are identical\nFiles A/a and B/a differ\n"
                   "Files A/c and B/c are identical\n"));
  // The last pair is identical, the status still tells of the difference.
  EXPECT_EQ(run({"diff", "A", "B"}).code, 1u);
  put("B/only", "x\n");
  EXPECT_EQ(run({"diff", "-q", "A", "B"}), fails(2, "diff: A/only: No such file or directory"));
  EXPECT_EQ(run({"diff", "-N", "A", "B"}), differ("1c1\n< left\n---\n> right\n1a1\n> x\n"));
  mkdir("A/sub");
  mkdir("B/sub");
  EXPECT_EQ(run({"diff", "-N", "A", "B"}), fails(1, "diff: A/sub: Is a directory"));
}

TEST_F(DiffCommand, DirectoriesRecursive) {
  put("A/a.txt", "1\n");
  put("A/a/b.txt", "1\n");
  put("A/d/x.txt", "gone\nsoon\n");
  put("B/a.txt", "2\n");
  put("B/a/b.txt", "2\n");
  mkdir("B/d");
  mkdir("B/empty");
  // A link back to the top is a file of the walk, never descended into.
  ASSERT_TRUE(computer::create_symlink(sh.machine.vfs, "..", "/home/alice/A/a/loop", "alice", 0));
  ASSERT_TRUE(computer::create_symlink(sh.machine.vfs, "..", "/home/alice/B/a/loop", "alice", 0));
  EXPECT_EQ(run({"diff", "-r", "-N", "-u", "A", "B"}), fails(1, "diff: A/a/loop: Is a directory"));
  ASSERT_TRUE(sh.machine.vfs.unlink("/home/alice/A/a/loop", false));
  ASSERT_TRUE(sh.machine.vfs.unlink("/home/alice/B/a/loop", false));
  EXPECT_EQ(run({"diff", "-r", "-N", "-u", "A", "B"}),
            differ("--- A/a.txt\n+++ B/a.txt\n@@ -1 +1 @@\n-1\n+2\n"
                   "--- A/a/b.txt\n+++ B/a/b.txt\n@@ -1 +1 @@\n-1\n+2\n"
                   "--- A/d/x.txt\n+++ B/d/x.txt\n@@ -1,2 +0,0 @@\n-gone\n-soon\n"));
  EXPECT_EQ(run({"diff", "--recursive", "A", "B"}),
            fails(2, "diff: B/d/x.txt: No such file or directory"));
}

}  // namespace
}  // namespace zl::datautils
