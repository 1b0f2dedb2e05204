#pragma once
// A kernel host with no world behind it, for replaying recorded script runs
// (debug sessions) outside the kernel: network, clock and service operations
// fail with fixed texts, randomness is one fixed value.

#include "computer/shell/exec.hpp"

namespace zl::computer {

inline constexpr uint64_t k_offline_entropy = 0x5eedc0de20260917;

// The failure every offline name lookup and port probe answers.
SimError adapter_unavailable_error();

class OfflineKernelHost final : public shell::KernelHost {
 public:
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
};

}  // namespace zl::computer
