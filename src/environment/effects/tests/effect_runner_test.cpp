#include "environment/effects/effect_runner.hpp"

#include <gtest/gtest.h>

#include <string>

#include "applications/file_tabs.hpp"
#include "environment/core/action_errors.hpp"
#include "environment/effects/network_effects.hpp"
#include "environment/effects/screen_effects.hpp"
#include "environment/effects/terminal_effects.hpp"
#include "kernel/files.hpp"
#include "tests/support/action_world.hpp"

namespace zl::environment::effects {
namespace {

using namespace testing;
namespace fx = applications::effect;

class EffectRunner : public ::testing::Test {
 protected:
  EnvironmentWorld world = action_world();
  std::string session = open(world, {"application.v1", "browser.v1"});

  Result<void> run(applications::AppEffects effects) {
    return run_app_effects({world, session, "pc", "agent"}, std::move(effects));
  }
  size_t journalled() const { return world.kernel.state->events->size(); }
  bool exists(const std::string& path) { return machine(world, "pc").vfs.exists(path); }
};

TEST_F(EffectRunner, EmptyQueueSucceedsAndChangesNothing) {
  const size_t before = journalled();
  EXPECT_TRUE(run({}));
  EXPECT_EQ(journalled(), before);
}

TEST_F(EffectRunner, AtMostSixtyFourEffectsRunFollowUpsIncluded) {
  EXPECT_TRUE(run(applications::AppEffects(64, fx::Noop{})));

  applications::AppEffects folders;
  for (int i = 0; i < 65; ++i) folders.push_back(fx::CreateFolder{"/tmp/d" + std::to_string(i)});
  EXPECT_EQ(run(folders), fail(ErrorCode::invalid, "application effect budget exceeded"));
  EXPECT_TRUE(exists("/tmp/d63"));  // the first 64 keep their results
  EXPECT_FALSE(exists("/tmp/d64"));
}

TEST_F(EffectRunner, ApplicationRequestsAreCheckedBeforeAnythingIsSent) {
  const struct {
    const char* method;
    const char* url;
    const char* message;
  } cases[] = {
      {"get", "http://web.test/", "unsupported application method get"},
      {" GET", "http://web.test/", "unsupported application method  GET"},
      {"HEAD", "http://web.test/", "unsupported application method HEAD"},
      {"GET", "", "application request needs a URL"},
  };
  for (const auto& c : cases) {
    const size_t before = journalled();
    EXPECT_EQ(run({fx::ServiceRequest{"r1", c.method, c.url, {}, 1}}),
              fail(ErrorCode::invalid, c.message))
        << c.method;
    EXPECT_EQ(journalled(), before) << c.method;
  }
}

TEST_F(EffectRunner, FailureStopsTheRunAndKeepsEarlierWork) {
  const auto result =
      run({fx::CreateFolder{"/tmp/a"}, fx::CreateFile{"/tmp/a"}, fx::CreateFolder{"/tmp/c"}});
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().code, ErrorCode::computer);
  EXPECT_TRUE(result.error().message.starts_with("already exists: ")) << result.error().message;
  EXPECT_TRUE(exists("/tmp/a"));
  EXPECT_FALSE(exists("/tmp/c"));
}

TEST_F(EffectRunner, EffectsRunInQueueOrder) {
  ASSERT_TRUE(run({fx::CreateFolder{"/tmp/q"}, fx::CreateFile{"/tmp/q/f"},
                   fx::MovePath{"/tmp/q/f", "/tmp/q/g"}, fx::CopyPath{"/tmp/q/g", "/tmp/q/h"}}));
  EXPECT_FALSE(exists("/tmp/q/f"));
  EXPECT_TRUE(exists("/tmp/q/g"));
  EXPECT_TRUE(exists("/tmp/q/h"));
}

TEST_F(EffectRunner, WindowRefusalsBecomeInvalidErrors) {
  // The file is written before the window is asked, and stays written.
  EXPECT_EQ(run({fx::SaveFile{"/tmp/s.txt", {'h', 'i'}, 999}}),
            fail(ErrorCode::invalid, "window not found"));
  EXPECT_TRUE(exists("/tmp/s.txt"));
}

TEST(DownloadFileName, KeepsSafeCharactersOfTheLastSegmentOrFallsBackToTheHost) {
  const struct {
    std::string url;
    std::string name;
  } cases[] = {
      {"http://web.test/files/q3%20final.pdf?x=1#top", "q320final.pdf"},
      {"https://web.test/", "web.test"},
      {"http://web.test/.hidden", "web.test.page"},
      {"http://web.test/%%%", "web.test.page"},
      {"http:///%%", "download.page"},
      {"http://web.test/host:8080", "host8080"},
      {"http://h_x.test/caf\xC3\xA9/", "caf\xC3\xA9"},
      {"http://http://https://a-b.test/.x", "a-b.test.page"},
      {"http://web.test/" + std::string(200, 'z'), std::string(96, 'z')},
  };
  for (const auto& c : cases) EXPECT_EQ(download_file_name(c.url), c.name) << c.url;
}

TEST(Blank, OnlyUnicodeWhiteSpaceIsBlank) {
  EXPECT_TRUE(is_blank(""));
  EXPECT_TRUE(is_blank(" \t\n\xC2\xA0\xE3\x80\x80"));
  EXPECT_FALSE(is_blank("  git status "));
  EXPECT_FALSE(is_blank("\xC2"));
}

TEST_F(EffectRunner, NetworkEffectsNeedTheBrowserFamily) {
  const std::string apps_only = open(world, {"application.v1"});
  const auto run_as = [&](applications::AppEffects effects) {
    return run_app_effects({world, apps_only, "pc", "agent"}, std::move(effects));
  };
  const size_t before = journalled();
  EXPECT_EQ(run_as({fx::ServiceRequest{"r", "GET", "http://web.test/", {}, 1}}),
            fail(ErrorCode::denied, "network application interaction is not permitted"));
  EXPECT_EQ(run_as({fx::DownloadUrl{"http://web.test/a"}}),
            fail(ErrorCode::denied, "network access is not permitted"));
  EXPECT_EQ(journalled(), before);
}

TEST_F(EffectRunner, DownloadsLandInTheHomeDownloadsFolder) {
  ASSERT_TRUE(run({fx::DownloadUrl{"http://web.test/files/report.txt?v=2"},
                   fx::DownloadUrl{"http://web.test/files/report.txt"}}));
  auto& desktop = environment::require_machine(world, session, "pc").value()->desktop;
  std::string home = applications::file_manager_dir(desktop);
  while (!home.empty() && home.back() == '/') home.pop_back();
  const std::string path = home + "/Downloads/report.txt";
  EXPECT_TRUE(exists(path)) << path;
  ASSERT_EQ(desktop.downloads.size(), 1u);  // the same path is recorded once
  EXPECT_EQ(desktop.downloads[0].url, "http://web.test/files/report.txt");
}

TEST_F(EffectRunner, ApplicationRequestsAnswerTheWindowOrFailIt) {
  auto& desktop = environment::require_machine(world, session, "pc").value()->desktop;
  applications::Window window;
  window.id = 7;
  window.state = applications::NativeApp{"mail", Json::object()};
  desktop.windows[7] = window;
  ASSERT_TRUE(run({fx::ServiceRequest{"r1", "POST", "http://web.test/", {'{', '}'}, 7},
                   fx::ServiceRequest{"r2", "GET", "http://nowhere.invalid/", {}, 7}}));
  const Json& state =
      std::get<applications::NativeApp>(
          environment::require_machine(world, session, "pc").value()->desktop.windows.at(7).state)
          .state;
  EXPECT_FALSE(state["failures"].contains("r1"));
  EXPECT_TRUE(state["failures"].contains("r2"));
}

TEST_F(EffectRunner, TerminalCommandsFillTheTranscriptAndThePrompt) {
  auto* ms = environment::require_machine(world, session, "pc").value();
  applications::Window window;
  window.id = 3;
  window.state = applications::Terminal{};
  ms->desktop.windows[3] = window;
  ms->desktop.prompt = "";
  ASSERT_TRUE(run({fx::RunInTerminal{"echo hi", 3}}));
  ms = environment::require_machine(world, session, "pc").value();
  const auto& term = std::get<applications::Terminal>(ms->desktop.windows.at(3).state);
  ASSERT_EQ(term.transcript.size(), 1u);
  EXPECT_EQ(term.transcript[0].prompt, "$");
  EXPECT_EQ(term.transcript[0].command, "echo hi");
  EXPECT_EQ(term.transcript[0].stdout_text, "hi\n");
  EXPECT_FALSE(ms->desktop.prompt.empty());
  EXPECT_EQ(ms->terminal["stdout"], "hi\n");

  // The command has run and is journalled before the wrong window refuses.
  const size_t before = journalled();
  EXPECT_EQ(run({fx::RunInTerminal{"echo x", 999}}), fail(ErrorCode::invalid, "window not found"));
  EXPECT_GT(journalled(), before);
}

TEST_F(EffectRunner, PicturesMoveThroughTheClipboard) {
  auto* ms = environment::require_machine(world, session, "pc").value();
  applications::Window window;
  window.id = 5;
  window.state = applications::NativeApp{"paint", Json::object()};
  ms->desktop.windows[5] = window;
  ms->desktop.clipboard = applications::Clipboard{{"/tmp/a"}, true, std::nullopt};

  EXPECT_EQ(run({fx::CopyPicture{{}, 5, 4096, 4097}}),
            fail(ErrorCode::invalid, "that is too large to copy"));
  EXPECT_EQ(run({fx::CopyPicture{{1, 2, 3}, 5, 1, 1}}),
            fail(ErrorCode::invalid, "pixel buffer does not match the image size"));
  EXPECT_EQ(run({fx::CopyPicture{{}, 5, 0, 1}}),
            fail(ErrorCode::invalid, "an image needs at least one pixel"));
  ASSERT_TRUE(run({fx::PastePicture{5}}));  // no picture yet: the window is told
  ms = environment::require_machine(world, session, "pc").value();
  EXPECT_EQ(std::get<applications::NativeApp>(ms->desktop.windows.at(5).state)
                .state["failures"]["clipboard:"],
            "The clipboard holds no picture");

  ASSERT_TRUE(run({fx::CopyPicture{std::vector<uint8_t>(8, 9), 5, 2, 1}, fx::PastePicture{5}}));
  ms = environment::require_machine(world, session, "pc").value();
  EXPECT_TRUE(ms->desktop.clipboard->paths.empty());
  EXPECT_FALSE(ms->desktop.clipboard->cut);
  EXPECT_EQ(ms->desktop.clipboard->image->rgba, std::vector<uint8_t>(8, 9));
  EXPECT_EQ(std::get<applications::NativeApp>(ms->desktop.windows.at(5).state).state["document"],
            "clipboard:");
}

TEST_F(EffectRunner, PixelEffectsWithoutAGraphicsHost) {
  auto* ms = environment::require_machine(world, session, "pc").value();
  applications::Window window;
  window.id = 5;
  window.state = applications::NativeApp{"paint", Json::object()};
  ms->desktop.windows[5] = window;
  EXPECT_EQ(run({fx::SaveImage{"/tmp/i.png", {0, 0, 0, 0}, 5, 1, 1}}),
            fail(ErrorCode::invalid, "this build cannot encode images"));
  ASSERT_TRUE(run({fx::LoadImage{"/tmp/i.png", 5}, fx::RenderText{"hi", 5, 12, 0}}));
  ms = environment::require_machine(world, session, "pc").value();
  const Json& failures =
      std::get<applications::NativeApp>(ms->desktop.windows.at(5).state).state["failures"];
  EXPECT_EQ(failures["/tmp/i.png"], "this build cannot decode images");
  EXPECT_EQ(failures["text:"], "this build cannot draw text into images");

  // A screenshot checks the grant before it builds anything.
  EXPECT_EQ(run({fx::Screenshot{""}}),
            std::unexpected(SimError::with_reason(
                ErrorCode::denied, "pixel capture is not permitted", "pixels_not_granted")));
}

TEST(TextImage, OneLineHighWhateverTheText) {
  const scene::Scene empty = text_image_scene("", 0, 6, false, scene::Typeface::deja_vu);
  EXPECT_EQ(empty.width, 4u);
  EXPECT_EQ(empty.height, 6u + 3u + 4u);
  const scene::Scene two = text_image_scene("a\nb", 20, 40, true, scene::Typeface::ubuntu);
  EXPECT_EQ(two.height, 40u + 20u + 4u);
  ASSERT_EQ(two.nodes.size(), 1u);
  EXPECT_EQ(two.nodes[0].bounds, (scene::IntRect{1, 1, 22, 62}));
  EXPECT_TRUE(std::holds_alternative<scene::UiTextBold>(two.nodes[0].primitive));
  EXPECT_EQ(family_typeface(std::nullopt), scene::Typeface::deja_vu);
  EXPECT_EQ(family_typeface(applications::OsFamily::android), scene::Typeface::roboto);
}

}  // namespace
}  // namespace zl::environment::effects
