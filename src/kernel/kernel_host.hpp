#pragma once
// The host the kernel lends a machine's shell, tools and interpreters for one
// terminal command: it holds the machine id, the actor and the kernel, and
// everything done through it is journalled under that machine and actor.
// While it lives the machine's record is out of the computer table, so the
// operations find the machine's network node through the world definition.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "computer/shell/exec.hpp"
#include "kernel/kernel.hpp"

namespace zl::kernel {

class KernelHost final : public shell::KernelHost {
 public:
  KernelHost(Kernel& kernel, std::string machine, std::string actor)
      : kernel_(kernel), machine_(std::move(machine)), actor_(std::move(actor)) {}

  std::expected<protocol::HttpResponse, std::string> request_text(
      const protocol::HttpRequest& request) override;
  void process_exited(uint64_t pid) override;
  std::expected<uint64_t, std::string> advance(uint64_t duration_us) override;
  std::expected<std::string, std::string> start_service(std::string_view service,
                                                        uint64_t pid) override;
  uint64_t entropy() override;
  std::optional<uint64_t> now() override;
  Result<protocol::HttpResponse> request(const protocol::HttpRequest& request) override;
  Result<std::vector<std::string>> resolve(std::string_view name) override;
  Result<std::string> tcp_probe(std::string_view host, uint16_t port) override;

  const std::string& machine() const { return machine_; }
  const std::string& actor() const { return actor_; }

 private:
  Kernel& kernel_;
  std::string machine_;
  std::string actor_;
};

}  // namespace zl::kernel
