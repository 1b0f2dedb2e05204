#include "kernel/digest_stream.hpp"

#include <algorithm>
#include <initializer_list>
#include <string_view>

#include "kernel/checkpoint.hpp"
#include "kernel/checkpoint_json.hpp"
#include "kernel/value.hpp"

namespace zl::kernel {
namespace {

// A record in key order without the named fields.
template <class T>
void write_record_except(json::Writer& out, const T& value,
                         std::initializer_list<std::string_view> left_out) {
  const json::RecordInfo<T>& info = json_record(static_cast<const T*>(nullptr));
  out.begin_object();
  for (const size_t i : json::sorted_fields(info)) {
    const json::Field<T>& field = info.fields[i];
    if (std::find(left_out.begin(), left_out.end(), field.name) != left_out.end()) continue;
    json::write_field(out, value, field);
  }
  out.end_object();
}

template <class T>
void write(json::Writer& out, const T& value) {
  json::Codec<T>::write(out, value);
}

}  // namespace

void write_state_beginning(const Kernel& kernel, json::TextSink& sink) {
  json::Writer out(sink);
  out.set_sorted_keys(true);
  out.begin_array();
  out.string(k_engine);
  // The definition holds file contents as text, never as byte arrays, so
  // its value form stays small.
  out.value(to_value(*kernel.definition));
  write(out, kernel.modules);
  out.flush();
}

void write_state_rest(const Kernel& kernel, json::TextSink& sink) {
  const State& state = *kernel.state;
  // The rest continues the array the beginning opened.
  sink.write(",");
  json::Writer out(sink);
  out.set_sorted_keys(true);
  write(out, state.clock);
  write(out, state.determinism);
  write(out, state.computers);
  // the trace list only grows and the DNS readiness time is scratch
  write_record_except(out, *state.network, {"traces", "dns_ready_at"});
  write(out, state.services);
  write(out, state.scheduler);
  write(out, state.responses);
  out.u64(state.events->size());
  out.end_array();
  out.flush();
}

void write_state_text(const Kernel& kernel, json::TextSink& sink) {
  write_state_beginning(kernel, sink);
  write_state_rest(kernel, sink);
}

}  // namespace zl::kernel
