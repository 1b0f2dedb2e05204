#pragma once
// Shared pieces of the machine benchmarks: one plain machine to run tools on
// and the deterministic generator their texts are drawn from.

#include <cstdint>
#include <cstdlib>

#include "computer/computer.hpp"

namespace zl::bench {

// A machine "pc1" of user "alice"; a benchmark cannot go on without it.
inline computer::Computer plain_machine() {
  protocol::ComputerDefinition d;
  d.id = "pc1";
  d.user = "alice";
  protocol::OsProfile p;
  p.family = "ubuntu";
  auto made = computer::Computer::create(d, p);
  if (!made) std::abort();
  return std::move(*made);
}

// xorshift64: fixed texts from a fixed seed.
inline uint64_t next_random(uint64_t& x) {
  x ^= x << 13;
  x ^= x >> 7;
  x ^= x << 17;
  return x;
}

}  // namespace zl::bench
