#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "computer/shell/builtins.hpp"
#include "computer/shell/support.hpp"
#include "computer/shell/tests/shell_fixture.hpp"

namespace zl::shell {
namespace {

using testing::make_machine;

// Files of alice: a readable file, an empty one, an unreadable one, a
// directory, a link to the file and a dangling link; "old" and "new" differ
// in modification time.
computer::Computer fixture() {
  auto m = make_machine();
  auto& vfs = m.vfs;
  const auto put = [&](std::string_view path, std::string_view text, uint64_t when) {
    EXPECT_TRUE(vfs.put_file(path, computer::Bytes(text.begin(), text.end()), "alice", when));
  };
  put("/home/alice/file", "data", 10);
  put("/home/alice/empty", "", 10);
  put("/home/alice/locked", "x", 10);
  put("/home/alice/old", "o", 5);
  put("/home/alice/new", "n", 50);
  EXPECT_TRUE(vfs.set_mode("/home/alice/locked", 0, "alice"));
  EXPECT_TRUE(vfs.create_dir_all("/home/alice/dir", "alice", 10));
  EXPECT_TRUE(computer::create_symlink(vfs, "file", "/home/alice/link", "alice", 10));
  EXPECT_TRUE(computer::create_symlink(vfs, "gone", "/home/alice/dangling", "alice", 10));
  return m;
}

using Answer = std::variant<bool, ToolOutput>;

Answer eval(const computer::Computer& m, std::vector<std::string> operands) {
  return test_expression(m, operands);
}

TEST(TestExpression, TruthTable) {
  const auto m = fixture();
  const std::vector<std::pair<std::vector<std::string>, bool>> cases = {
      {{}, false},
      {{""}, false},
      {{"x"}, true},
      {{"-n", ""}, false},
      {{"-n", "a"}, true},
      {{"-z", ""}, true},
      {{"-e", "file"}, true},
      {{"-e", "dir"}, true},
      {{"-e", "dangling"}, false},
      {{"-e", "missing"}, false},
      {{"-f", "file"}, true},
      {{"-f", "link"}, true},
      {{"-f", "dir"}, false},
      {{"-f", "locked"}, false},  // exists, but alice may not read it
      {{"-d", "dir"}, true},
      {{"-d", "file"}, false},
      {{"-s", "file"}, true},
      {{"-s", "empty"}, false},
      {{"-L", "link"}, true},
      {{"-h", "dangling"}, true},
      {{"-L", "file"}, false},
      {{"-r", "file"}, true},
      {{"-r", "locked"}, false},
      {{"-w", "file"}, true},
      {{"-x", "file"}, false},
      {{"-x", "dir"}, true},
      {{"-r", "missing"}, false},
      {{"a", "=", "a"}, true},
      {{"a", "==", "b"}, false},
      {{"a", "!=", "b"}, true},
      {{"10", "-gt", "9"}, true},
      {{"-5", "-lt", "+3"}, true},
      {{"7", "-le", "7"}, true},
      {{"7", "-ge", "8"}, false},
      {{"1", "-eq", "01"}, true},
      {{"1", "-ne", "1"}, false},
      {{"new", "-nt", "old"}, true},
      {{"old", "-nt", "new"}, false},
      {{"old", "-ot", "new"}, true},
      {{"file", "-nt", "missing"}, true},
      {{"missing", "-ot", "file"}, true},
      {{"missing", "-nt", "gone"}, false},
      {{"missing", "-ot", "gone"}, false},
  };
  for (const auto& [operands, expected] : cases) {
    const Answer answer = eval(m, operands);
    ASSERT_TRUE(std::holds_alternative<bool>(answer)) << ::testing::PrintToString(operands);
    EXPECT_EQ(std::get<bool>(answer), expected) << ::testing::PrintToString(operands);
  }
}

TEST(TestExpression, Errors) {
  const auto m = fixture();
  const std::vector<std::pair<std::vector<std::string>, ToolOutput>> cases = {
      {{"-q", "x"}, usage_error_result("unsupported test operator `-q`")},
      {{"!", "x"}, usage_error_result("unsupported test expression")},
      {{"--x", "x"}, usage_error_result("unsupported test expression")},
      // Two characters long, whatever their bytes.
      {{"-\xC3\xA9", "x"}, usage_error_result("unsupported test operator `-\xC3\xA9`")},
      {{"a", "b", "c", "d"}, usage_error_result("unsupported test expression")},
      {{"2", ">", "1"}, usage_error_result("unsupported test operator `>`")},
      {{"a", "-eq", "1"}, failure_result("invalid integer")},
      {{" 1", "-eq", "1"}, failure_result("invalid integer")},
      {{"1", "-eq", "-"}, failure_result("invalid integer")},
      {{"99999999999999999999", "-gt", "1"}, failure_result("invalid integer")},
  };
  for (const auto& [operands, expected] : cases) {
    const Answer answer = eval(m, operands);
    ASSERT_TRUE(std::holds_alternative<ToolOutput>(answer)) << ::testing::PrintToString(operands);
    EXPECT_EQ(std::get<ToolOutput>(answer), expected) << ::testing::PrintToString(operands);
  }
}

TEST(TestExpression, RootIsGrantedEverythingButExistence) {
  auto m = fixture();
  m.user = "root";
  for (const std::string op : {"-r", "-w", "-x"}) {
    EXPECT_EQ(eval(m, {op, "missing"}), Answer(true)) << op;
    EXPECT_EQ(eval(m, {op, "locked"}), Answer(true)) << op;
  }
  EXPECT_EQ(eval(m, {"-e", "missing"}), Answer(false));
  EXPECT_EQ(eval(m, {"-f", "locked"}), Answer(true));
}

}  // namespace
}  // namespace zl::shell
