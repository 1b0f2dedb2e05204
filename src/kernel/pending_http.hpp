#pragma once
// An HTTP request on its way through the kernel, and the answer it gets.

#include <optional>
#include <string>

#include "common/codec_fwd.hpp"
#include "common/error.hpp"
#include "network/network.hpp"
#include "protocol/http.hpp"

namespace zl::kernel {

// Where the answer to a service's own request goes back to.
struct ReplyTarget {
  std::string service;
  std::string token;
  bool operator==(const ReplyTarget&) const = default;
};
ZL_JSON_DECLARE(ReplyTarget);

struct PendingHttp {
  std::string id;       // "http:<n>"
  std::string machine;  // sender as the caller named it
  std::string actor;
  protocol::HttpRequest request;
  network::ResolvedRequest resolved;
  std::optional<ReplyTarget> reply;  // absent for requests of machines
};
ZL_JSON_DECLARE(PendingHttp);

}  // namespace zl::kernel
