#pragma once
// The world's history as the kernel journalled it.

#include <vector>

#include "environment/environment.hpp"
#include "kernel/journal.hpp"

namespace zl::environment {

// A copy of every record of the kernel's event journal, in journal order.
std::vector<kernel::EventRecord> trajectory(const EnvironmentWorld& world);

}  // namespace zl::environment
