#include <gtest/gtest.h>

#include "computer/shell/tests/shell_fixture.hpp"
#include "computer/textutils/textutils.hpp"

namespace zl::textutils {
namespace {

using shell::testing::failed;
using shell::testing::Outcome;
using shell::testing::Shell;

TEST(TextHub, NamesAreMatchedInLowerCaseAndOthersDeclined) {
  Shell sh;
  // The dispatcher hands every text tool's answer on whole.
  EXPECT_EQ(sh.dispatch({"WC", "-l"}, "a\nb\n"), (Outcome{0, "2\n", "", false, false, {}}));
  EXPECT_EQ(sh.dispatch({"Tail", "-n", "1"}, "a\nb\n"), (Outcome{0, "b\n", "", false, false, {}}));
  EXPECT_EQ(sh.dispatch({"head", "-x"}),
            failed(2, "head: invalid option -- 'x'\nUsage: head [OPTION]... [FILE]..."));

  const std::vector<std::string> args = {"frobnicate"};
  const shell::CommandCall call{sh.machine, args[0], args[0], args, std::span(args).subspan(1),
                                "",         0,       sh.host, 0};
  EXPECT_EQ(dispatch(call), std::nullopt);
}

}  // namespace
}  // namespace zl::textutils
