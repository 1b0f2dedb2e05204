#pragma once
// The machine's shell as the kernel calls it: one command line in, one
// ExecResult out, and the host through which commands reach the world.
//
// This is the smallest shell that keeps the runner's contract (its two
// limits, one process per line, the process released through the host): a
// line is split into words with simple quoting and runs one built-in command
// (echo, pwd, cd, cat, ls, true, false, mkdir, touch). The real shell, with
// its parser, expansions, pipelines and tools, replaces it behind the same
// entry point.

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

inline constexpr uint32_t k_max_depth = 32;
inline constexpr size_t k_max_line_bytes = 65536;

// Runs one command line on the machine at world time `now`. Never fails:
// every error comes back inside the result.
ExecResult run_command_line(computer::Computer& machine, std::string_view line, uint64_t now,
                            KernelHost& host, uint32_t depth, std::optional<std::string> stdin);

// Whether a program name can be run on the machine: a name holding "/"
// that resolves against the working directory, a built-in command (its
// ASCII lower case), or a node found through the machine's PATH (default
// "/bin:/usr/bin"; ";"-separated for the winshell dialect). Reads only.
bool find_in_path(const computer::Computer& machine, std::string_view program);

// Whole-text match of a pattern with "*", "?" and "[...]" (with "!" or "^"
// negation and ranges); "\" makes the next character literal.
bool glob_match(std::string_view pattern, std::string_view text);

}  // namespace zl::shell
