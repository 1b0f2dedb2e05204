#pragma once
// What a command line answers (ExecResult) and the host through which the
// shell, its tools and the interpreters reach the world for one command.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.hpp"
#include "computer/computer.hpp"
#include "protocol/http.hpp"

namespace zl::shell {

// The result of one command line.
struct ExecResult {
  std::string stdout;
  std::string stderr;
  std::vector<std::string> open;  // things the line asks the desktop to open
  uint64_t pid = 0;
  int32_t exit_code = 0;
  bool clear = false;
  bool operator==(const ExecResult&) const = default;
};

// What the world lends a machine's shell, tools and interpreters for one
// command. The operations are called by position; keep their order.
class KernelHost {
 public:
  virtual ~KernelHost() = default;
  // 1. Sends a request and waits for its answer; an error as "code: message".
  virtual std::expected<protocol::HttpResponse, std::string> request_text(
      const protocol::HttpRequest& request) = 0;
  // 2. Releases the network resources of a process that has ended.
  virtual void process_exited(uint64_t pid) = 0;
  // 3. Lets simulated time pass; answers the tick reached.
  virtual std::expected<uint64_t, std::string> advance(uint64_t duration_us) = 0;
  // 4. Gives a service's listeners to a process; answers "<node>:<port>".
  virtual std::expected<std::string, std::string> start_service(std::string_view service,
                                                                uint64_t pid) = 0;
  // 5. The machine's next entropy value.
  virtual uint64_t entropy() = 0;
  // 6. The current tick, when a clock is attached.
  virtual std::optional<uint64_t> now() = 0;
  // 7. As request_text, with the engine error itself.
  virtual Result<protocol::HttpResponse> request(const protocol::HttpRequest& request) = 0;
  // 8. Resolves a host name to its addresses.
  virtual Result<std::vector<std::string>> resolve(std::string_view name) = 0;
  // 9. Checks that a TCP port answers; gives the peer's address.
  virtual Result<std::string> tcp_probe(std::string_view host, uint16_t port) = 0;
};

}  // namespace zl::shell
