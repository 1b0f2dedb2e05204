#include "kernel/digest.hpp"

#include "common/digest.hpp"
#include "common/json_writer.hpp"
#include "kernel/checkpoint.hpp"
#include "kernel/machine_value.hpp"
#include "kernel/value.hpp"
#include "network/value.hpp"

namespace zl::kernel {
namespace {

// Feeds the hash one value at a time, so that the text of a large world is
// never held whole: commas and brackets are written here, each element's
// compact text by the writer.
class DigestStream {
 public:
  void raw(std::string_view text) { hash_.update(text); }
  void value(const Json& v) { raw(json::to_text(v)); }
  void key(std::string_view k) {
    json::Writer w;
    w.string(k);
    raw(w.text());
    raw(":");
  }
  std::string finish() { return to_hex(hash_.finish()); }

 private:
  Sha256 hash_;
};

// The network as the digest sees it: without its trace list, which only
// records history, and without the DNS readiness time.
Json network_digest_value(const network::Network& network) {
  Json value = network::to_value(network);
  value.erase("traces");
  value.erase("dns_ready_at");
  return value;
}

}  // namespace

Result<std::string> write_state_json(const Kernel& kernel) {
  const State& state = *kernel.state;
  DigestStream out;
  out.raw("[");
  {
    json::Writer w;
    w.string(k_engine);
    out.raw(w.text());
  }
  out.raw(",");
  out.value(to_value(*kernel.definition));
  out.raw(",");
  Json modules = Json::object();
  for (const auto& [kind, version] : kernel.modules) modules[kind] = version;
  out.value(modules);
  out.raw(",");
  out.value(to_value(state.clock));
  out.raw(",");
  out.value(to_value(state.determinism));
  out.raw(",{");
  bool first = true;
  for (const auto& [id, machine] : state.computers) {
    if (!first) out.raw(",");
    first = false;
    out.key(id);
    out.value(computer_to_value(*machine));
  }
  out.raw("},");
  out.value(network_digest_value(*state.network));
  out.raw(",");
  out.value(services_to_value(state.services));
  out.raw(",");
  out.value(to_value(state.scheduler));
  out.raw(",");
  out.value(responses_to_value(state.responses));
  out.raw(",");
  out.raw(std::to_string(state.events->size()));
  out.raw("]");
  return out.finish();
}

}  // namespace zl::kernel
