#pragma once
// HTTP between machines and services: submitting a request through the
// network into the scheduler, taking its answer from the response table,
// journalling the network's traces and releasing a process's network
// resources.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/error.hpp"
#include "common/json_fwd.hpp"
#include "kernel/kernel.hpp"
#include "network/network_error.hpp"
#include "protocol/http.hpp"

namespace zl::kernel {

// The network node of a sender: a computer of the current definition sends
// from its node; any other name (a service's node) is taken as a node.
std::string sender_node(const protocol::WorldDefinition& definition, std::string_view name);

// A machine's request. Fails with "not_found", "computer <id>" when the
// current definition has no such computer; nothing is journalled then.
Result<std::string> submit_request(Kernel& kernel, std::string_view machine, std::string_view actor,
                                   protocol::HttpRequest request);

// Resolves the request through the network, journals its traces, and queues
// it for its service; answers the request identifier. A network refusal is
// journalled as "http.rejected" and uses up no identifier.
Result<std::string> submit_http(Kernel& kernel, std::string_view machine, std::string_view actor,
                                protocol::HttpRequest request, std::optional<ReplyTarget> reply);

// The answer to a request, removed from the response table; nullopt while it
// is still on its way; "not_found", "request <id>" when it is neither. A
// delivery that failed gives back its stored error.
Result<std::optional<protocol::HttpResponse>> take_response(Kernel& kernel, std::string_view id);

// Journals every network trace from position `count` on, under the given
// actor, as "network.<kind>" records of the trace's source.
void journal_network_events(Kernel& kernel, size_t count, std::optional<std::string> actor);

// Lets the network drop the listeners, sockets and connections of a process
// that has ended, and journals what that did.
void release_process(Kernel& kernel, std::string_view machine, uint64_t pid);

// The journal form of a network refusal: {"Kind": text}, {"Closed": n}, or the
// bare kind name for the kinds that carry nothing.
Json network_error_to_value(const network::NetworkError& error);

}  // namespace zl::kernel
