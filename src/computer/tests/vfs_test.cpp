#include "computer/vfs.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zl::computer {
namespace {

Bytes bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

VfsError::Kind kind_of(const VfsResult<void>& r) { return r.error().kind; }

TEST(VfsError, DisplayTexts) {
  using K = VfsError::Kind;
  const std::vector<std::pair<VfsError, std::string>> cases = {
      {{K::NotFound, "/a"}, "not found: /a"},
      {{K::AlreadyExists, "/a"}, "already exists: /a"},
      {{K::NotADirectory, "a"}, "not a directory: a"},
      {{K::IsADirectory, "/"}, "is a directory: /"},
      {{K::DirectoryNotEmpty, "/d"}, "directory not empty: /d"},
      {{K::TooManySymlinks, ""}, "too many symbolic links"},
      {{K::PermissionDenied, "/r"}, "permission denied: /r"},
      {{K::InvalidPath, "/"}, "invalid path: /"},
  };
  for (const auto& [error, text] : cases) EXPECT_EQ(error.display(), text);
}

TEST(VfsError, PassesThroughTryAsAnEngineError) {
  Vfs vfs;
  const auto read = [&](std::string_view path) -> Result<size_t> {
    return ZL_TRY(vfs.read_file(path)).size();
  };
  EXPECT_EQ(read("/missing").error(), SimError::make(ErrorCode::computer, "not found: missing"));
  EXPECT_EQ(to_sim_error(VfsError{VfsError::Kind::IsADirectory, "/"}, ErrorCode::invalid),
            SimError::make(ErrorCode::invalid, "is a directory: /"));
}

TEST(Vfs, NewFileSystemAndIds) {
  Vfs vfs;
  EXPECT_EQ(vfs.next_inode, 2u);
  EXPECT_EQ(vfs.umask, 0022);
  const Inode& root = vfs.node(Vfs::k_root);
  EXPECT_TRUE(root.is_dir());
  EXPECT_EQ(root.mode, 0755);
  EXPECT_EQ(root.group, "root");
  EXPECT_EQ(*vfs.insert_node("/a", InodeKind{InodeDirectory{}}, "ann", 7), 2u);
  EXPECT_EQ(*vfs.insert_node("/a/f", InodeKind{InodeFile{}}, "ann", 7), 3u);
  EXPECT_EQ(*vfs.insert_node("/a/l", InodeKind{InodeSymlink{"f"}}, "ann", 7), 4u);
  EXPECT_EQ(vfs.node(2).mode, 0755);
  EXPECT_EQ(vfs.node(3).mode, 0644);
  EXPECT_EQ(vfs.node(4).mode, 0777);
  EXPECT_EQ(vfs.node(3).created, 7u);
  vfs.umask = 0027;
  EXPECT_EQ(vfs.node(*vfs.insert_node("/a/g", InodeKind{InodeFile{}}, "ann", 7)).mode, 0640);
}

TEST(Vfs, InsertRefusals) {
  Vfs vfs;
  ASSERT_TRUE(vfs.put_file("/f", bytes("x"), "ann", 0).has_value());
  using K = VfsError::Kind;
  const std::vector<std::pair<std::string, VfsError>> cases = {
      {"/", {K::InvalidPath, "/"}},
      {"/f", {K::AlreadyExists, "/f"}},
      {"/f/x", {K::NotADirectory, "/f/x"}},
      {"/missing/x", {K::NotFound, "missing"}},
  };
  for (const auto& [path, want] : cases) {
    const auto r = vfs.insert_node(path, InodeKind{InodeFile{}}, "ann", 0);
    ASSERT_FALSE(r.has_value()) << path;
    EXPECT_EQ(r.error(), want) << path;
  }
}

TEST(Vfs, SetgidDirectoryPassesItsGroup) {
  Vfs vfs;
  ASSERT_TRUE(vfs.put_dir_all("/shared", "root", 0).has_value());
  Inode& dir = vfs.node_mut(*vfs.resolve("/shared", true));
  dir.mode = 02775;
  dir.group = "staff";
  ASSERT_TRUE(vfs.put_file("/shared/f", bytes(""), "ann", 0).has_value());
  ASSERT_TRUE(vfs.put_file("/g", bytes(""), "ann", 0).has_value());
  EXPECT_EQ(vfs.node(*vfs.resolve("/shared/f", true)).group, "staff");
  EXPECT_EQ(vfs.node(*vfs.resolve("/g", true)).group, "ann");
}

TEST(Vfs, SymlinkResolution) {
  Vfs vfs;
  ASSERT_TRUE(vfs.put_dir_all("/data/sub", "u", 0).has_value());
  ASSERT_TRUE(vfs.put_file("/data/sub/f", bytes("F"), "u", 0).has_value());
  ASSERT_TRUE(vfs.insert_node("/rel", InodeKind{InodeSymlink{"data/sub"}}, "u", 0).has_value());
  ASSERT_TRUE(vfs.insert_node("/data/up", InodeKind{InodeSymlink{"../data/sub/f"}}, "u", 0));
  ASSERT_TRUE(vfs.insert_node("/dangling", InodeKind{InodeSymlink{"/nowhere/x"}}, "u", 0));

  const uint64_t f = *vfs.resolve("/data/sub/f", true);
  EXPECT_EQ(*vfs.resolve("/rel/f", false), f);  // a link before the last name is always followed
  EXPECT_EQ(*vfs.resolve("/data/up", true), f);
  EXPECT_TRUE(vfs.node(*vfs.resolve("/data/up", false)).is_symlink());
  EXPECT_EQ(vfs.read_file("/dangling").error(), (VfsError{VfsError::Kind::NotFound, "nowhere"}));
  EXPECT_FALSE(vfs.exists("/dangling"));
  EXPECT_TRUE(vfs.exists("/"));

  // A loop of links stops after 40 hops.
  ASSERT_TRUE(vfs.insert_node("/loop", InodeKind{InodeSymlink{"/loop"}}, "u", 0));
  EXPECT_EQ(vfs.resolve("/loop", true).error().kind, VfsError::Kind::TooManySymlinks);
  EXPECT_EQ(kind_of(vfs.put_file("/loop", bytes("x"), "u", 0)), VfsError::Kind::TooManySymlinks);
}

TEST(Vfs, PutFileThroughLinkCreatesTarget) {
  Vfs vfs;
  ASSERT_TRUE(vfs.put_dir_all("/tmp", "u", 0).has_value());
  ASSERT_TRUE(vfs.insert_node("/tmp/l", InodeKind{InodeSymlink{"new"}}, "u", 0));
  ASSERT_TRUE(vfs.put_file("/tmp/l", bytes("data"), "u", 3).has_value());
  EXPECT_TRUE(vfs.node(*vfs.resolve("/tmp/l", false)).is_symlink());
  EXPECT_EQ(*vfs.read_file("/tmp/new"), bytes("data"));
}

TEST(Vfs, PutFileOverExistingKeepsOwnership) {
  Vfs vfs;
  ASSERT_TRUE(vfs.put_file("/f", bytes("old"), "root", 1).has_value());
  vfs.node_mut(*vfs.resolve("/f", true)).mode = 0600;
  ASSERT_TRUE(vfs.put_file("/f", bytes("new"), "ann", 9).has_value());
  const Inode& f = vfs.node(*vfs.resolve("/f", true));
  EXPECT_EQ(f.owner, "root");
  EXPECT_EQ(f.mode, 0600);
  EXPECT_EQ(f.created, 1u);
  EXPECT_EQ(f.accessed, 1u);
  EXPECT_EQ(f.modified, 9u);
  EXPECT_EQ(f.changed, 9u);
  EXPECT_EQ(*vfs.read_file("/f"), bytes("new"));
  EXPECT_EQ(vfs.read_file("/").error(), (VfsError{VfsError::Kind::IsADirectory, "/"}));
}

TEST(Vfs, PutDirAll) {
  Vfs vfs;
  ASSERT_TRUE(vfs.put_dir_all("/opt", "root", 0).has_value());
  ASSERT_TRUE(vfs.put_dir_all("/opt/tool/bin", "ann", 4).has_value());
  EXPECT_EQ(vfs.node(*vfs.resolve("/opt", true)).owner, "root");
  EXPECT_EQ(vfs.node(*vfs.resolve("/opt/tool/bin", true)).owner, "ann");
  ASSERT_TRUE(vfs.put_file("/opt/file", bytes(""), "ann", 0).has_value());
  const auto r = vfs.put_dir_all("opt//file/./x", "ann", 0);
  EXPECT_EQ(r.error(), (VfsError{VfsError::Kind::NotADirectory, "/opt/file"}));
  // A link to a directory serves as that directory.
  ASSERT_TRUE(vfs.insert_node("/o", InodeKind{InodeSymlink{"/opt"}}, "u", 0));
  ASSERT_TRUE(vfs.put_dir_all("/o/more", "ann", 0).has_value());
  EXPECT_TRUE(vfs.exists("/opt/more"));
}

TEST(Vfs, CaseInsensitiveLookupKeepsStoredName) {
  Vfs vfs(false);
  ASSERT_TRUE(vfs.put_file("/Readme.TXT", bytes("r"), "u", 0).has_value());
  EXPECT_EQ(*vfs.read_file("/readme.txt"), bytes("r"));
  EXPECT_EQ(vfs.insert_node("/README.txt", InodeKind{InodeFile{}}, "u", 0).error().kind,
            VfsError::Kind::AlreadyExists);
  ASSERT_TRUE(vfs.put_file("/README.txt", bytes("R"), "u", 0).has_value());  // replaces content
  const auto& root = std::get<InodeDirectory>(vfs.node(Vfs::k_root).kind.value);
  ASSERT_EQ(root.entries.size(), 1u);
  EXPECT_EQ(root.entries.begin()->first, "Readme.TXT");
}

TEST(Vfs, LinkChainLimitAndSelfLink) {
  Vfs vfs;
  ASSERT_TRUE(vfs.put_file("/f", bytes("end"), "u", 0).has_value());
  // /l1 -> /f, /l2 -> /l1, ... : resolving /lN follows N links.
  for (int i = 1; i <= 41; ++i) {
    const std::string target = i == 1 ? "/f" : "/l" + std::to_string(i - 1);
    ASSERT_TRUE(vfs.insert_node("/l" + std::to_string(i), InodeKind{InodeSymlink{target}}, "u", 0));
  }
  EXPECT_EQ(*vfs.read_file("/l40"), bytes("end"));
  EXPECT_EQ(vfs.resolve("/l41", true).error(), (VfsError{VfsError::Kind::TooManySymlinks, ""}));
  EXPECT_TRUE(vfs.node(*vfs.resolve("/l41", false)).is_symlink());

  const uint64_t self = *vfs.insert_node("/a", InodeKind{InodeSymlink{"a"}}, "u", 0);
  EXPECT_EQ(vfs.resolve("/a", true).error().kind, VfsError::Kind::TooManySymlinks);
  EXPECT_EQ(*vfs.resolve("/a", false), self);
  // A link before the last name is followed even when the last one is not.
  EXPECT_EQ(vfs.resolve("/a/x", false).error().kind, VfsError::Kind::TooManySymlinks);
}

TEST(Vfs, LinkTargetsAndDotDot) {
  Vfs vfs;
  ASSERT_TRUE(vfs.put_dir_all("/usr/lib/py3", "root", 0).has_value());
  ASSERT_TRUE(vfs.put_dir_all("/usr/bin", "root", 0).has_value());
  ASSERT_TRUE(vfs.put_dir_all("/a/b", "root", 0).has_value());
  ASSERT_TRUE(vfs.insert_node("/usr/bin/py", InodeKind{InodeSymlink{"../lib/py3"}}, "u", 0));
  ASSERT_TRUE(vfs.insert_node("/a/link", InodeKind{InodeSymlink{"/usr"}}, "u", 0));
  ASSERT_TRUE(vfs.insert_node("/a/empty", InodeKind{InodeSymlink{""}}, "u", 0));
  EXPECT_EQ(*vfs.resolve("/usr/bin/py", true), *vfs.resolve("/usr/lib/py3", true));
  EXPECT_EQ(*vfs.resolve("/a/link/../b", true), *vfs.resolve("/a/b", true));  // ".." by text
  EXPECT_EQ(*vfs.resolve("/a/empty", true), *vfs.resolve("/a", true));
  EXPECT_EQ(vfs.resolve("/a/b/missing/x", true).error(),
            (VfsError{VfsError::Kind::NotFound, "missing"}));
  ASSERT_TRUE(vfs.put_file("/etc/hosts", bytes(""), "u", 0).error().kind ==
              VfsError::Kind::NotFound);
  ASSERT_TRUE(vfs.put_dir_all("/etc", "root", 0).has_value());
  ASSERT_TRUE(vfs.put_file("/etc/hosts", bytes(""), "u", 0).has_value());
  EXPECT_EQ(vfs.resolve("/etc/hosts/x", true).error(),
            (VfsError{VfsError::Kind::NotADirectory, "x"}));
}

TEST(Vfs, Metadata) {
  Vfs vfs;
  ASSERT_TRUE(vfs.put_dir_all("/d/one", "ann", 5).has_value());
  ASSERT_TRUE(vfs.put_dir_all("/d/two", "ann", 5).has_value());
  ASSERT_TRUE(vfs.put_file("/d/f", bytes("hello"), "ann", 6).has_value());
  ASSERT_TRUE(vfs.insert_node("/dangling", InodeKind{InodeSymlink{"/no/where"}}, "ann", 7));

  const Metadata dir = *vfs.metadata("/d", true);
  EXPECT_TRUE(dir.is_dir);
  EXPECT_EQ(dir.links, 4u);
  EXPECT_EQ(dir.size, 3u);
  EXPECT_EQ(vfs.metadata("/d/f", true)->size, 5u);
  EXPECT_EQ(vfs.metadata("/d/f", true)->modified, 6u);

  const Metadata link = *vfs.metadata("/dangling", false);
  EXPECT_TRUE(link.is_symlink);
  EXPECT_EQ(link.size, 9u);
  EXPECT_EQ(link.target, "/no/where");
  EXPECT_EQ(link.mode, 0777);
  EXPECT_EQ(vfs.metadata("/dangling", true).error(), (VfsError{VfsError::Kind::NotFound, "no"}));
}

TEST(Vfs, UnicodeCaseRule) {
  Vfs loose(false);
  ASSERT_TRUE(loose.put_dir_all("/Ω/ΣΟΦΟΣ", "u", 0).has_value());
  // Full lower-casing: a final capital sigma folds to the final form on both sides.
  EXPECT_TRUE(loose.exists("/ω/σοφος"));
  EXPECT_TRUE(loose.exists("/ω/ΣΟΦΟς"));
  EXPECT_EQ(loose.fold_name("ÄBC"), "äbc");
  EXPECT_EQ(loose.insert_node("/ω", InodeKind{InodeDirectory{}}, "u", 0).error(),
            (VfsError{VfsError::Kind::AlreadyExists, "/ω"}));
  Vfs strict(true);
  ASSERT_TRUE(strict.put_file("/tmp/readme", bytes("a"), "u", 0).error().kind ==
              VfsError::Kind::NotFound);
  ASSERT_TRUE(strict.put_dir_all("/tmp", "u", 0).has_value());
  ASSERT_TRUE(strict.put_file("/tmp/readme", bytes("a"), "u", 0).has_value());
  ASSERT_TRUE(strict.put_file("/tmp/README", bytes("b"), "u", 0).has_value());
  EXPECT_EQ(*strict.read_dir("/tmp"), (std::vector<std::string>{"README", "readme"}));
}

TEST(Vfs, UnstorableNamesRefusedBeforeAnyChange) {
  Vfs vfs;
  ASSERT_TRUE(vfs.put_dir_all("/d", "u", 0).has_value());
  ASSERT_TRUE(vfs.put_file("/d/f", bytes("x"), "u", 0).has_value());
  const uint64_t next = vfs.next_inode;
  const std::string nul("/d/a\0b", 6);
  const std::string long_name = "/d/" + std::string(256, 'n');
  for (const std::string& path : {nul, long_name}) {
    EXPECT_EQ(vfs.insert_node(path, InodeKind{InodeFile{}}, "u", 0).error(),
              (VfsError{VfsError::Kind::InvalidPath, path}));
    EXPECT_EQ(vfs.put_file(path, bytes("x"), "u", 0).error().kind, VfsError::Kind::InvalidPath);
    EXPECT_EQ(vfs.hard_link("/d/f", path).error(), (VfsError{VfsError::Kind::InvalidPath, path}));
    EXPECT_EQ(vfs.move_node("/d/f", path).error(), (VfsError{VfsError::Kind::InvalidPath, path}));
    EXPECT_FALSE(vfs.exists(path));
  }
  EXPECT_EQ(vfs.next_inode, next);
  EXPECT_EQ(*vfs.read_dir("/d"), std::vector<std::string>{"f"});
  EXPECT_TRUE(vfs.insert_node("/d/" + std::string(255, 'n'), InodeKind{InodeFile{}}, "u", 0));
}

TEST(Vfs, CopiesShareUntilWritten) {
  Vfs a;
  ASSERT_TRUE(a.put_file("/f", bytes("1"), "u", 0).has_value());
  Vfs b = a;
  EXPECT_TRUE(b.nodes.shares_with(a.nodes));
  ASSERT_TRUE(b.put_file("/g", bytes("2"), "u", 0).has_value());
  EXPECT_FALSE(a.exists("/g"));
  EXPECT_TRUE(b.exists("/g"));
}

}  // namespace
}  // namespace zl::computer
