#pragma once
// The kernel's contribution to the world's state hash: SHA-256 over the
// compact JSON text of a fixed selection of the kernel state.

#include <string>

#include "common/error.hpp"
#include "kernel/kernel.hpp"

namespace zl::kernel {

// 64 lower-case hexadecimal digits. The journal enters only by its length;
// the network's traces and DNS readiness time are left out.
Result<std::string> write_state_json(const Kernel& kernel);

}  // namespace zl::kernel
