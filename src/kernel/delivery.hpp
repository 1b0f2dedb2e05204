#pragma once
// What each queued task does when the scheduler runs it: a request reaches
// its service, an answer reaches its sender, a callback reaches a service.
// All run with the clock already at the task's tick; an error ends the run.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.hpp"
#include "kernel/kernel.hpp"
#include "protocol/service.hpp"

namespace zl::kernel {

// A service may ask for at most this many effects in one answer.
inline constexpr size_t k_max_service_effects = 1024;

// Hands the request to its service, applies the effects of an accepted
// answer, and queues the answer (or the failure) back to the sender.
Result<void> deliver_http(Kernel& kernel, const PendingHttp& pending);

// Journals the completion, then files the result in the response table or,
// for a service's own request, queues it back to that service.
Result<void> deliver_answer(Kernel& kernel, const PendingHttp& pending,
                            const protocol::HttpExchange& result);

// Gives a service the result of an effect it asked for. A service that fails
// or breaks a limit is journalled ("service.callback_failed") and keeps its
// state; the run goes on.
Result<void> run_callback(Kernel& kernel, const std::string& service, const std::string& actor,
                          const std::string& source, const std::string& token,
                          const protocol::ServiceEffectResult& result);

// Carries out a service's effects in order, from the service's node.
Result<void> apply_service_effects(Kernel& kernel, std::string_view service_id,
                                   std::string_view actor,
                                   std::vector<protocol::ServiceEffect> effects);

}  // namespace zl::kernel
