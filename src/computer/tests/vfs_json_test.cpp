#include <gtest/gtest.h>

#include "common/codec.hpp"
#include "computer/vfs.hpp"

namespace zl::computer {
namespace {

TEST(VfsJson, WrittenForm) {
  Vfs vfs;
  ASSERT_TRUE(vfs.put_file("/f", Bytes{104, 105}, "u", 3).has_value());
  ASSERT_TRUE(create_symlink(vfs, "/tmp", "/l", "root", 4).has_value());
  EXPECT_EQ(
      json::write_text(vfs),
      R"({"case_sensitive":true,"next_inode":4,"nodes":{)"
      R"("1":{"id":1,"kind":{"Directory":{"f":2,"l":3}},"owner":"root","group":"root","mode":493,"links":1,"created":0,"accessed":0,"modified":0,"changed":0},)"
      R"("2":{"id":2,"kind":{"File":[104,105]},"owner":"u","group":"u","mode":420,"links":1,"created":3,"accessed":3,"modified":3,"changed":3},)"
      R"("3":{"id":3,"kind":{"Symlink":"/tmp"},"owner":"root","group":"root","mode":511,"links":1,"created":4,"accessed":4,"modified":4,"changed":4}},)"
      R"("umask":18})");
  const Metadata meta = *vfs.metadata("/f", true);
  EXPECT_EQ(
      json::write_text(meta),
      R"({"inode":2,"owner":"u","group":"u","mode":420,"links":1,"size":2,"is_dir":false,)"
      R"("is_symlink":false,"created":3,"accessed":3,"modified":3,"changed":3,"target":null})");
}

TEST(VfsJson, RoundTripKeepsEverything) {
  Vfs vfs(false);
  vfs.umask = 027;
  ASSERT_TRUE(vfs.put_dir_all("/a/b", "ann", 1).has_value());
  ASSERT_TRUE(vfs.put_file("/a/b/f", Bytes{0, 255}, "ann", 2).has_value());
  ASSERT_TRUE(vfs.hard_link("/a/b/f", "/g").has_value());
  ASSERT_TRUE(vfs.unlink("/a/b", true).has_value());  // ids stay sparse after a deletion
  const std::string text = json::write_text(vfs);
  const auto back = json::read_text<Vfs>(text);
  ASSERT_TRUE(back.has_value()) << back.error().display();
  EXPECT_EQ(json::write_text(*back), text);
  EXPECT_FALSE(back->case_sensitive);
  EXPECT_EQ(back->umask, 027);
  EXPECT_TRUE(back->validate().has_value());
  EXPECT_EQ(*back->read_file("/G"), (Bytes{0, 255}));
}

TEST(VfsJson, NodeWithoutGroupReadsAsUsers) {
  const std::string node =
      R"("id":1,"kind":{"Directory":{}},"owner":"root",%s"mode":493,"links":1,)"
      R"("created":0,"accessed":0,"modified":0,"changed":0)";
  for (const auto& [group_field, expected] : std::vector<std::pair<std::string, std::string>>{
           {"", "users"}, {R"("group":"",)", ""}, {R"("group":"staff",)", "staff"}}) {
    std::string fields = node;
    fields.replace(fields.find("%s"), 2, group_field);
    const std::string text =
        R"({"case_sensitive":true,"next_inode":2,"nodes":{"1":{)" + fields + R"(}},"umask":18})";
    const auto back = json::read_text<Vfs>(text);
    ASSERT_TRUE(back.has_value()) << back.error().display();
    EXPECT_EQ(back->metadata("/", false)->group, expected) << group_field;
  }
}

TEST(VfsJson, Refusals) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"case_sensitive":true,"next_inode":2,"nodes":{"x":{}},"umask":18})",
       "invalid value: string \"x\", expected u64"},
      {R"({"case_sensitive":true,"next_inode":2,"nodes":{},"umask":70000})", "u16"},
      {R"({"case_sensitive":true,"next_inode":2,"nodes":{"1":{"id":1,"kind":{"Pipe":1},"owner":"","group":"","mode":0,"links":1,"created":0,"accessed":0,"modified":0,"changed":0}},"umask":18})",
       "unknown variant `Pipe`"},
      {R"({"case_sensitive":true,"next_inode":2,"nodes":{"1":{"id":1,"kind":{"File":[256]},"owner":"","group":"","mode":0,"links":1,"created":0,"accessed":0,"modified":0,"changed":0}},"umask":18})",
       "u8"},
      {R"({"case_sensitive":true,"nodes":{},"umask":18})", "missing field `next_inode`"},
  };
  for (const auto& [text, fragment] : cases) {
    const auto got = json::read_text<Vfs>(text);
    ASSERT_FALSE(got.has_value()) << text;
    EXPECT_NE(got.error().message.find(fragment), std::string::npos) << got.error().message;
  }
}

}  // namespace
}  // namespace zl::computer
