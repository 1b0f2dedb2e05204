#include <gtest/gtest.h>

#include "computer/vfs.hpp"

namespace zl::computer {
namespace {

using K = VfsError::Kind;

Bytes bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

// A node with the given owner, group and mode below a searchable /d.
Vfs with_node(std::string_view owner, std::string_view group, uint16_t mode) {
  Vfs vfs;
  EXPECT_TRUE(vfs.put_dir_all("/d", "root", 0).has_value());
  EXPECT_TRUE(vfs.put_file("/d/f", bytes("x"), "root", 0).has_value());
  Inode& f = vfs.node_mut(*vfs.resolve("/d/f", true));
  f.owner = owner;
  f.group = group;
  f.mode = mode;
  return vfs;
}

TEST(Permissions, ClassesAndBits) {
  struct Case {
    std::string owner, group;
    uint16_t mode;
    std::string user;
    bool read, write;
    bool granted;
  };
  const std::vector<Case> cases = {
      {"ann", "staff", 0640, "ann", true, true, true},
      {"ann", "staff", 0640, "staff", true, false, true},  // group named after the user
      {"ann", "staff", 0640, "staff", false, true, false},
      {"ann", "staff", 0640, "bob", true, false, false},
      {"ann", "users", 0640, "bob", true, false, true},   // everyone is in "users"
      {"ann", "staff", 0044, "ann", true, false, false},  // the owner class decides
      {"ann", "staff", 0044, "bob", true, false, true},
      {"ann", "staff", 0000, "root", true, true, true},
      {"ann", "staff", 0000, "Root", true, false, false},  // only "root" exactly
      {"ann", "staff", 0000, "bob", false, false, true},   // nothing asked, reachable
  };
  for (const auto& c : cases) {
    const Vfs vfs = with_node(c.owner, c.group, c.mode);
    const auto got = vfs.check_access("/d/f", c.user, c.read, c.write, false);
    EXPECT_EQ(got.has_value(), c.granted) << c.user << " " << std::oct << c.mode;
    if (!c.granted) {
      EXPECT_EQ(got.error(), (VfsError{K::PermissionDenied, "/d/f"}));
    }
  }
}

TEST(Permissions, SearchOnPrefixesComesFirst) {
  Vfs vfs;
  ASSERT_TRUE(vfs.put_dir_all("/d/sub", "ann", 0).has_value());
  vfs.node_mut(*vfs.resolve("/d", true)).mode = 0644;
  // Under a directory that refuses search, even a missing name reports the directory.
  EXPECT_EQ(vfs.check_access("/d/sub/missing", "ann", true, false, false).error(),
            (VfsError{K::PermissionDenied, "/d"}));
  EXPECT_TRUE(vfs.check_access("/d", "ann", true, false, false).has_value());
  EXPECT_EQ(vfs.check_access("/nope/x", "ann", false, false, false).error(),
            (VfsError{K::NotFound, "nope"}));
  EXPECT_TRUE(vfs.check_access("/nope/x", "root", true, true, true).has_value());
  // The parent of "/" is "/" itself; root's mode 0755 refuses ann's write.
  EXPECT_EQ(vfs.check_parent_writable("/", "ann").error(), (VfsError{K::PermissionDenied, "/"}));
  EXPECT_EQ(vfs.check_parent_writable("/d/x", "bob").error(),
            (VfsError{K::PermissionDenied, "/d"}));
}

TEST(Permissions, SetModeAndOwner) {
  Vfs vfs = with_node("ann", "ann", 0644);
  const uint64_t f = *vfs.resolve("/d/f", true);
  ASSERT_TRUE(vfs.set_mode("/d/f", 012755, "ann").has_value());
  EXPECT_EQ(vfs.node(f).mode, 02755);
  EXPECT_EQ(vfs.node(f).changed, 0u);
  EXPECT_EQ(vfs.set_mode("/d/f", 0600, "bob").error(), (VfsError{K::PermissionDenied, "/d/f"}));

  EXPECT_TRUE(vfs.set_owner("/d/f", std::nullopt, "anything", "ann", 3, true).has_value());
  EXPECT_TRUE(vfs.set_owner("/d/f", "ann", std::nullopt, "ann", 4, true).has_value());
  EXPECT_EQ(vfs.node(f).changed, 4u);
  EXPECT_EQ(vfs.set_owner("/d/f", "bob", std::nullopt, "ann", 5, true).error(),
            (VfsError{K::PermissionDenied, "/d/f"}));
  EXPECT_EQ(vfs.set_owner("/d/f", std::nullopt, "g", "bob", 5, true).error(),
            (VfsError{K::PermissionDenied, "/d/f"}));
  EXPECT_EQ(vfs.node(f).changed, 4u);
  EXPECT_TRUE(vfs.set_owner("/d/f", "bob", "wheel", "root", 6, true).has_value());
  EXPECT_EQ(vfs.node(f).owner, "bob");
  EXPECT_EQ(vfs.node(f).group, "wheel");
  EXPECT_EQ(vfs.node(f).changed, 6u);
}

}  // namespace
}  // namespace zl::computer
