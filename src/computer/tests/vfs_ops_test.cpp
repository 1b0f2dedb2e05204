#include <gtest/gtest.h>

#include "computer/vfs.hpp"

namespace zl::computer {
namespace {

using K = VfsError::Kind;

Bytes bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

// A small machine tree: /etc/hosts (root, 0644), /home/ann (ann), /root
// (root, 0700), /tmp (root, 1777) holding bob's file.
Vfs machine() {
  Vfs vfs;
  for (const char* dir : {"/etc", "/home", "/root", "/tmp"}) {
    EXPECT_TRUE(vfs.put_dir_all(dir, "root", 0).has_value());
  }
  EXPECT_TRUE(vfs.put_dir_all("/home/ann", "ann", 0).has_value());
  EXPECT_TRUE(vfs.put_file("/etc/hosts", bytes("127.0.0.1"), "root", 0).has_value());
  EXPECT_TRUE(vfs.set_mode("/root", 0700, "root").has_value());
  EXPECT_TRUE(vfs.set_mode("/tmp", 01777, "root").has_value());
  EXPECT_TRUE(vfs.put_file("/tmp/bob.txt", bytes("b"), "bob", 0).has_value());
  EXPECT_TRUE(vfs.put_file("/tmp/ann.txt", bytes("a"), "ann", 0).has_value());
  return vfs;
}

TEST(VfsRead, FilesDirsAndLinks) {
  Vfs vfs = machine();
  ASSERT_TRUE(create_symlink(vfs, "/etc/hosts", "/tmp/l", "ann", 1).has_value());
  ASSERT_TRUE(create_symlink(vfs, "/none/x", "/tmp/dangling", "ann", 1).has_value());
  EXPECT_EQ(*vfs.read_file("/tmp/l"), bytes("127.0.0.1"));
  EXPECT_EQ(vfs.read_file("/tmp/dangling").error(), (VfsError{K::NotFound, "none"}));
  EXPECT_EQ(vfs.read_file("/etc").error(), (VfsError{K::IsADirectory, "/etc"}));
  EXPECT_EQ(vfs.read_dir("/etc/hosts").error(), (VfsError{K::NotADirectory, "/etc/hosts"}));
  EXPECT_FALSE(vfs.exists("/tmp/dangling"));
  EXPECT_EQ(create_symlink(vfs, "x", "/tmp/l", "ann", 1).error(),
            (VfsError{K::AlreadyExists, "/tmp/l"}));
  EXPECT_EQ(create_symlink(vfs, "x", "/etc/l", "ann", 1).error(),
            (VfsError{K::PermissionDenied, "/etc"}));
  EXPECT_EQ(vfs.read_file_checked("/root/x", "ann").error(),
            (VfsError{K::PermissionDenied, "/root"}));
  EXPECT_EQ(vfs.read_dir_checked("/root", "ann").error(), (VfsError{K::PermissionDenied, "/root"}));
  EXPECT_EQ(*vfs.read_dir_checked("/etc", "ann"), std::vector<std::string>{"hosts"});
}

TEST(VfsRead, AppendAndPutThroughLinks) {
  Vfs vfs = machine();
  ASSERT_TRUE(vfs.append_file("/tmp/new", bytes("ab"), "ann", 1).has_value());
  ASSERT_TRUE(vfs.append_file("/tmp/new", bytes("cd"), "ann", 2).has_value());
  EXPECT_EQ(*vfs.read_file("/tmp/new"), bytes("abcd"));
  EXPECT_EQ(vfs.append_file("/tmp", bytes("x"), "ann", 2).error(),
            (VfsError{K::IsADirectory, "/tmp"}));
  EXPECT_EQ(vfs.put_file("/etc", bytes("x"), "root", 2).error(),
            (VfsError{K::IsADirectory, "/etc"}));
}

TEST(VfsCreate, CreateDirAll) {
  Vfs vfs = machine();
  ASSERT_TRUE(vfs.create_dir_all("/home/ann/a/b", "ann", 3).has_value());
  EXPECT_EQ(vfs.metadata("/home/ann/a/b", true)->owner, "ann");
  const uint64_t before = vfs.next_inode;
  ASSERT_TRUE(vfs.create_dir_all("/home/ann/a", "ann", 4).has_value());
  EXPECT_EQ(vfs.next_inode, before);
  EXPECT_EQ(vfs.create_dir_all("/etc/hosts/x", "root", 0).error(),
            (VfsError{K::NotADirectory, "/etc/hosts"}));
  EXPECT_EQ(vfs.create_dir_all("/root/a/b", "ann", 0).error(),
            (VfsError{K::PermissionDenied, "/root"}));
  EXPECT_EQ(vfs.create_dir_all("/etc/new", "ann", 0).error(),
            (VfsError{K::PermissionDenied, "/etc"}));
  EXPECT_TRUE(vfs.create_dir_all("/", "ann", 0).has_value());
}

TEST(VfsCreate, TimesAndMetadataCopy) {
  Vfs vfs = machine();
  ASSERT_TRUE(create_symlink(vfs, "/tmp/ann.txt", "/tmp/al", "ann", 1).has_value());
  ASSERT_TRUE(vfs.set_times("/tmp/al", std::nullopt, std::nullopt, "ann", 9, false).has_value());
  EXPECT_EQ(vfs.metadata("/tmp/al", false)->changed, 9u);
  EXPECT_EQ(vfs.metadata("/tmp/ann.txt", true)->changed, 0u);
  ASSERT_TRUE(vfs.set_times("/tmp/ann.txt", 5, 6, "ann", 10, true).has_value());
  EXPECT_EQ(vfs.metadata("/tmp/ann.txt", true)->accessed, 5u);
  EXPECT_EQ(vfs.metadata("/tmp/ann.txt", true)->modified, 6u);
  // The link's own write right is never asked: bob may not write ann's file.
  EXPECT_EQ(vfs.set_times("/tmp/al", 1, 1, "bob", 1, false).error(),
            (VfsError{K::PermissionDenied, "/tmp/al"}));

  ASSERT_TRUE(vfs.copy_metadata("/tmp/ann.txt", "/tmp/bob.txt", "ann").has_value());
  Metadata bob = *vfs.metadata("/tmp/bob.txt", true);
  EXPECT_EQ(bob.owner, "bob");
  EXPECT_EQ(bob.modified, 6u);
  EXPECT_EQ(bob.changed, 10u);
  ASSERT_TRUE(vfs.copy_metadata("/tmp/ann.txt", "/tmp/bob.txt", "root").has_value());
  EXPECT_EQ(vfs.metadata("/tmp/bob.txt", true)->owner, "ann");
}

TEST(VfsTree, UnlinkAndHardLinks) {
  Vfs vfs = machine();
  ASSERT_TRUE(vfs.put_dir_all("/a/sub", "root", 0).has_value());
  ASSERT_TRUE(vfs.put_file("/a/sub/f", bytes("F"), "root", 0).has_value());
  ASSERT_TRUE(vfs.hard_link("/a/sub/f", "/etc/g").has_value());
  const uint64_t f = *vfs.resolve("/etc/g", true);
  EXPECT_EQ(vfs.metadata("/a/sub/f", true)->links, 2u);

  EXPECT_EQ(vfs.unlink("/", true).error(), (VfsError{K::InvalidPath, "/"}));
  EXPECT_EQ(vfs.unlink("/a/zz", true).error(), (VfsError{K::NotFound, "zz"}));
  EXPECT_EQ(vfs.unlink("/a", false).error(), (VfsError{K::DirectoryNotEmpty, "/a"}));
  const uint64_t sub = *vfs.resolve("/a/sub", true);
  ASSERT_TRUE(vfs.unlink("/a", true).has_value());
  EXPECT_FALSE(vfs.nodes.contains(sub));
  ASSERT_TRUE(vfs.nodes.contains(f));  // still named by /etc/g
  EXPECT_EQ(vfs.node(f).links, 1u);
  EXPECT_EQ(*vfs.read_file("/etc/g"), bytes("F"));

  EXPECT_EQ(vfs.hard_link("/etc", "/x").error(), (VfsError{K::IsADirectory, "/etc"}));
  ASSERT_TRUE(create_symlink(vfs, "/none", "/tmp/dl", "root", 0).has_value());
  EXPECT_EQ(vfs.hard_link("/etc/g", "/tmp/dl").error(), (VfsError{K::AlreadyExists, "/tmp/dl"}));
  EXPECT_EQ(vfs.hard_link("/etc/g", "/etc/hosts/x").error(),
            (VfsError{K::NotADirectory, "/etc/hosts/x"}));
  // Unlinking a link leaves its target.
  ASSERT_TRUE(create_symlink(vfs, "/etc/g", "/tmp/gl", "root", 0).has_value());
  ASSERT_TRUE(vfs.unlink("/tmp/gl", false).has_value());
  EXPECT_TRUE(vfs.exists("/etc/g"));
}

TEST(VfsTree, MoveNode) {
  Vfs vfs = machine();
  ASSERT_TRUE(vfs.put_dir_all("/a/b", "root", 0).has_value());
  ASSERT_TRUE(vfs.put_dir_all("/empty", "root", 0).has_value());
  ASSERT_TRUE(vfs.put_file("/a/b/f", bytes("F"), "root", 0).has_value());
  ASSERT_TRUE(create_symlink(vfs, "/a/b", "/lb", "root", 0).has_value());
  const std::vector<std::pair<std::pair<std::string, std::string>, VfsError>> refusals = {
      {{"/a", "/a/b/c"}, {K::InvalidPath, "/a/b/c"}},
      {{"/a", "/lb/c"}, {K::InvalidPath, "/lb/c"}},  // below itself through a link
      {{"/etc/hosts", "/etc"}, {K::InvalidPath, "/etc"}},
      {{"/etc", "/etc/hosts2/../../tmp/bob.txt"},
       {K::InvalidPath, "/etc/hosts2/../../tmp/bob.txt"}},
      {{"/empty", "/a"}, {K::DirectoryNotEmpty, "/a"}},
      {{"/etc/hosts", "/nowhere/x"}, {K::NotFound, "nowhere"}},
      {{"/etc/hosts", "/tmp/bob.txt/x"}, {K::NotADirectory, "x"}},
      {{"/", "/x"}, {K::InvalidPath, "/"}},
  };
  for (const auto& [paths, want] : refusals) {
    Vfs copy = vfs;
    const auto got = copy.move_node(paths.first, paths.second);
    ASSERT_FALSE(got.has_value()) << paths.first << " -> " << paths.second;
    EXPECT_EQ(got.error(), want) << paths.first << " -> " << paths.second;
    EXPECT_EQ(copy.all_files(), vfs.all_files());
  }
  EXPECT_TRUE(vfs.move_node("/a", "/a").has_value());
  const uint64_t hosts = *vfs.resolve("/etc/hosts", true);
  ASSERT_TRUE(vfs.hard_link("/etc/hosts", "/etc/h2").has_value());
  ASSERT_TRUE(vfs.move_node("/etc/hosts", "/etc/h2").has_value());  // same node: no change
  EXPECT_TRUE(vfs.exists("/etc/hosts"));
  ASSERT_TRUE(vfs.move_node("/etc/hosts", "/etc/hosts.bak").has_value());
  EXPECT_EQ(*vfs.resolve("/etc/h2", true), hosts);
  EXPECT_EQ(*vfs.resolve("/etc/hosts.bak", true), hosts);
  EXPECT_EQ(vfs.node(hosts).links, 2u);
  // Onto an existing file: the old node goes with its last name.
  const uint64_t bob = *vfs.resolve("/tmp/bob.txt", true);
  ASSERT_TRUE(vfs.move_node("/tmp/ann.txt", "/tmp/bob.txt").has_value());
  EXPECT_FALSE(vfs.nodes.contains(bob));
  EXPECT_EQ(*vfs.read_file("/tmp/bob.txt"), bytes("a"));
  ASSERT_TRUE(vfs.move_node("/a/b", "/empty").has_value());  // onto an empty directory
  EXPECT_EQ(*vfs.read_file("/empty/f"), bytes("F"));
}

TEST(VfsTree, CaseOnlyRename) {
  Vfs vfs(false);
  ASSERT_TRUE(vfs.put_file("/readme", bytes("r"), "u", 0).has_value());
  const uint64_t id = *vfs.resolve("/readme", true);
  ASSERT_TRUE(vfs.move_node("/readme", "/README").has_value());
  EXPECT_EQ(*vfs.read_dir("/"), std::vector<std::string>{"README"});
  EXPECT_EQ(*vfs.resolve("/readme", true), id);
}

TEST(VfsUser, WriteFileChecks) {
  Vfs vfs = machine();
  EXPECT_EQ(vfs.write_file("/etc/hosts", bytes("x"), "ann", 1).error(),
            (VfsError{K::PermissionDenied, "/etc/hosts"}));
  EXPECT_TRUE(vfs.write_file("/etc/hosts", bytes("x"), "root", 1).has_value());
  ASSERT_TRUE(vfs.write_file("/home/ann/new.txt", bytes("n"), "ann", 2).has_value());
  EXPECT_EQ(vfs.metadata("/home/ann/new.txt", true)->owner, "ann");
  EXPECT_EQ(vfs.write_file("/root/x", bytes("x"), "ann", 1).error(),
            (VfsError{K::PermissionDenied, "/root"}));
  EXPECT_EQ(vfs.write_file("/etc", bytes("x"), "ann", 1).error(),
            (VfsError{K::PermissionDenied, "/etc"}));
  EXPECT_EQ(vfs.write_file("/etc", bytes("x"), "root", 1).error(),
            (VfsError{K::IsADirectory, "/etc"}));
  // A missing middle part: the parent check reports it.
  EXPECT_EQ(vfs.write_file("/home/ann/no/f", bytes("x"), "ann", 1).error(),
            (VfsError{K::NotFound, "no"}));
  ASSERT_TRUE(vfs.append_as_user("/home/ann/new.txt", bytes("+"), "ann", 3).has_value());
  EXPECT_EQ(*vfs.read_file("/home/ann/new.txt"), bytes("n+"));
  EXPECT_EQ(vfs.append_as_user("/etc/hosts", bytes("+"), "ann", 3).error().kind,
            K::PermissionDenied);
}

TEST(VfsUser, PutDirAllAndReadLink) {
  Vfs vfs = machine();
  ASSERT_TRUE(vfs.put_file("/opt/tool", bytes(""), "root", 0).error().kind == K::NotFound);
  ASSERT_TRUE(vfs.put_dir_all("/opt", "root", 0).has_value());
  ASSERT_TRUE(vfs.put_file("/opt/tool", bytes(""), "root", 0).has_value());
  EXPECT_EQ(vfs.put_dir_all("/opt/tool/bin", "ann", 0).error(),
            (VfsError{K::NotADirectory, "/opt/tool"}));
  ASSERT_TRUE(create_symlink(vfs, "../lib", "/opt/l", "root", 0).has_value());
  EXPECT_EQ(*vfs.read_link("/opt/l"), "../lib");
  EXPECT_EQ(vfs.read_link("/opt/tool").error(), (VfsError{K::InvalidPath, "/opt/tool"}));
}

TEST(VfsUser, RemoveAndRenameWithStickyDirectory) {
  struct Case {
    std::string op, user, from, to;
    bool ok;
  };
  const std::vector<Case> cases = {
      {"remove", "ann", "/tmp/bob.txt", "", false},
      {"remove", "bob", "/tmp/bob.txt", "", true},
      {"remove", "root", "/tmp/bob.txt", "", true},
      {"rename", "ann", "/tmp/bob.txt", "/tmp/x", false},
      {"rename", "ann", "/tmp/ann.txt", "/tmp/fresh", true},
      {"rename", "ann", "/tmp/ann.txt", "/tmp/bob.txt", false},  // bob's file is protected
      {"rename", "bob", "/tmp/bob.txt", "/tmp/fresh", true},
  };
  for (const auto& c : cases) {
    Vfs vfs = machine();
    const auto got =
        c.op == "remove" ? vfs.remove(c.from, false, c.user) : vfs.rename(c.from, c.to, c.user);
    EXPECT_EQ(got.has_value(), c.ok) << c.op << " " << c.user << " " << c.from << " " << c.to;
    if (!c.ok) {
      const std::string& blamed = c.to == "/tmp/bob.txt" ? c.to : c.from;
      EXPECT_EQ(got.error(), (VfsError{K::PermissionDenied, blamed}));
      EXPECT_EQ(vfs.all_files(), machine().all_files());
    }
  }
}

TEST(VfsUser, RemoveTrees) {
  Vfs vfs = machine();
  ASSERT_TRUE(vfs.put_dir_all("/home/ann/d/e", "ann", 0).has_value());
  ASSERT_TRUE(vfs.put_file("/home/ann/d/e/f", bytes("x"), "ann", 0).has_value());
  ASSERT_TRUE(create_symlink(vfs, "/etc/hosts", "/home/ann/l", "ann", 0).has_value());
  EXPECT_EQ(vfs.remove("/home/ann/d", false, "ann").error(),
            (VfsError{K::DirectoryNotEmpty, "/home/ann/d"}));
  ASSERT_TRUE(vfs.remove("/home/ann/d", true, "ann").has_value());
  EXPECT_FALSE(vfs.exists("/home/ann/d"));
  ASSERT_TRUE(vfs.remove("/home/ann/l", false, "ann").has_value());
  EXPECT_TRUE(vfs.exists("/etc/hosts"));
  EXPECT_EQ(vfs.remove("/", true, "root").error(), (VfsError{K::InvalidPath, "/"}));
  EXPECT_EQ(vfs.remove("/home/ann/none", false, "ann").error(), (VfsError{K::NotFound, "none"}));
}

TEST(VfsUser, CopyTree) {
  Vfs vfs = machine();
  ASSERT_TRUE(vfs.put_dir_all("/a/sub", "root", 0).has_value());
  ASSERT_TRUE(vfs.put_file("/a/sub/f", bytes("F"), "root", 0).has_value());
  ASSERT_TRUE(create_symlink(vfs, "/etc/hosts", "/a/l", "root", 0).has_value());
  EXPECT_EQ(vfs.copy_tree("/a", "/etc", "root", 1).error(), (VfsError{K::AlreadyExists, "/etc"}));
  EXPECT_EQ(vfs.copy_tree("/a", "/a/b", "root", 1).error(), (VfsError{K::InvalidPath, "/a/b"}));
  EXPECT_EQ(vfs.copy_tree("/", "/x", "root", 1).error(), (VfsError{K::InvalidPath, "/x"}));
  ASSERT_TRUE(vfs.copy_tree("/a", "/ab", "ann", 7).error().kind == K::PermissionDenied);
  EXPECT_FALSE(vfs.exists("/ab"));
  ASSERT_TRUE(vfs.copy_tree("/a", "/ab", "root", 7).has_value());
  EXPECT_EQ(*vfs.read_file("/ab/sub/f"), bytes("F"));
  EXPECT_FALSE(vfs.metadata("/ab/l", false)->is_symlink);  // a link becomes a plain file
  EXPECT_EQ(*vfs.read_file("/ab/l"), bytes("127.0.0.1"));
  EXPECT_EQ(vfs.metadata("/ab/sub/f", true)->created, 7u);

  // A destination that leads back into the source through a link would copy
  // without end; it is refused before anything is made.
  ASSERT_TRUE(create_symlink(vfs, "/a", "/back", "root", 0).has_value());
  const auto files = vfs.all_files();
  EXPECT_EQ(vfs.copy_tree("/a", "/back/new/x", "root", 1).error(),
            (VfsError{K::InvalidPath, "/back/new/x"}));
  EXPECT_EQ(vfs.all_files(), files);
  EXPECT_FALSE(vfs.exists("/a/new"));
}

TEST(VfsUser, AllFiles) {
  Vfs vfs;
  ASSERT_TRUE(vfs.put_dir_all("/etc", "root", 0).has_value());
  ASSERT_TRUE(vfs.put_file("/etc/hosts", bytes("h"), "root", 0).has_value());
  ASSERT_TRUE(create_symlink(vfs, "/etc/hosts", "/etc/link", "root", 0).has_value());
  EXPECT_EQ(vfs.all_files(), (std::map<std::string, Bytes>{{"/etc/hosts", bytes("h")}}));
  ASSERT_TRUE(vfs.hard_link("/etc/hosts", "/h2").has_value());
  EXPECT_EQ(vfs.all_files().size(), 2u);
}

TEST(VfsValidate, Breaches) {
  struct Case {
    std::string name;
    std::function<void(Vfs&)> damage;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"missing root", [](Vfs& v) { v.nodes.erase(Vfs::k_root); }, "missing root directory"},
      {"root a file", [](Vfs& v) { v.node_mut(1).kind.value = InodeFile{}; },
       "missing root directory"},
      {"counter", [](Vfs& v) { v.next_inode = v.next_inode - 1; }, "inode identity/counter"},
      {"id differs from key",
       [](Vfs& v) {
         Inode copy = v.node(2);
         copy.id = 99;
         v.nodes.put(2, copy);
       },
       "inode identity/counter"},
      {"dangling entry", [](Vfs& v) { v.node_mut(1).dir()->entries["zz"] = 77; },
       "invalid directory entry"},
      {"dot entry", [](Vfs& v) { v.node_mut(1).dir()->entries["."] = 2; },
       "invalid directory entry"},
      {"unnamed node",
       [](Vfs& v) {
         Inode orphan;
         orphan.id = v.next_inode++;
         v.nodes.put(orphan);
       },
       "invalid link count"},
      {"cycle",
       [](Vfs& v) {
         v.node_mut(3).dir()->entries["up"] = 2;
         v.node_mut(2).links = 2;
       },
       "directory cycle or hardlink"},
      {"island",
       [](Vfs& v) {
         const uint64_t x = v.next_inode++, y = v.next_inode++;
         Inode a, b;
         a.id = x;
         a.kind.value = InodeDirectory{{{"y", y}}};
         b.id = y;
         b.kind.value = InodeDirectory{{{"x", x}}};
         v.nodes.put(a);
         v.nodes.put(b);
       },
       "unreachable directory"},
  };
  for (const auto& c : cases) {
    Vfs vfs;
    ASSERT_TRUE(vfs.put_dir_all("/d/e", "root", 0).has_value());  // ids 2 and 3
    ASSERT_TRUE(vfs.validate().has_value());
    c.damage(vfs);
    EXPECT_EQ(vfs.validate().error(), (VfsError{K::InvalidPath, c.message})) << c.name;
  }
  Vfs loose(false);
  ASSERT_TRUE(loose.put_dir_all("/a", "root", 0).has_value());
  loose.node_mut(1).dir()->entries["A"] = 2;
  loose.node_mut(2).links = 2;
  EXPECT_EQ(loose.validate().error(), (VfsError{K::InvalidPath, "invalid directory entry"}));
}

}  // namespace
}  // namespace zl::computer
