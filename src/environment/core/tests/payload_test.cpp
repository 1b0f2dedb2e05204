#include "environment/core/payload.hpp"

#include <gtest/gtest.h>

#include "applications/app_catalog.hpp"
#include "computer/computer.hpp"
#include "environment/core/home_folders.hpp"
#include "tests/support/action_world.hpp"

namespace zl::environment::inline core {
namespace {

TEST(PayloadDelta, ClampsIntegralNumbersAndIgnoresTheRest) {
  const struct {
    Json payload;
    int64_t delta;
  } cases[] = {
      {Json{{"delta_x", 250000}}, 100000}, {Json{{"delta_x", -250000}}, -100000},
      {Json{{"delta_x", -3.0}}, -3},       {Json{{"delta_x", 2.5}}, 0},
      {Json{{"delta_x", "12"}}, 0},        {Json{{"delta_x", uint64_t{1} << 63}}, 0},
      {Json{{"delta_y", 5}}, 0},           {Json::array({5}), 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(payload_delta(c.payload, "delta_x"), c.delta) << json::to_text(c.payload);
}

TEST(ReadModifiers, MatchesWholeNamesIgnoringAsciiCase) {
  const Json shift = Json{{"modifiers", {"Shift"}}};
  const Json spaced = Json{{"modifiers", {"shift "}}};
  const Json mixed = Json{{"modifiers", Json::array({5, "ctrl"})}};
  EXPECT_TRUE(read_modifiers(shift, "shift"));
  EXPECT_FALSE(read_modifiers(spaced, "shift"));
  EXPECT_TRUE(read_modifiers(mixed, "ctrl"));
  EXPECT_FALSE(read_modifiers(mixed, "control"));
  EXPECT_FALSE(read_modifiers(Json{{"modifiers", "shift"}}, "shift"));
  EXPECT_FALSE(read_modifiers(Json::array({"shift"}), "shift"));
}

TEST(FileErrorText, ChoosesTheSentenceByExactCode) {
  const std::pair<ErrorCode, const char*> cases[] = {
      {ErrorCode::quota, "there is not enough space"},
      {ErrorCode::no_space, "there is not enough space"},
      {ErrorCode::denied, "you don't have permission"},
      {ErrorCode::not_found, "the file or its folder does not exist"},
      {ErrorCode::computer, "the file could not be accessed"},
      {ErrorCode::forbidden, "the file could not be accessed"},
  };
  for (const auto& [code, sentence] : cases)
    EXPECT_EQ(file_error_text(SimError::make(code, "whatever")), sentence) << to_string(code);
}

// ---- home folders ------------------------------------------------------------

class HomeFolders : public ::testing::Test {
 protected:
  // A bare file system with /home/u holding the given directories.
  void dirs(std::initializer_list<const char*> names) {
    for (const char* name : names)
      ASSERT_TRUE(computer.vfs.put_dir_all(std::string("/home/u/") + name, "u", 0));
  }
  computer::Computer computer;
};

TEST_F(HomeFolders, ListsPresentDirectoriesInFamilyOrder) {
  dirs({"Music", "Documents", "Pictures/Old"});
  ASSERT_TRUE(computer.vfs.put_file("/home/u/Desktop", {}, "u", 0));  // a file, not a folder
  ASSERT_TRUE(computer.vfs.put_dir_all("/srv/films", "u", 0));
  ASSERT_TRUE(computer::create_symlink(computer.vfs, "/srv/films", "/home/u/Movies", "root", 0));
  ASSERT_TRUE(computer::create_symlink(computer.vfs, "/nowhere", "/home/u/Public", "root", 0));
  const std::vector<std::string> macos = {"Documents", "Movies", "Music", "Pictures"};
  EXPECT_EQ(home_folders(applications::OsFamily::macos, "/home/u", computer), macos);
  EXPECT_EQ(home_folders(applications::OsFamily::macos, "/home/u///", computer), macos);
  EXPECT_EQ(home_folders(applications::OsFamily::windows, "/home/u", computer),
            (std::vector<std::string>{"Documents", "Music", "Pictures"}));
  for (applications::OsFamily family :
       {applications::OsFamily::ios, applications::OsFamily::android})
    EXPECT_TRUE(home_folders(family, "/home/u", computer).empty());
}

TEST_F(HomeFolders, RootHomeLooksDirectlyUnderRoot) {
  ASSERT_TRUE(computer.vfs.put_dir_all("/Templates", "root", 0));
  ASSERT_TRUE(computer.vfs.put_dir_all("/Desktop", "root", 0));
  EXPECT_EQ(home_folders(applications::OsFamily::ubuntu, "/", computer),
            (std::vector<std::string>{"Desktop", "Templates"}));
  EXPECT_EQ(home_folders(applications::OsFamily::ubuntu, "", computer),
            (std::vector<std::string>{"Desktop", "Templates"}));
}

TEST_F(HomeFolders, FilterResumesAfterEachPassingName) {
  dirs({"b", "d"});
  environment::HomeFolderFilter filter{{"a", "b", "c", "d", "e"}, 0, "/home/u/", &computer.vfs};
  EXPECT_EQ(environment::present_home_folders(filter), "b");
  EXPECT_EQ(filter.next, 2u);
  EXPECT_EQ(environment::present_home_folders(filter), "d");
  EXPECT_EQ(environment::present_home_folders(filter), std::nullopt);
  EXPECT_EQ(environment::present_home_folders(filter), std::nullopt);

  environment::HomeFolderFilter empty{{}, 0, "/home/u", &computer.vfs};
  EXPECT_EQ(environment::present_home_folders(empty), std::nullopt);
}

}  // namespace
}  // namespace zl::environment::inline core
