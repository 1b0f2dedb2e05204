#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "computer/shell/dispatch.hpp"
#include "computer/shell/support.hpp"
#include "computer/shell/tests/shell_fixture.hpp"

namespace zl::shell {
namespace {

using testing::make_machine;
using testing::RecordingHost;
using testing::Shell;

// Runs one row of the output table directly.
struct Out {
  computer::Computer machine =
      make_machine({{"/home/alice/a.txt", "alpha\n"}, {"/home/alice/b.txt", "beta"}});
  RecordingHost host;

  CommandOutcome run(std::vector<std::string> args, std::string_view stdin = {}) {
    const auto table = output_commands();
    const std::string lname = args[0];
    const auto row = std::find_if(table.begin(), table.end(),
                                  [&](const CommandEntry& e) { return e.name == lname; });
    EXPECT_NE(row, table.end()) << lname;
    const std::span<const std::string> all = args;
    const CommandCall call{machine, args[0], lname, all, all.subspan(1), stdin, 1000, host, 0};
    return row->run(call);
  }
};

CommandOutcome out(std::string text) { return CommandOutcome::output(std::move(text)); }
CommandOutcome usage(std::string text) {
  return CommandOutcome::finished(usage_error_result(std::move(text)));
}

TEST(OutputCommands, Echo) {
  Out o;
  EXPECT_EQ(o.run({"echo"}), out("\n"));
  EXPECT_EQ(o.run({"echo", "a", "", "b"}), out("a  b\n"));
  EXPECT_EQ(o.run({"echo", "-n", "-n"}), out("-n"));
  EXPECT_EQ(o.run({"echo", "-e", "a\\tb"}), out("-e a\\tb\n"));
  EXPECT_EQ(o.run({"write-output", "-n", "x"}), out("x"));
}

TEST(OutputCommands, CatConcatenatesOrNumbersLines) {
  Out o;
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"cat", "a.txt", "b.txt"}, "alpha\nbeta"},
      {{"cat", "-u", "b.txt"}, "beta"},
      {{"cat"}, "in\n"},
      {{"cat", "a.txt", "-", "a.txt"}, "alpha\nin\nalpha\n"},
      {{"cat", "-n", "b.txt"}, "     1\tbeta"},
      {{"cat", "--number", "-"}, "     1\tin\n"},
      {{"cat", "-v", "b.txt"}, "beta"},
      {{"type", "-E", "b.txt"}, "beta$"},
  };
  for (const auto& [args, expected] : cases) {
    EXPECT_EQ(o.run(args, "in\n"), out(expected)) << ::testing::PrintToString(args);
  }

  const std::vector<std::tuple<std::string, std::string, std::string>> lines = {
      {"-n", "x\ny", "     1\tx\n     2\ty"},
      {"-b", "x\n\ny\n", "     1\tx\n      \t\n     2\ty\n"},
      {"-s", "\n\n\n", "\n"},
      {"-sn", "a\n\n\n\nb\n", "     1\ta\n     2\t\n     3\tb\n"},
      {"-E", "", "$\n"},
      {"-T", "a\tb\n", "a^Ib\n"},
      {"-A", "\t\n", "^I$\n"},
      {"-nb", "x\n\n", "     1\tx\n     2\t\n"},
  };
  for (const auto& [flag, input, expected] : lines) {
    EXPECT_EQ(o.run({"cat", flag}, input), out(expected)) << flag;
  }
  EXPECT_EQ(o.run({"cat"}, ""), out(""));
}

TEST(OutputCommands, CatFailsOnTheFirstBadOperand) {
  Out o;
  EXPECT_EQ(o.run({"cat", "a.txt", "missing", "/tmp"}),
            CommandOutcome::finished(failure_result("cat: missing: No such file or directory")));
  EXPECT_EQ(o.run({"get-content", "/tmp"}),
            CommandOutcome::finished(failure_result("get-content: /tmp: Is a directory")));
  EXPECT_EQ(o.run({"cat", "-z"}), CommandOutcome::finished(invalid_option_error("cat", U'z')));
}

TEST(OutputCommands, Expand) {
  Out o;
  const std::vector<std::tuple<std::vector<std::string>, std::string, std::string>> cases = {
      {{"expand"}, "a\tb\n", "a       b\n"},
      {{"expand", "-t", "4"}, "x\ty", "x   y\n"},
      {{"expand", "-t4", "-i"}, "\tx\ty\n", "    x\ty\n"},
      {{"expand", "--tabs=2,5"}, "\t\t\tz\n", "      z\n"},
      {{"expand", "-t", " 2, 5 "}, "a\tb\tc\td\n", "a b  c d\n"},
      {{"expand", "-t", ","}, "\t\tx\n", "  x\n"},
      {{"expand", "-t", "3"}, "\u00e9\tx\n", "\u00e9  x\n"},  // columns count characters
      {{"expand"}, "", ""},
      {{"expand", "-", "-"}, "1\t2\n\n", "1       2\n\n1       2\n\n"},
  };
  for (const auto& [args, input, expected] : cases) {
    EXPECT_EQ(o.run(args, input), out(expected)) << ::testing::PrintToString(args);
  }
  EXPECT_EQ(o.run({"expand", "-a"}),
            CommandOutcome::finished(invalid_option_error("expand", U'a')));
  EXPECT_EQ(o.run({"expand", "-t", "0"}), usage("expand: tab size cannot be 0"));
  EXPECT_EQ(o.run({"expand", "-t", "4,x"}),
            usage("expand: invalid number of tab size: 'x'\nUsage: expand [OPTION]... [FILE]..."));
  EXPECT_EQ(o.run({"expand", "missing"}),
            CommandOutcome::finished(failure_result("expand: missing: No such file or directory")));
}

TEST(OutputCommands, Unexpand) {
  Out o;
  const std::vector<std::tuple<std::vector<std::string>, std::string, std::string>> cases = {
      {{"unexpand"}, "        x\n", "\tx\n"},
      {{"unexpand"}, "          x        y\n", "\t  x        y\n"},
      {{"unexpand", "-a"}, "abcdefg h\n", "abcdefg\th\n"},
      {{"unexpand", "-a", "-t", "4"}, "ab      c\n", "ab\t\tc\n"},
      {{"unexpand", "-t", "4,8"}, "    x\n", "\tx\n"},
      {{"unexpand", "-t", ","}, "        x\n", "\tx\n"},
      {{"unexpand"}, "\t  x\n", "\t  x\n"},
      {{"unexpand"}, "a\nb", "a\nb\n"},
  };
  for (const auto& [args, input, expected] : cases) {
    EXPECT_EQ(o.run(args, input), out(expected)) << ::testing::PrintToString(args) << input;
  }
  EXPECT_EQ(o.run({"unexpand", "-i"}),
            CommandOutcome::finished(invalid_option_error("unexpand", U'i')));
}

TEST(OutputCommands, Dirname) {
  Out o;
  EXPECT_EQ(o.run({"dirname", "/", "x", "x/y/", "/x", "x//y", "//", "", "a/b//", "//x"}),
            out("/\n.\nx\n/\nx/\n/\n.\na\n/\n"));
  EXPECT_EQ(o.run({"dirname"}), usage("dirname: missing operand\nUsage: dirname [OPTION] NAME..."));
  EXPECT_EQ(o.run({"dirname", "--zero", "x"}),
            usage("dirname: -z (NUL output) is not modelled by this world"));
}

TEST(OutputCommands, ClearTakesNoOperands) {
  Out o;
  EXPECT_EQ(o.run({"clear"}), out(""));
  EXPECT_EQ(o.run({"cls", "now"}),
            usage("clear: unrecognized operand 'now'; clear takes no arguments"));
}

TEST(OutputCommands, SetAndAddContentWriteAsTheUser) {
  Out o;
  EXPECT_EQ(o.run({"add-content", "new.txt", "a", "b"}), out(""));
  EXPECT_EQ(o.run({"add-content", "new.txt"}), out(""));
  EXPECT_EQ(o.run({"set-content", "b.txt", "x"}), out(""));
  const auto text = [&](std::string_view path) {
    const auto bytes = o.machine.vfs.read_file(path);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<missing>");
  };
  EXPECT_EQ(text("/home/alice/new.txt"), "a b\n\n");
  EXPECT_EQ(text("/home/alice/b.txt"), "x\n");
  EXPECT_EQ(o.run({"set-content"}), CommandOutcome::finished(failure_result("missing operand")));

  // Appending needs the same rights as writing.
  ASSERT_TRUE(o.machine.vfs.put_file("/etc/conf", {'c'}, "root", 0));
  EXPECT_EQ(o.run({"add-content", "/etc/conf", "more"}),
            CommandOutcome::finished(failure_result("permission denied: /etc/conf")));
  EXPECT_EQ(text("/etc/conf"), "c");
}

TEST(OutputCommands, ThroughTheShell) {
  Shell sh;
  const ExecResult cleared = sh.run("echo hi; clear");
  EXPECT_TRUE(cleared.clear);
  EXPECT_EQ(cleared.stdout, "hi\n");
  EXPECT_EQ(sh.run("cat missing").stderr, "cat: missing: No such file or directory\n");
  EXPECT_EQ(sh.out("echo 'a\tb' | expand -t 4"), "a   b\n");
}

}  // namespace
}  // namespace zl::shell
