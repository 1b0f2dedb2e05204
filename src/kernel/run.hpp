#pragma once
// The only place simulated time moves: running the queue and the sleeping
// processes forward to a deadline, and waiting for one request's answer.

#include <cstdint>
#include <string_view>

#include "common/error.hpp"
#include "kernel/kernel.hpp"
#include "protocol/http.hpp"

namespace zl::kernel {

// Neither more tasks already due by the deadline, nor more moments in one
// run, than this.
inline constexpr uint64_t k_scheduler_budget = 100000;

// Runs every task and process wake-up due within `duration` microseconds of
// now, one per moment in due order, then sets the clock to the deadline.
// Work done before a failure stays done.
Result<void> run_next_event(Kernel& kernel, uint64_t duration);

// Submits a machine's request and lets the whole world run until its answer
// is back; the answer is taken from the response table.
Result<protocol::HttpResponse> request_and_wait(Kernel& kernel, std::string_view machine,
                                                std::string_view actor,
                                                protocol::HttpRequest request);

// Queued tasks plus live host effects not yet completed.
uint64_t pending_work(const Kernel& kernel);

}  // namespace zl::kernel
