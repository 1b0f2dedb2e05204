#pragma once
// The example office world the environment benchmarks start from: the
// definition read from examples/, the service registry, the kernel build
// (seed 7) and the environment wrapper, as World() does it.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "common/codec.hpp"
#include "environment/core/world.hpp"
#include "environment/world/sessions.hpp"
#include "kernel/world.hpp"
#include "protocol/definition.hpp"
#include "services/registry/registry.hpp"

namespace bench_support {

inline const std::string& example_text() {
  static const std::string text = [] {
    // Built in two steps: GCC 12 misreads the one-expression form as an overflow.
    std::string path = ZL_SOURCE_DIR;
    path += "/examples/office_world.json";
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }();
  return text;
}

inline zl::environment::EnvironmentWorld build_example_world() {
  auto definition = zl::json::read_text<zl::protocol::WorldDefinition>(example_text());
  zl::protocol::ServiceRegistry registry;
  if (!definition || !zl::registry::build(registry)) std::abort();
  auto kernel = zl::kernel::build_world(std::move(*definition), 7, registry);
  if (!kernel) std::abort();
  auto world = zl::environment::wrap_kernel(std::move(*kernel));
  world.registry = std::move(registry);
  return world;
}

}  // namespace bench_support
