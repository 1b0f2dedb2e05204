#include <gtest/gtest.h>

#include <string>

#include "computer/shell/tests/shell_fixture.hpp"

namespace zl::shell {
namespace {

using testing::failed;
using testing::plain;

struct Packages : testing::Shell {
  Packages() {
    computer::PackageManager& p = machine.packages;
    p.add_to_catalog({"lib", "1.0.0", {}, {}, {}});
    p.add_to_catalog({"tool", "2.0.0", {{"lib", "^1"}}, {}, {"tool"}});
    p.add_to_catalog({"x", "1.0.0", {}, {}, {"xrun"}});
  }
};

TEST(PackageCommands, EveryManagerSharesOneStore) {
  Packages sh;
  EXPECT_EQ(sh.dispatch({"npm", "list"}), plain(""));
  EXPECT_EQ(sh.dispatch({"pip", "install", "tool", "ignored"}), plain("lib\ntool\n"));
  EXPECT_EQ(sh.dispatch({"WINPKG", "install", "x"}), plain("x\n"));
  EXPECT_EQ(sh.dispatch({"npm", "list"}), plain("lib 1.0.0\ntool 2.0.0\nx 1.0.0\n"));
  EXPECT_EQ(sh.dispatch({"apt", "install", "x"}), plain(""));  // nothing left to do

  // The installed launcher runs as a package stub.
  EXPECT_EQ(sh.dispatch({"xrun", "--version"}), plain("x 1.0.0\n"));
  EXPECT_EQ(sh.dispatch({"xrun"}),
            failed(126, "x: no synthetic program implementation registered"));

  EXPECT_EQ(sh.dispatch({"brew", "remove", "lib"}), failed(1, "required by tool"));
  EXPECT_EQ(sh.dispatch({"apt-get", "uninstall", "tool"}), plain("Removed tool\n"));
  EXPECT_EQ(sh.dispatch({"brew", "remove", "lib"}), plain("Removed lib\n"));
  EXPECT_EQ(sh.dispatch({"apt", "list"}), plain("x 1.0.0\n"));
  EXPECT_EQ(sh.file("/usr/bin/tool"), "<missing>");
}

TEST(PackageCommands, Refusals) {
  Packages sh;
  EXPECT_EQ(sh.dispatch({"apt", "remove", "tool"}), failed(1, "package not installed"));
  EXPECT_EQ(sh.dispatch({"apt", "install", "nothing"}), failed(1, "package not found: nothing"));
  EXPECT_EQ(sh.dispatch({"apt-get", "-y", "install", "x"}),
            failed(1, "unsupported package operation"));
  EXPECT_EQ(sh.dispatch({"pip", "Install", "x"}), failed(1, "unsupported package operation"));
  EXPECT_EQ(sh.dispatch({"brew"}), failed(1, "missing operand"));
  EXPECT_EQ(sh.dispatch({"npm", "install"}), failed(1, "missing operand"));
  EXPECT_EQ(sh.dispatch({"npm", "list"}), plain(""));
}

}  // namespace
}  // namespace zl::shell
