// Moving the network's clock: expiring DNS answers and delivering stream
// bytes whose time has come.

#include <algorithm>

#include "network/network.hpp"

namespace zl::network {

void Network::advance(uint64_t now) {
  current_time = std::max(current_time, now);
  std::erase_if(cache, [&](const auto& entry) { return entry.second.expires <= now; });
  std::deque<PendingStream> waiting;
  for (PendingStream& stream : pending_streams) {
    if (stream.ready_at > now) {
      waiting.push_back(std::move(stream));
      continue;
    }
    const auto found = connections.find(stream.id);
    if (found == connections.end()) continue;  // the connection is gone: drop the bytes
    std::deque<uint8_t>& queue =
        stream.from_server ? found->second.incoming : found->second.outgoing;
    queue.insert(queue.end(), stream.bytes.begin(), stream.bytes.end());
  }
  pending_streams = std::move(waiting);
}

}  // namespace zl::network
