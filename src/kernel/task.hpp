#pragma once
// What a queued scheduler entry does when it runs, and its phase: requests
// reaching a service (1) run before answers reaching their senders (2), and
// both before callbacks into services (3) due at the same tick.

#include <cstdint>
#include <string>
#include <variant>

#include "common/codec_fwd.hpp"
#include "kernel/pending_http.hpp"
#include "protocol/service.hpp"

namespace zl::kernel {

namespace task {
struct Http {
  PendingHttp pending;
};
struct Delivery {
  PendingHttp pending;
  protocol::HttpExchange result;
};
ZL_JSON_DECLARE(Delivery);
struct Callback {
  std::string service;
  std::string actor;
  std::string source;
  std::string token;
  protocol::ServiceEffectResult result;
};
ZL_JSON_DECLARE(Callback);
}  // namespace task

using Task = std::variant<task::Http, task::Delivery, task::Callback>;

inline constexpr uint16_t k_phase_http = 1;
inline constexpr uint16_t k_phase_delivery = 2;
inline constexpr uint16_t k_phase_callback = 3;

// The request a task carries, for `Http` and `Delivery`; null for callbacks.
const PendingHttp* task_request(const Task& t);

}  // namespace zl::kernel
