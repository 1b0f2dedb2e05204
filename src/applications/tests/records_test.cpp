#include <gtest/gtest.h>

#include "applications/app_instance.hpp"
#include "applications/desktop.hpp"
#include "applications/window_input.hpp"
#include "common/codec.hpp"

namespace zl::applications {
namespace {

TEST(DesktopJson, RoundTripsEveryWindowKind) {
  DesktopState d;
  d.home = "/home/ada";
  for (const char* app : {"terminal", "editor", "files", "browser", "calendar", "videoeditor"})
    ASSERT_TRUE(open_app_window(d, app, app == std::string("browser") ? "http://x/" : ""));
  d.windows.at(1).scroll.set_offset("main", 40);
  d.windows.at(2).snapped = SnapZone::left;
  d.clipboard = Clipboard{{"/a"}, true, ClipboardImage{1, 1, {1, 2, 3, 4}}};
  d.panel_at = std::make_pair(-3, 4);
  d.overview.slot = -2;
  d.theme = 2;
  d.file_view = FileView::grid;
  d.pointer_button = 1;
  d.push_notice("mail", "hi", "body", std::nullopt);
  const std::string text = json::write_text(d);
  auto back = json::read_text<DesktopState>(text);
  ASSERT_TRUE(back) << back.error().message;
  EXPECT_EQ(*back, d);
  EXPECT_EQ(json::write_text(*back), text);
  EXPECT_NE(text.find(R"("state":{"type":"native","app":"video_editor")"), std::string::npos);
  EXPECT_NE(text.find(R"("panel_at":[-3,4])"), std::string::npos);
}

TEST(DesktopJson, LeavesOutDefaultsTheRecordOmits) {
  DesktopState d;
  ASSERT_TRUE(open_app_window(d, "terminal", ""));
  const std::string text = json::write_text(d);
  for (const char* key : {"\"pointer_modifiers\"", "\"pointer_button\"", "\"file_view\"",
                          "\"overview\"", "\"theme\"", "\"scroll\":{"})
    EXPECT_EQ(text.find(key), std::string::npos) << key;
  auto bad = json::read_text<AppState>(R"({"type":"paint"})");
  ASSERT_FALSE(bad);
  EXPECT_NE(bad.error().message.find("unknown variant `paint`"), std::string::npos);
  EXPECT_FALSE(json::read_text<DesktopState>(R"({"windows":{"x":{}}})"));
}

// A module that counts events and fails on demand.
class CounterModule : public AppModule {
 public:
  explicit CounterModule(uint32_t version) : version_(version) {}
  std::string_view kind() const override { return "counter"; }
  uint32_t version() const override { return version_; }
  Result<Json> init(const Json& initial, const AppContext&) const override { return initial; }
  Result<std::vector<ModuleEffect>> handle_event(Json& state, const AppContext&,
                                                 const AppEvent& event) const override {
    state["n"] = state.value("n", 0) + 1;
    if (event.kind == "fail_event") return std::unexpected(SimError{ErrorCode::invalid, "boom", {}});
    return std::vector<ModuleEffect>{module_effect::ReadFile{"/f"}};
  }
  Result<Json> render(const Json& state, const AppContext&) const override {
    if (state.value("n", 0) > 2) return std::unexpected(SimError{ErrorCode::invalid, "too many", {}});
    return Json{{"version", 1}, {"title", "c"}, {"elements", Json::array()}};
  }

 private:
  uint32_t version_;
};

TEST(AppInstances, RegisterDispatchAndRefusals) {
  ApplicationModules modules{{"counter", std::make_shared<CounterModule>(3)}};
  RegisteredApplications reg;
  const AppContext ctx;
  ASSERT_TRUE(create_app_instance(reg, modules, "counter", "c1", Json{{"n", 0}}, ctx));
  EXPECT_EQ(reg.instances.at("c1").version, 3u);
  EXPECT_EQ(create_app_instance(reg, modules, "counter", "c1", Json::object(), ctx).error().message,
            "empty or duplicate app instance");
  EXPECT_EQ(create_app_instance(reg, modules, "nope", "c2", Json::object(), ctx).error().code,
            ErrorCode::unknown_application);

  auto effects = dispatch_app_event(reg, modules, "c1", ctx, AppEvent{"click", {}, nullptr});
  ASSERT_TRUE(effects);
  EXPECT_EQ(effects->size(), 1u);
  EXPECT_EQ(reg.instances.at("c1").state["n"], 1);
  // A failing handler or render leaves the stored state as it was.
  EXPECT_FALSE(dispatch_app_event(reg, modules, "c1", ctx, AppEvent{"fail_event", {}, nullptr}));
  ASSERT_TRUE(dispatch_app_event(reg, modules, "c1", ctx, AppEvent{"click", {}, nullptr}));
  EXPECT_FALSE(dispatch_app_event(reg, modules, "c1", ctx, AppEvent{"click", {}, nullptr}));
  EXPECT_EQ(reg.instances.at("c1").state["n"], 2);

  EXPECT_EQ(instance_page(reg, modules, "zz", ctx).error().message, "app instance");
  reg.instances.at("c1").version = 2;
  EXPECT_EQ(instance_page(reg, modules, "c1", ctx).error().message, "app module version mismatch");
}

}  // namespace
}  // namespace zl::applications
