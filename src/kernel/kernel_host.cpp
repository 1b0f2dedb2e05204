#include "kernel/kernel_host.hpp"

#include "kernel/http.hpp"
#include "kernel/journal.hpp"
#include "kernel/run.hpp"
#include "network/network.hpp"

namespace zl::kernel {

namespace {

std::string error_text(const SimError& error) { return error.display(); }

}  // namespace

std::expected<protocol::HttpResponse, std::string> KernelHost::request_text(
    const protocol::HttpRequest& request) {
  auto response = request_and_wait(kernel_, machine_, actor_, request);
  if (!response) return std::unexpected(error_text(response.error()));
  return std::move(*response);
}

void KernelHost::process_exited(uint64_t pid) { release_process(kernel_, machine_, pid); }

std::expected<uint64_t, std::string> KernelHost::advance(uint64_t duration_us) {
  if (auto ran = run_next_event(kernel_, duration_us); !ran) {
    return std::unexpected(error_text(ran.error()));
  }
  return kernel_.state->clock.tick;
}

std::expected<std::string, std::string> KernelHost::start_service(std::string_view service,
                                                                  uint64_t pid) {
  const std::string node = sender_node(*kernel_.definition, machine_);
  const protocol::ServiceDefinition* placed = nullptr;
  for (const protocol::ServiceDefinition& s : kernel_.definition->services) {
    if (s.id == service && s.node == node) {
      placed = &s;
      break;
    }
  }
  if (placed == nullptr) {
    return std::unexpected("service " + std::string(service) + " is not placed on " + machine_);
  }
  // Copied out: the definition is shared and the network is changed next.
  const protocol::ServiceDefinition definition = *placed;
  if (auto bound = network::bind_service(kernel_.state.mut().network.mut(), definition, pid);
      !bound) {
    return std::unexpected(network::transport_error(bound.error()));
  }
  journal_append(kernel_, "service.started", machine_, actor_,
                 Json{{"pid", pid}, {"service", definition.id}});
  return definition.node + ":" + std::to_string(definition.port);
}

uint64_t KernelHost::entropy() {
  return kernel_.state.mut().determinism.draw("computer/" + machine_ + "/entropy");
}

std::optional<uint64_t> KernelHost::now() { return kernel_.state->clock.tick; }

Result<protocol::HttpResponse> KernelHost::request(const protocol::HttpRequest& request) {
  return request_and_wait(kernel_, machine_, actor_, request);
}

Result<std::vector<std::string>> KernelHost::resolve(std::string_view name) {
  const std::string node = sender_node(*kernel_.definition, machine_);
  const size_t before = kernel_.state->network->traces.size();
  const uint64_t now = kernel_.state->clock.tick;
  auto addresses = network::resolve_name(kernel_.state.mut().network.mut(), node, name, now);
  journal_network_events(kernel_, before, actor_);
  if (!addresses) return std::unexpected(network::to_sim_error(addresses.error()));
  return std::move(*addresses);
}

Result<std::string> KernelHost::tcp_probe(std::string_view host, uint16_t port) {
  const std::string node = sender_node(*kernel_.definition, machine_);
  const size_t before = kernel_.state->network->traces.size();
  const uint64_t now = kernel_.state->clock.tick;
  auto probed = network::tcp_probe(kernel_.state.mut().network.mut(), node, host, port, now);
  journal_network_events(kernel_, before, actor_);
  if (!probed) return std::unexpected(network::to_sim_error(probed.error()));
  return std::move(probed->address);
}

}  // namespace zl::kernel
