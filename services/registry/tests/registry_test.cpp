#include "services/registry/registry.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/codec.hpp"
#include "common/json_reader.hpp"
#include "kernel/checkpoint_json.hpp"
#include "kernel/topology.hpp"
#include "kernel/world.hpp"
#include "tests/support/two_computers.hpp"

namespace zl::registry {
namespace {

// Every built-in kind in registration order.
const std::vector<std::string> k_order = {"git",       "issues",   "static-site", "mail",
                                          "chat",      "messages", "workroom",
                                          "clubroom",  "docs",     "calendar",
                                          "assistant", "bank",     "drive",
                                          "forum",     "geo",      "media",
                                          "press",     "search",   "shop",
                                          "speaker",   "social",   "wiki"};

// Stands in for a built-in kind that some other module has filed first.
class Squatter final : public protocol::Service {
 public:
  explicit Squatter(std::string kind) : kind_(std::move(kind)) {}
  std::string_view kind() const override { return kind_; }
  Result<Json> init(Json state, const protocol::ServiceContext&) const override { return state; }
  Result<protocol::HttpResponse> handle(Json&, const protocol::ServiceContext&,
                                        const protocol::HttpRequest&) const override {
    return protocol::HttpResponse{};
  }

 private:
  std::string kind_;
};

TEST(RegistryBuild, EveryKindOnceAtVersionOne) {
  protocol::ServiceRegistry registry;
  const auto built = build(registry);
  ASSERT_TRUE(built) << built.error().display();
  EXPECT_TRUE(registry.applications.empty());

  std::map<std::string, uint32_t> expected;
  for (const std::string& kind : k_order) expected["service:" + kind] = 1;
  EXPECT_EQ(module_versions(registry), expected);
  for (const auto& [kind, service] : registry.services) EXPECT_EQ(service->kind(), kind);

  const auto upper = service(registry, "Mail");
  EXPECT_EQ(upper.error(), SimError::make(ErrorCode::unknown_service, "unregistered service Mail"));
}

TEST(RegistryBuild, SameContentEveryTime) {
  protocol::ServiceRegistry first, second;
  ASSERT_TRUE(build(first));
  ASSERT_TRUE(build(second));
  EXPECT_EQ(module_versions(first), module_versions(second));
}

// A kind that is already present stops the build exactly at its own step:
// the kinds before it are filed, none after it.
TEST(RegistryBuild, StopsAtTheFirstTakenKindInOrder) {
  for (size_t step = 0; step < k_order.size(); ++step) {
    SCOPED_TRACE(k_order[step]);
    protocol::ServiceRegistry registry;
    const auto squatter = std::make_shared<const Squatter>(k_order[step]);
    ASSERT_TRUE(register_service(registry, squatter));
    const auto built = build(registry);
    ASSERT_FALSE(built);
    EXPECT_EQ(built.error(), SimError::make(ErrorCode::invalid,
                                            "empty or duplicate service kind " + k_order[step]));
    std::set<std::string> filed;
    for (const auto& [kind, service] : registry.services) filed.insert(kind);
    EXPECT_EQ(filed, std::set<std::string>(k_order.begin(), k_order.begin() + step + 1));
    EXPECT_EQ(registry.services.at(k_order[step]), squatter);
  }
}

// One computer "host" (node "srv" of the two-computer world) runs a service
// of every kind, each on its own port; "pc" hosts nothing.
protocol::WorldDefinition all_kinds_world() {
  protocol::WorldDefinition d = kernel::testing::two_computer_definition("every-kind");
  uint16_t port = 8000;
  for (const std::string& kind : k_order) {
    protocol::ServiceDefinition s;
    s.id = kind + "-1";
    s.kind = kind;
    s.node = "srv";
    s.domains = {kind + ".test"};
    s.port = port++;
    s.tls = false;
    s.initial_state = Json{{"owner", kind}};
    d.services.push_back(std::move(s));
  }
  return d;
}

Result<kernel::Kernel> build_all_kinds(protocol::WorldDefinition definition) {
  protocol::ServiceRegistry registry;
  ZL_TRY(build(registry));
  return kernel::build_world(std::move(definition), 3, std::move(registry));
}

TEST(ServiceWorld, EveryKindBuildsAndExportsItsModule) {
  auto world = build_all_kinds(all_kinds_world());
  ASSERT_TRUE(world) << world.error().display();
  std::map<std::string, std::string> modules;
  for (const std::string& kind : k_order) {
    modules[kind] = "1";
    const kernel::ServiceInstance& instance = world->state->services.at(kind + "-1");
    EXPECT_EQ(instance.kind, kind);
    // Bare kinds keep their initial state as given; the static site
    // completes its stores around it.
    Json state{{"owner", kind}};
    if (kind == "static-site") {
      state["assets"] = Json::object();
      state["pages"] = Json::object();
      state["records"] = Json::object();
    }
    EXPECT_EQ(*instance.state, state);
  }
  EXPECT_EQ(world->modules, modules);

  const auto exported = json::parse(json::write_text(kernel::checkpoint(*world)));
  ASSERT_TRUE(exported);
  Json expected = Json::object();
  for (const std::string& kind : k_order) expected[kind] = "1";
  EXPECT_EQ(exported->at("modules"), expected);
}

TEST(ServiceWorld, UnknownKindRefusesTheWorld) {
  protocol::WorldDefinition d = all_kinds_world();
  d.services.back().kind = "Wiki";
  const auto world = build_all_kinds(std::move(d));
  ASSERT_FALSE(world);
  EXPECT_EQ(world.error(), SimError::make(ErrorCode::unknown_service, "unregistered service Wiki"));
}

TEST(ServiceWorld, HostOfAServiceCannotBeRemoved) {
  auto world = build_all_kinds(all_kinds_world());
  ASSERT_TRUE(world) << world.error().display();
  const auto definition = world->definition;
  const auto refused = kernel::remove_computer(*world, "box");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(),
            SimError::make(ErrorCode::invalid, "migrate hosted services before removing computer"));
  EXPECT_EQ(*world->definition, *definition);
  EXPECT_TRUE(world->state->computers.contains("box"));

  // A computer that hosts nothing goes.
  EXPECT_TRUE(kernel::remove_computer(*world, "pc"));
  EXPECT_FALSE(world->state->computers.contains("pc"));
}

}  // namespace
}  // namespace zl::registry
