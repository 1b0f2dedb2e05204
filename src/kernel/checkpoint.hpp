#pragma once
// A captured kernel: the definitions and state it held, shared rather than
// copied, and the checks a capture must pass before a kernel adopts it.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "common/cow.hpp"
#include "common/error.hpp"
#include "kernel/kernel.hpp"

namespace zl::kernel {

// The engine identifier carried by checkpoints, the digest and inspection.
inline constexpr std::string_view k_engine = "zephyrlattice/0.1.2";
inline constexpr uint32_t k_checkpoint_version = 1;

struct Snapshot {
  uint32_t version = k_checkpoint_version;
  std::string engine{k_engine};
  Cow<protocol::WorldDefinition> definition;
  std::optional<Cow<protocol::WorldDefinition>> baseline;  // absent: compare by `definition`
  std::map<std::string, std::string> modules;
  Cow<State> state;
  bool external_pending = false;  // live host effects existed when it was taken
};

// Shares the kernel's definitions and state; copies only the module table.
Snapshot checkpoint(const Kernel& kernel);

// Whether `snapshot` may be adopted by `kernel`: the first failing check, in
// a fixed order, or nothing. Reads only.
Result<void> check_checkpoint(const Kernel& kernel, const Snapshot& snapshot);

// A new kernel running the checkpoint's definition and state, with this
// kernel's baseline, registry and modules. This kernel is not changed.
Result<Kernel> from_checkpoint(const Kernel& kernel, const Snapshot& snapshot);

}  // namespace zl::kernel
