#include "environment/effects/file_effects.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "environment/core/action_errors.hpp"
#include "kernel/files.hpp"
#include "tests/support/action_world.hpp"

namespace zl::environment::effects {
namespace {

using namespace testing;
namespace fx = applications::effect;

class FileEffects : public ::testing::Test {
 protected:
  EnvironmentWorld world = action_world();
  std::string session = open(world, {"application.v1"});

  Result<void> run(applications::AppEffects effects) {
    return run_app_effects({world, session, "pc", "agent"}, std::move(effects));
  }
  void put(const std::string& path, std::vector<uint8_t> bytes) {
    ASSERT_TRUE(kernel::write_file(world.kernel, "pc", "t", path, bytes));
  }
  applications::DesktopState& desktop() {
    return environment::require_machine(world, session, "pc").value()->desktop;
  }
  uint64_t add_window(applications::AppState state) {
    const uint64_t id = desktop().next_id++;
    applications::Window window;
    window.id = id;
    window.state = std::move(state);
    desktop().windows[id] = std::move(window);
    return id;
  }
  const Json& native_state(uint64_t window) {
    return std::get<applications::NativeApp>(desktop().windows.at(window).state).state;
  }
};

TEST_F(FileEffects, TextFilesShareOneAllowance) {
  const uint64_t mib = 1048576;
  put("/tmp/big1", std::vector<uint8_t>(5 * mib, 'a'));
  put("/tmp/big2", std::vector<uint8_t>(5 * mib, 'b'));
  put("/tmp/small", {'o', 'k'});
  put("/tmp/empty", {});
  put("/tmp/nul", {'a', 0, 'b'});
  put("/tmp/latin", {'c', 'a', 'f', 0xE9});
  put("/tmp/rest", std::vector<uint8_t>(3 * mib - 2 - 3 - 4, 'r'));  // exactly what is left

  const auto results =
      read_text_files(world, "pc",
                      {"/tmp/big1", "/tmp/big2", "/tmp/small", "/tmp/nul", "/tmp/latin",
                       "/tmp/missing", "/tmp/rest", "/tmp/small", "/tmp/empty"});
  struct Expected {
    const char* path;
    std::optional<std::string> error;
  };
  const Expected expected[] = {
      {"/tmp/big1", std::nullopt},
      {"/tmp/big2", "the file is too large to open"},
      {"/tmp/small", std::nullopt},
      {"/tmp/nul", "the file is binary"},  // still counted against the allowance
      {"/tmp/latin", "the file is not UTF-8 text"},
      {"/tmp/missing", "action failed"},
      {"/tmp/rest", std::nullopt},  // leaves an allowance of 0
      {"/tmp/small", "the file is too large to open"},
      {"/tmp/empty", std::nullopt},
  };
  ASSERT_EQ(results.size(), std::size(expected));
  for (size_t i = 0; i < results.size(); ++i) {
    EXPECT_EQ(results[i].path, expected[i].path) << i;
    EXPECT_EQ(results[i].error, expected[i].error) << i;
    EXPECT_EQ(results[i].text.has_value(), !expected[i].error.has_value()) << i;
  }
  EXPECT_EQ(results[2].text, "ok");
  EXPECT_EQ(results[8].text, "");
}

TEST_F(FileEffects, TextFilesReadAtMost512PathsAndNameAMissingMachine) {
  put("/tmp/one", {'1'});
  EXPECT_EQ(read_text_files(world, "pc", std::vector<std::string>(600, "/tmp/one")).size(), 512u);
  const auto results = read_text_files(world, "nowhere", {"/tmp/one"});
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].error, "requested resource not found");
}

TEST_F(FileEffects, OpenInEditorShowsReplacementCharactersAndFailsOnMissingFiles) {
  const uint64_t editor = add_window(applications::Editor{"/tmp/x", "old", 0, true});
  put("/tmp/x", {'a', 0xFF, 'b'});
  ASSERT_TRUE(run({fx::OpenInEditor{"/tmp/x", editor}}));
  const auto& state = std::get<applications::Editor>(desktop().windows.at(editor).state);
  EXPECT_EQ(state.text,
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_FALSE(state.dirty);

  const auto missing = run({fx::OpenInEditor{"/tmp/none", editor}});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().code, ErrorCode::computer);
  const uint64_t terminal = add_window(applications::Terminal{});
  EXPECT_EQ(run({fx::OpenInEditor{"/tmp/x", terminal}}),
            fail(ErrorCode::invalid, "window is not an editor"));
}

TEST_F(FileEffects, ExportAndImportFailuresGoToTheWindow) {
  const uint64_t app = add_window(applications::NativeApp{"notes", Json::object()});
  // "/" belongs to root: the machine's user may not write there.
  ASSERT_TRUE(run({fx::ExportFile{"/out.txt", {'x'}, app}, fx::ImportFile{"/tmp/none", app},
                   fx::CreateFolder{"/tmp/after"}}));
  EXPECT_EQ(native_state(app)["failures"]["export"], "the file could not be accessed");
  EXPECT_EQ(native_state(app)["failures"]["import"], "the file could not be accessed");
  EXPECT_TRUE(machine(world, "pc").vfs.exists("/tmp/after"));
}

TEST_F(FileEffects, FileManagerOperationsPassKernelRefusalsThrough) {
  put("/tmp/exists", {});
  const auto created = run({fx::CreateFile{"/tmp/exists"}});
  ASSERT_FALSE(created);
  EXPECT_EQ(created.error().code, ErrorCode::computer);
  EXPECT_EQ(created.error().message, "already exists: /tmp/exists");

  ASSERT_TRUE(run({fx::CreateFile{"/tmp/gone"}, fx::TrashPath{"/tmp/gone", ""}}));
  EXPECT_FALSE(machine(world, "pc").vfs.exists("/tmp/gone"));
  ASSERT_TRUE(run({fx::RestoreFromTrash{"gone"}}));
  EXPECT_TRUE(machine(world, "pc").vfs.exists("/tmp/gone"));
  ASSERT_TRUE(run({fx::TrashPath{"/tmp/gone", ""}, fx::EmptyTrash{}}));
  EXPECT_FALSE(run({fx::RestoreFromTrash{"gone"}}));
}

}  // namespace
}  // namespace zl::environment::effects
