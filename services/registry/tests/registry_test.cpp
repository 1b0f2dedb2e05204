#include "services/registry/registry.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace zl::registry {
namespace {

TEST(RegistryBuild, RegistersServicesOnly) {
  protocol::ServiceRegistry registry;
  const auto built = build(registry);
  ASSERT_TRUE(built) << built.error().display();
  EXPECT_TRUE(registry.applications.empty());
  // Every registered service sits under its own non-empty kind, at a version.
  const auto versions = module_versions(registry);
  EXPECT_EQ(versions.size(), registry.services.size());
  for (const auto& [kind, service] : registry.services) {
    EXPECT_FALSE(kind.empty());
    EXPECT_EQ(service->kind(), kind);
    EXPECT_EQ(versions.at("service:" + kind), service->version());
  }
}

TEST(RegistryBuild, SameContentEveryTime) {
  protocol::ServiceRegistry first, second;
  ASSERT_TRUE(build(first));
  ASSERT_TRUE(build(second));
  EXPECT_EQ(module_versions(first), module_versions(second));
}

}  // namespace
}  // namespace zl::registry
