#pragma once
// The JSON value form of the kernel's records, used by inspection and by
// journal data: the parse of each record's own JSON text, so it holds what
// the checkpoint holds and what the digest hashes. Objects order their keys
// by bytes; integers stay exact; bytes become arrays of 0..255; maps keyed
// by integers use the decimal text as key.

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.hpp"
#include "common/json_fwd.hpp"
#include "kernel/pending_http.hpp"
#include "kernel/task.hpp"
#include "protocol/definition.hpp"
#include "protocol/http.hpp"
#include "protocol/service.hpp"

namespace zl::kernel {

struct Clock;
struct Scheduled;
struct Scheduler;
struct ServiceInstance;

Json bytes_to_value(std::span<const uint8_t> bytes);
// {name: text}, the form of a data variant that carries one text.
Json variant_text_to_value(std::string_view name, std::string_view text);

Json to_value(const SimError& error);
Json to_value(const protocol::HttpRequest& request);
Json to_value(const protocol::HttpResponse& response);
// {"Ok": response} or {"Err": error}.
Json result_to_value(const protocol::HttpExchange& result);
Json responses_to_value(const std::map<std::string, protocol::HttpExchange>& responses);

Json to_value(const network::ResolvedRequest& resolved);
Json to_value(const ReplyTarget& reply);
Json to_value(const PendingHttp& pending);
Json to_value(const protocol::ServiceEffectResult& result);
Json to_value(const Task& task);
Json to_value(const Scheduled& entry);
Json to_value(const Scheduler& scheduler);

Json to_value(const Clock& clock);
Json services_to_value(const std::map<std::string, ServiceInstance>& services);
// The world definition with the keys and omissions of its JSON text.
Json to_value(const protocol::WorldDefinition& definition);

}  // namespace zl::kernel
