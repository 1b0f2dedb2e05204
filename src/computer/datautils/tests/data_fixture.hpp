#pragma once
// A machine and a way to run one data tool on it through the entry, with
// its output flattened for comparisons.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "computer/datautils/datautils.hpp"
#include "computer/path.hpp"
#include "computer/shell/tests/shell_fixture.hpp"

namespace zl::datautils::testing {

// What a tool answered: status, standard output, standard error and the
// flag that keeps the message unprefixed.
struct Answer {
  uint32_t code = 0;
  std::string out;
  std::string err;
  bool final = false;
  bool operator==(const Answer&) const = default;
  friend void PrintTo(const Answer& a, std::ostream* os) {
    *os << "code=" << a.code << " out=\"" << a.out << "\" err=\"" << a.err << "\""
        << (a.final ? " final" : "");
  }
};
inline Answer ok(std::string out) { return {0, std::move(out), "", false}; }
inline Answer fails(uint32_t code, std::string err, std::string out = "") {
  return {code, std::move(out), std::move(err), false};
}

class DataToolTest : public ::testing::Test {
 protected:
  shell::testing::Shell sh;

  // Runs "name args..." through the data-tool entry; a name the entry
  // declines fails the test.
  Answer run(std::vector<std::string> args, std::string_view stdin = {}) {
    std::string lname = args.front();
    const std::span<const std::string> all(args);
    const shell::CommandCall call{sh.machine, args.front(), lname,   all, all.subspan(1),
                                  stdin,      sh.now,       sh.host, 0};
    const auto answer = dispatch(call);
    if (!answer) {
      ADD_FAILURE() << args.front() << " was declined";
      return {};
    }
    return {answer->exit_code, answer->stdout, answer->stderr, answer->stderr_final};
  }

  // A file below the working directory (or absolute), owned by the user.
  void put(std::string_view path, std::string_view content) {
    const std::string full = computer::normalize_path(sh.machine.cwd, path);
    ASSERT_TRUE(sh.machine.vfs.put_dir_all(computer::parent_path(full), sh.machine.user, 0));
    ASSERT_TRUE(sh.machine.vfs.put_file(full, computer::Bytes(content.begin(), content.end()),
                                        sh.machine.user, 0));
  }
  void mkdir(std::string_view path) {
    ASSERT_TRUE(sh.machine.vfs.put_dir_all(computer::normalize_path(sh.machine.cwd, path),
                                           sh.machine.user, 0));
  }
};

}  // namespace zl::datautils::testing
