#pragma once
// Runs command lines on a machine with a few files and compares what a user
// sees: standard output, standard error and the exit status.

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "computer/shell/tests/shell_fixture.hpp"

namespace zl::textutils::testing {

struct Seen {
  std::string out;
  std::string err;
  int32_t code = 0;
  bool operator==(const Seen&) const = default;
  friend void PrintTo(const Seen& s, std::ostream* os) {
    *os << "code=" << s.code << " out=\"" << s.out << "\" err=\"" << s.err << "\"";
  }
};

// One row of a table: a command line, its standard input, what it shows.
struct Case {
  std::string line;
  std::string stdin;
  Seen seen;
};

inline Seen ok(std::string out) { return Seen{std::move(out), "", 0}; }
inline Seen fails(int32_t code, std::string err) { return Seen{"", std::move(err), code}; }

struct LineShell {
  shell::testing::Shell sh;

  // Files by name below the home folder (the working directory).
  LineShell() = default;
  explicit LineShell(std::initializer_list<std::pair<const std::string, std::string>> files)
      : LineShell(std::map<std::string, std::string>(files)) {}
  explicit LineShell(const std::map<std::string, std::string>& files) {
    std::map<std::string, std::string> absolute;
    for (const auto& [path, content] : files) absolute["/home/alice/" + path] = content;
    sh.machine = shell::testing::make_machine(std::move(absolute));
  }
  Seen run(std::string_view line, std::string stdin = "") {
    const shell::ExecResult r = sh.run(line, std::move(stdin));
    return Seen{r.stdout, r.stderr, r.exit_code};
  }
  // The line with `stdin` as the explicit input of its (single) command,
  // read from a file, so the command gets it whatever its operands name.
  Seen feed(std::string_view line, const std::string& stdin = "") {
    if (stdin.empty()) return run(line);
    (void)sh.machine.vfs.write_file(k_fed_input, computer::Bytes(stdin.begin(), stdin.end()),
                                    "root", 0);
    return run(std::string(line) + " < " + std::string(k_fed_input));
  }
  static constexpr std::string_view k_fed_input = "/tmp/.fed-input";
  std::string file(std::string_view name) const {
    return sh.file("/home/alice/" + std::string(name));
  }
};

inline void expect_cases(LineShell& shell, const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(shell.run(c.line, c.stdin), c.seen) << c.line;
}
// The same with each case's input fed to its command (LineShell::feed).
inline void expect_fed(LineShell& shell, const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(shell.feed(c.line, c.stdin), c.seen) << c.line;
}

}  // namespace zl::textutils::testing
