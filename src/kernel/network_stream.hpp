#pragma once
// The network as the kernel digest sees it, written straight to a JSON
// stream: the text of network::to_value without "traces" and
// "dns_ready_at", with connection and datagram bytes never becoming JSON
// values.

#include "kernel/json_stream.hpp"
#include "network/network.hpp"

namespace zl::kernel {

// The eight keys cache, config, connections, current_time, datagrams,
// next_id, pending_streams and rng.
void write_network_digest(JsonStream& out, const network::Network& network);

}  // namespace zl::kernel
