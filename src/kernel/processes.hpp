#pragma once
// Processes that the environment starts and ends on a machine outside the
// shell: applications it launches and work it tears down. They run as the
// machine's user, as children of init.

#include <cstdint>
#include <string_view>

#include "common/error.hpp"
#include "kernel/kernel.hpp"

namespace zl::kernel {

// Starts a process for the command line; its resident memory is the
// command's model plus `extra_rss_bytes`, held at the u64 maximum.
Result<uint64_t> spawn_process(Kernel& kernel, std::string_view machine, std::string_view command,
                               uint64_t extra_rss_bytes);
// Ends and reaps the process when the table holds it, then always releases
// its network resources. Only an unknown machine fails.
Result<void> terminate_process(Kernel& kernel, std::string_view machine, uint64_t pid);
// True while the machine holds the process Running, Sleeping or Stopped.
bool process_running(const Kernel& kernel, std::string_view machine, uint64_t pid);

}  // namespace zl::kernel
