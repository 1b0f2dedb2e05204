// The data tools as the shell runs them: messages prefixed once, the digest
// check's warning left as it is, statuses, and pipes between the tools.

#include <gtest/gtest.h>

#include "computer/datautils/tests/data_fixture.hpp"

namespace zl::datautils {
namespace {

class ShellLines : public testing::DataToolTest {
 protected:
  // stdout, stderr and status of a command line.
  std::tuple<std::string, std::string, int32_t> line(std::string_view text) {
    const shell::ExecResult r = sh.run(text);
    return {r.stdout, r.stderr, r.exit_code};
  }
};

TEST_F(ShellLines, MessagesAndStatuses) {
  put("a", "abc\n");
  put("b", "abd\n");
  put("sums", "00  a\n");
  using T = std::tuple<std::string, std::string, int32_t>;
  EXPECT_EQ(line("od -t x2 a"),
            T("", "od: this world models -t c, a, x1, o1, d1 and o2, not 'x2'\n", 2));
  EXPECT_EQ(line("sha256sum missing"), T("", "sha256sum: missing: No such file or directory\n", 1));
  EXPECT_EQ(line("md5sum --check sums"),
            T("a: FAILED\n", "md5sum: WARNING: 1 computed checksum did NOT match\n", 1));
  EXPECT_EQ(line("cmp a b"), T("a b differ: byte 3, line 1\n", "", 1));
  EXPECT_EQ(line("diff a b"), T("1c1\n< abc\n---\n> abd\n", "", 1));
  EXPECT_EQ(line("diff -U x a b"), T("", "diff: invalid context length 'x'\n", 2));
  EXPECT_EQ(line("file"), T("", "file: missing operand\nUsage: file [OPTION]... FILE...\n", 2));
  EXPECT_EQ(line("xxd -Z"),
            T("", "xxd: invalid option -- 'Z'\nUsage: xxd [OPTION]... [FILE]\n", 2));
}

TEST_F(ShellLines, Pipes) {
  put("a", "hello, world\n\x01\xc3\xa9");
  using T = std::tuple<std::string, std::string, int32_t>;
  EXPECT_EQ(line("printf 'ab\\n' | od"), T("0000000 061141 000012\n0000003\n", "", 0));
  EXPECT_EQ(line("xxd a | xxd -r | md5sum"), line("cat a | md5sum"));
  EXPECT_EQ(line("echo hello | base64 | base64 -d"), T("hello\n", "", 0));
}

}  // namespace
}  // namespace zl::datautils
