#pragma once
// A small world for the machine-side kernel tests: computer "pc" (user
// alice, on its own node) and computer "box" (user ops, on node "srv"),
// with one service "api" placed on node "srv".

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "kernel/journal.hpp"
#include "kernel/kernel.hpp"
#include "kernel/world.hpp"
#include "protocol/service.hpp"
#include "tests/support/two_computers.hpp"

namespace zl {
inline void PrintTo(const SimError& e, std::ostream* os) { *os << e.display(); }
}  // namespace zl

namespace zl::kernel::testing {

class PlainService : public protocol::Service {
 public:
  std::string_view kind() const override { return "plain"; }
  Result<Json> init(Json, const protocol::ServiceContext&) const override { return Json::object(); }
  Result<protocol::HttpResponse> handle(Json&, const protocol::ServiceContext&,
                                        const protocol::HttpRequest&) const override {
    return protocol::HttpResponse{};
  }
};

inline protocol::WorldDefinition machine_definition() {
  protocol::WorldDefinition d = two_computer_definition("machines");
  d.computers[0].initial_files["notes.txt"] = "hello\n";
  protocol::ServiceDefinition api;
  api.id = "api";
  api.kind = "plain";
  api.node = "srv";
  api.port = 8080;
  api.tls = false;
  d.services.push_back(api);
  return d;
}

inline Kernel machine_world(uint64_t seed = 7) {
  protocol::ServiceRegistry registry;
  registry.services["plain"] = std::make_shared<PlainService>();
  auto k = build_world(machine_definition(), seed, std::move(registry));
  if (!k) ADD_FAILURE() << k.error().display();
  return std::move(*k);
}

inline const Journal& events(const Kernel& k) { return *k.state->events; }

// The journal records from position `from` on, as JSON values.
inline Json records_since(const Kernel& k, size_t from) {
  Json out = Json::array();
  for (size_t i = from; i < events(k).size(); ++i) out.push_back(to_value(events(k)[i]));
  return out;
}

inline std::string text_of(const std::vector<uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace zl::kernel::testing
