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

struct Owned : Machine {
  Owned() {
    file("/home/alice/f", "x");
    file("/home/alice/g", "y");
    file("/home/alice/d/x");
    link("../f", "/home/alice/d/l");
  }
  std::string owners(std::string_view path, bool follow = false) {
    const computer::Metadata m = meta(path, follow);
    return m.owner + ":" + m.group;
  }
};

TEST(Chown, OwnerTextsSplitIntoOwnerAndGroup) {
  Owned m;
  m.machine.user = "root";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"chown bob f", "bob:alice"},      {"chown carol: f", "carol:carol"},
      {"chown :staff f", "carol:staff"}, {"chown dave:wheel f", "dave:wheel"},
      {"chgrp users f", "dave:users"},   {"chgrp a:b f", "dave:a:b"},
  };
  for (const auto& [line, owners] : cases) {
    EXPECT_EQ(m.line(line), ok("")) << line;
    EXPECT_EQ(m.owners("/home/alice/f"), owners) << line;
  }
  EXPECT_EQ(m.meta("/home/alice/f").changed, m.now);
}

TEST(Chown, PermissionRules) {
  Owned m;
  // The owner may change the group but may not give the file away.
  EXPECT_EQ(m.line("chown :staff f"), ok(""));
  EXPECT_EQ(m.owners("/home/alice/f"), "alice:staff");
  EXPECT_EQ(m.line("chown bob f"),
            failed(1,
                   "chown: changing ownership of '/home/alice/f': permission denied: "
                   "/home/alice/f\n"));
  m.machine.user = "bob";
  EXPECT_EQ(m.line("chgrp bob g"),
            failed(1,
                   "chgrp: changing ownership of '/home/alice/g': permission denied: "
                   "/home/alice/g\n"));
  EXPECT_EQ(m.owners("/home/alice/g"), "alice:alice");
}

TEST(Chown, RecursiveFollowsLinksUnlessTold) {
  Owned m;
  m.machine.user = "root";
  EXPECT_EQ(m.line("chown -Rv bob d"),
            ok("ownership of '/home/alice/d' retained as bob:alice\n"
               "ownership of '/home/alice/d/l' retained as alice:alice\n"
               "ownership of '/home/alice/d/x' retained as bob:alice\n"));
  // The link was changed through: its target now belongs to bob.
  EXPECT_EQ(m.owners("/home/alice/f"), "bob:alice");
  EXPECT_EQ(m.line("chown -R -h --verbose carol d/l"),
            ok("ownership of '/home/alice/d/l' retained as carol:alice\n"));
  EXPECT_EQ(m.owners("/home/alice/f"), "bob:alice");
}

TEST(Chown, OperandFailures) {
  Owned m;
  m.machine.user = "root";
  const std::vector<std::pair<std::string, Ran>> cases = {
      {"chown", failed(2, "chown: missing operand\n")},
      {"chown bob", failed(2, "chown: missing operand after 'bob'\n")},
      {"chgrp staff", failed(2, "chgrp: missing operand after 'staff'\n")},
      {"chown -x bob f",
       failed(2, "chown: invalid option -- 'x'\nUsage: chown [OPTION]... [FILE]...\n")},
      // Earlier operands keep their change; the verbose lines are dropped.
      {"chown -v bob f missing g",
       failed(1, "chown: cannot access 'missing': No such file or directory\n")},
  };
  for (const auto& [line, expected] : cases) EXPECT_EQ(m.line(line), expected) << line;
  EXPECT_EQ(m.owners("/home/alice/f"), "bob:alice");
  EXPECT_EQ(m.owners("/home/alice/g"), "alice:alice");
}

}  // namespace
}  // namespace zl::files
