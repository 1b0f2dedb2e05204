#pragma once
// A small world shared by the engine fuzz targets: one desktop machine and a
// session granted every action family, built once per process.
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "module/engine.hpp"

namespace zl::fuzz {

inline constexpr std::string_view k_definition = R"({
  "id": "w",
  "profiles": [{"id": "p", "family": "ubuntu"}, {"id": "q", "family": "macos", "home": "/Users/{user}"}],
  "computers": [
    {"id": "m1", "profile": "p", "address": "10.0.0.2", "user": "ada",
     "initial_files": {"/home/ada/notes.txt": "one\ntwo\n"},
     "initial_binary_files": {"/home/ada/blob": "/wBB"},
     "installed_apps": ["terminal", "editor", "files"]},
    {"id": "m2", "profile": "q", "address": "10.0.0.3", "user": "bob"}
  ],
  "network": {"links": [{"from": "m1", "to": "m2", "latency_us": 500}]}
})";

inline constexpr std::string_view k_config = R"({
  "actor": "fuzz", "machines": ["m1", "m2"],
  "actions": ["terminal.v1", "filesystem.v1", "http.v1", "keyboard.v1", "pointer.v1",
              "application.v1", "browser.v1"],
  "observations": ["semantic.v1", "terminal.v1", "filesystem.v1", "pixels.v1"],
  "action_budget": 64
})";

// Any failure here is a fault in the fixture, not in the input.
template <class T>
T must(T value) {
  if (!value) std::abort();
  return value;
}

struct Fixture {
  std::shared_ptr<module::WorldState> world;
  std::shared_ptr<const module::SnapshotRecord> start;
  std::string session;

  Fixture() {
    auto definition = must(module::read_definition(k_definition));
    world = *must(module::build_world(**definition, 0));
    auto config = must(module::read_config(k_config));
    session = *must(module::open_session(*world, **config));
    start = module::snapshot(*world);
  }

  // A world of its own for one input, forked from the same starting point.
  std::shared_ptr<module::WorldState> fresh() const { return *must(module::fork(*world, *start)); }
};

inline const Fixture& fixture() {
  static const Fixture f;
  return f;
}

}  // namespace zl::fuzz
