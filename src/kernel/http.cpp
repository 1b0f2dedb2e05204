#include "kernel/http.hpp"

#include "network/value.hpp"

#include <utility>

#include "kernel/journal.hpp"
#include "kernel/value.hpp"
#include "network/network.hpp"
#include "protocol/http.hpp"

namespace zl::kernel {
namespace {

Json trace_to_value(const network::NetworkTrace& trace) {
  Json out = Json::object();
  out["sequence"] = trace.sequence;
  out["tick"] = trace.tick;
  out["source"] = trace.source;
  out["destination"] = trace.destination;
  out["kind"] = trace.kind;
  out["detail"] = trace.detail;
  return out;
}

size_t trace_count(const Kernel& kernel) { return kernel.state->network->traces.size(); }

}  // namespace

std::string sender_node(const protocol::WorldDefinition& definition, std::string_view name) {
  for (const protocol::ComputerDefinition& c : definition.computers) {
    if (c.id == name) return std::string(node_name(c));
  }
  return std::string(name);
}

Json network_error_to_value(const network::NetworkError& error) {
  return network::error_to_value(error);
}

Result<std::string> submit_request(Kernel& kernel, std::string_view machine, std::string_view actor,
                                   protocol::HttpRequest request) {
  bool known = false;
  for (const protocol::ComputerDefinition& c : kernel.definition->computers) {
    known = known || c.id == machine;
  }
  if (!known) return fail(ErrorCode::not_found, "computer " + std::string(machine));
  return submit_http(kernel, machine, actor, std::move(request), std::nullopt);
}

Result<std::string> submit_http(Kernel& kernel, std::string_view machine, std::string_view actor,
                                protocol::HttpRequest request, std::optional<ReplyTarget> reply) {
  const std::string node = sender_node(*kernel.definition, machine);
  const size_t traces_before = trace_count(kernel);

  auto resolved = [&] {
    State& state = kernel.state.mut();
    return network::parse_request_url(state.network.mut(), node, request, state.clock.tick);
  }();
  journal_network_events(kernel, traces_before, std::string(actor));

  if (!resolved) {
    Json data = Json::object();
    data["request"] = protocol::request_to_value(request, protocol::BodyForm::bytes);
    data["error"] = network_error_to_value(resolved.error());
    journal_append(kernel, "http.rejected", std::string(machine), std::string(actor),
                   std::move(data));
    return std::unexpected(network::to_sim_error(resolved.error()));
  }

  State& state = kernel.state.mut();
  std::string id = ZL_TRY(state.determinism.next_id("http"));

  const uint64_t due = resolved->ready_at;
  // The journal keeps the body as bytes; it reads back as the same numbers.
  Json request_value = protocol::request_to_value(request, protocol::BodyForm::bytes);
  PendingHttp pending{id,
                      std::string(machine),
                      std::string(actor),
                      std::move(request),
                      std::move(*resolved),
                      std::move(reply)};
  ZL_TRY(state.scheduler.schedule(state.clock.tick, due, k_phase_http, task::Http{std::move(pending)}));

  Json data = Json::object();
  data["id"] = id;
  data["request"] = std::move(request_value);
  data["due"] = due;
  journal_append(kernel, "http.submitted", std::string(machine), std::string(actor),
                 std::move(data));
  return id;
}

Result<std::optional<protocol::HttpResponse>> take_response(Kernel& kernel, std::string_view id) {
  const std::string key(id);
  State& state = kernel.state.mut();
  if (auto it = state.responses.find(key); it != state.responses.end()) {
    protocol::HttpExchange result = std::move(it->second);
    state.responses.erase(it);
    if (!result) return std::unexpected(std::move(result).error());
    return std::optional<protocol::HttpResponse>(std::move(*result));
  }
  if (kernel.external_pending.contains(key)) return std::optional<protocol::HttpResponse>();
  for (const auto& [due, bucket] : state.scheduler.queue) {
    for (const Scheduled& entry : bucket) {
      const PendingHttp* pending = task_request(entry.value);
      if (pending != nullptr && pending->id == key) return std::optional<protocol::HttpResponse>();
    }
  }
  return fail(ErrorCode::not_found, "request " + key);
}

void journal_network_events(Kernel& kernel, size_t count, std::optional<std::string> actor) {
  // Indexed afresh each time: appending to the journal may copy the state.
  for (size_t i = count; i < trace_count(kernel); ++i) {
    const network::NetworkTrace& trace = kernel.state->network->traces[i];
    Json data = trace_to_value(trace);
    std::string kind = "network." + trace.kind;
    std::string source = trace.source;
    journal_append(kernel, kind, std::move(source), actor, std::move(data));
  }
}

void release_process(Kernel& kernel, std::string_view machine, uint64_t pid) {
  const std::string node = sender_node(*kernel.definition, machine);
  const size_t traces_before = trace_count(kernel);
  {
    State& state = kernel.state.mut();
    network::process_cleanup(state.network.mut(), node, pid, state.clock.tick);
  }
  journal_network_events(kernel, traces_before, std::nullopt);
}

}  // namespace zl::kernel
