#include "kernel/digest_stream.hpp"

#include <algorithm>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "kernel/checkpoint.hpp"
#include "kernel/machine_stream.hpp"
#include "kernel/network_stream.hpp"
#include "kernel/value.hpp"

// Every record below writes its keys in ascending byte order by hand: that is
// the order in which the value form's objects print them.

namespace zl::kernel {

namespace {

void number_map(JsonStream& out, const std::map<std::string, uint64_t>& map) {
  out.begin_object();
  for (const auto& [k, v] : map) {
    out.key(k);
    out.u64(v);
  }
  out.end_object();
}

void error(JsonStream& out, const SimError& e) {
  out.begin_object();
  out.key("code");
  out.string(e.code_text());
  out.key("message");
  out.string(e.message);
  if (e.reason) {
    out.key("reason");
    out.string(*e.reason);
  }
  out.end_object();
}

void request(JsonStream& out, const protocol::HttpRequest& r) {
  out.begin_object();
  out.key("body");
  out.bytes(r.body);
  out.key("headers");
  write_text_map(out, r.headers);
  out.key("method");
  out.string(r.method);
  out.key("url");
  out.string(r.url);
  out.end_object();
}

void response(JsonStream& out, const protocol::HttpResponse& r) {
  out.begin_object();
  out.key("body");
  out.bytes(r.body);
  out.key("headers");
  write_text_map(out, r.headers);
  out.key("status");
  out.u64(r.status);
  out.end_object();
}

void exchange(JsonStream& out, const protocol::HttpExchange& result) {
  out.begin_object();
  if (result) {
    out.key("Ok");
    response(out, *result);
  } else {
    out.key("Err");
    error(out, result.error());
  }
  out.end_object();
}

void resolved(JsonStream& out, const network::ResolvedRequest& r) {
  out.begin_object();
  out.key("address");
  out.string(r.address);
  out.key("destination");
  out.string(r.destination);
  out.key("port");
  out.u64(r.port);
  out.key("ready_at");
  out.u64(r.ready_at);
  out.key("service_id");
  out.string(r.service_id);
  out.key("source");
  out.string(r.source);
  out.end_object();
}

void pending(JsonStream& out, const PendingHttp& p) {
  out.begin_object();
  out.key("actor");
  out.string(p.actor);
  out.key("id");
  out.string(p.id);
  out.key("machine");
  out.string(p.machine);
  out.key("reply");
  if (p.reply) {
    out.begin_object();
    out.key("service");
    out.string(p.reply->service);
    out.key("token");
    out.string(p.reply->token);
    out.end_object();
  } else {
    out.null();
  }
  out.key("request");
  request(out, p.request);
  out.key("resolved");
  resolved(out, p.resolved);
  out.end_object();
}

void effect_result(JsonStream& out, const protocol::ServiceEffectResult& result) {
  out.begin_object();
  if (const auto* http = std::get_if<protocol::effect_result::Http>(&result)) {
    out.key("kind");
    out.string("http");
    out.key("result");
    exchange(out, http->result);
  } else {
    out.key("data");
    out.value(std::get<protocol::effect_result::Timer>(result).data);
    out.key("kind");
    out.string("timer");
  }
  out.end_object();
}

void task_value(JsonStream& out, const Task& task) {
  out.begin_object();
  std::visit(
      [&out](const auto& t) {
        using T = std::decay_t<decltype(t)>;
        if constexpr (std::is_same_v<T, task::Http>) {
          out.key("Http");
          pending(out, t.pending);
        } else if constexpr (std::is_same_v<T, task::Delivery>) {
          out.key("Delivery");
          out.begin_object();
          out.key("pending");
          pending(out, t.pending);
          out.key("result");
          exchange(out, t.result);
          out.end_object();
        } else {
          out.key("Callback");
          out.begin_object();
          out.key("actor");
          out.string(t.actor);
          out.key("result");
          effect_result(out, t.result);
          out.key("service");
          out.string(t.service);
          out.key("source");
          out.string(t.source);
          out.key("token");
          out.string(t.token);
          out.end_object();
        }
      },
      task);
  out.end_object();
}

}  // namespace

void write_scheduler(JsonStream& out, const Scheduler& scheduler) {
  // keyed by the decimal due time, which sorts as text ("10" before "9")
  std::vector<std::pair<std::string, const std::deque<Scheduled>*>> buckets;
  buckets.reserve(scheduler.queue.size());
  for (const auto& [due, bucket] : scheduler.queue)
    buckets.emplace_back(std::to_string(due), &bucket);
  std::sort(buckets.begin(), buckets.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  out.begin_object();
  out.key("next_sequence");
  out.u64(scheduler.next_sequence);
  out.key("queue");
  out.begin_object();
  for (const auto& [due, bucket] : buckets) {
    out.key(due);
    out.begin_array();
    for (const Scheduled& s : *bucket) {
      out.begin_object();
      out.key("due");
      out.u64(s.due);
      out.key("phase");
      out.u64(s.phase);
      out.key("sequence");
      out.u64(s.sequence);
      out.key("value");
      task_value(out, s.value);
      out.end_object();
    }
    out.end_array();
  }
  out.end_object();
  out.end_object();
}

void write_responses(JsonStream& out,
                     const std::map<std::string, protocol::HttpExchange>& responses) {
  out.begin_object();
  for (const auto& [id, result] : responses) {
    out.key(id);
    exchange(out, result);
  }
  out.end_object();
}

void write_services(JsonStream& out, const std::map<std::string, ServiceInstance>& services) {
  out.begin_object();
  for (const auto& [id, instance] : services) {
    out.key(id);
    out.begin_object();
    out.key("kind");
    out.string(instance.kind);
    out.key("seed");
    out.u64(instance.seed);
    out.key("state");
    out.value(*instance.state);
    out.end_object();
  }
  out.end_object();
}

void write_state_text(const Kernel& kernel, TextSink& sink) {
  const State& state = *kernel.state;
  JsonStream out(sink);
  out.begin_array();
  out.string(k_engine);
  // The definition holds file contents as text, never as byte arrays, so
  // its value form stays small.
  out.value(to_value(*kernel.definition));
  write_text_map(out, kernel.modules);
  out.begin_object();
  out.key("tick");
  out.u64(state.clock.tick);
  out.end_object();
  out.begin_object();
  out.key("ids");
  number_map(out, state.determinism.ids);
  out.key("seed");
  out.u64(state.determinism.seed);
  out.key("streams");
  number_map(out, state.determinism.streams);
  out.end_object();
  write_computers(out, state.computers);
  write_network_digest(out, *state.network);
  write_services(out, state.services);
  write_scheduler(out, state.scheduler);
  write_responses(out, state.responses);
  out.u64(state.events->size());
  out.end_array();
  out.flush();
}

}  // namespace zl::kernel
