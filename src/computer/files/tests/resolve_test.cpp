#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "computer/files/tests/listing_fixture.hpp"

namespace zl::files {
namespace {

using testing::Machine;
using testing::ok;
using testing::Ran;

Ran fails(int32_t code, std::string err) { return {code, "", std::move(err)}; }

// real/data.txt, reached by a relative link to the folder, a relative link
// to the file and an absolute one; and two links that point at each other.
struct Links : Machine {
  Links() {
    file("/home/alice/real/data.txt", "d");
    link("real", "/home/alice/via");
    link("real/data.txt", "/home/alice/rel");
    link("/home/alice/real/data.txt", "/home/alice/abs");
    link("loop2", "/home/alice/loop1");
    link("loop1", "/home/alice/loop2");
  }
};

TEST(ResolvePaths, CanonicalAndStoredTargets) {
  Links m;
  const std::vector<std::pair<std::vector<std::string>, Ran>> cases = {
      {{"realpath", "via/data.txt"}, ok("/home/alice/real/data.txt\n")},
      {{"realpath", "via", "abs", "."},
       ok("/home/alice/real\n/home/alice/real/data.txt\n/home/alice\n")},
      // ".." goes before any link is read.
      {{"realpath", "via/../real"}, ok("/home/alice/real\n")},
      {{"realpath", "-m", "/no/such/dir"}, ok("/no/such/dir\n")},
      {{"realpath", "/no/such/dir"}, fails(1, "/no/such/dir: No such file or directory")},
      {{"realpath", "loop1"}, fails(1, "Too many levels of symbolic links")},
      {{"realpath", "rel", "missing"}, fails(1, "missing: No such file or directory")},
      {{"readlink", "rel"}, ok("real/data.txt\n")},
      {{"readlink", "-s", "rel", "abs"}, ok("real/data.txt\n/home/alice/real/data.txt\n")},
      {{"readlink", "--quiet", "--silent", "via"}, ok("real\n")},
      {{"readlink", "-f", "rel"}, ok("/home/alice/real/data.txt\n")},
      {{"readlink", "--canonicalize-existing", "abs"}, ok("/home/alice/real/data.txt\n")},
      {{"readlink", "-e", "missing"}, fails(1, "missing: No such file or directory")},
      {{"readlink", "-m", "missing/x"}, ok("/home/alice/missing/x\n")},
      // Not a link: status 1 and no message at all.
      {{"readlink", "rel", "real/data.txt"}, fails(1, "")},
      {{"readlink", "missing"}, fails(1, "")},
      {{"readlink"}, fails(2, "readlink: missing operand")},
      {{"realpath", "-z", "x"},
       fails(2, "realpath: invalid option -- 'z'\nUsage: realpath [OPTION]... FILE...")},
  };
  for (const auto& [args, expected] : cases) {
    EXPECT_EQ(m.direct(args), expected) << ::testing::PrintToString(args);
  }
}

}  // namespace
}  // namespace zl::files
