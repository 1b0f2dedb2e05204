#pragma once
// The small kernel worlds the kernel benchmarks start from: Ubuntu machines
// with user "alice", and the data files that fill them to a given size.
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "kernel/world.hpp"
#include "protocol/definition.hpp"
#include "protocol/service.hpp"

namespace bench_support {

// Machines named as given at 10.0.0.1, 10.0.0.2, ...
inline zl::protocol::WorldDefinition kernel_definition(std::initializer_list<const char*> machines) {
  zl::protocol::WorldDefinition d;
  d.id = "bench";
  d.profiles.push_back(zl::protocol::OsProfile{"ubuntu", "Ubuntu", "ubuntu", "", true, ""});
  int n = 0;
  for (const char* id : machines) {
    zl::protocol::ComputerDefinition c;
    c.id = id;
    c.profile = "ubuntu";
    c.address = "10.0.0." + std::to_string(++n);
    c.user = "alice";
    d.computers.push_back(std::move(c));
  }
  return d;
}

inline zl::kernel::Kernel build_kernel(std::initializer_list<const char*> machines) {
  auto built = zl::kernel::build_world(kernel_definition(machines), 7, zl::protocol::ServiceRegistry{});
  if (!built) std::abort();
  return std::move(*built);
}

// The bytes of data file `index` of `count` files that share `total` bytes.
inline std::vector<uint8_t> data_file(uint64_t total, int count, int index) {
  const uint64_t size = total / count + (index < static_cast<int>(total % count) ? 1 : 0);
  std::vector<uint8_t> bytes(size);
  for (uint64_t j = 0; j < size; ++j) bytes[j] = static_cast<uint8_t>((j * 31 + index) & 0xff);
  return bytes;
}

}  // namespace bench_support
