#include "computer/offline_host.hpp"

namespace zl::computer {

namespace {
constexpr std::string_view k_network_unavailable = "network adapter unavailable";
}

SimError adapter_unavailable_error() {
  return SimError::make(ErrorCode::unavailable, std::string(k_network_unavailable));
}

std::expected<protocol::HttpResponse, std::string> OfflineKernelHost::request_text(
    const protocol::HttpRequest&) {
  return std::unexpected(std::string(k_network_unavailable));
}

void OfflineKernelHost::process_exited(uint64_t) {}

std::expected<uint64_t, std::string> OfflineKernelHost::advance(uint64_t) {
  return std::unexpected(std::string("clock adapter unavailable"));
}

std::expected<std::string, std::string> OfflineKernelHost::start_service(std::string_view,
                                                                         uint64_t) {
  return std::unexpected(std::string("service adapter unavailable"));
}

uint64_t OfflineKernelHost::entropy() { return k_offline_entropy; }

std::optional<uint64_t> OfflineKernelHost::now() { return std::nullopt; }

Result<protocol::HttpResponse> OfflineKernelHost::request(const protocol::HttpRequest&) {
  return fail(ErrorCode::network, std::string(k_network_unavailable));
}

Result<std::vector<std::string>> OfflineKernelHost::resolve(std::string_view) {
  return std::unexpected(adapter_unavailable_error());
}

Result<std::string> OfflineKernelHost::tcp_probe(std::string_view, uint16_t) {
  return std::unexpected(adapter_unavailable_error());
}

}  // namespace zl::computer
