#include "kernel/checkpoint_json.hpp"

#include <charconv>
#include <deque>
#include <set>
#include <type_traits>
#include <utility>
#include <variant>

#include "computer/computer.hpp"
#include "kernel/kernel.hpp"
#include "network/network.hpp"

// Text forms of the records a checkpoint holds. They are the forms of the
// value writers (integer-keyed maps under decimal text keys, bytes as arrays
// of numbers, sets as ascending arrays, tagged variants as single-key
// objects) with every record's keys in declared order.

// ---- kernel state -------------------------------------------------------------

namespace zl::kernel {
namespace {

// The error record as its text form has it; the reason only when present.
struct ErrorForm {
  std::string code;
  std::string message;
  std::optional<std::string> reason;
};
ZL_JSON_RECORD(ErrorForm, "SimError", field<&ErrorForm::code>("code", required),
               field<&ErrorForm::message>("message", required),
               field<&ErrorForm::reason>("reason", optional, if_present))

// Opens {"Tag": and leaves the reader at the payload.
bool open_variant(json::Reader& r, std::string& tag, std::string_view expectation) {
  if (r.peek() != '{') return r.invalid_type(expectation);
  if (!r.enter()) return false;
  r.bump();
  bool first = true, has = false;
  if (!r.map_next_key(first, has, tag)) return false;
  if (!has) return r.fail("expected value");
  return r.map_colon();
}

bool close_variant(json::Reader& r) {
  if (!r.map_end()) return false;
  r.leave();
  return true;
}

}  // namespace

ZL_JSON_RECORD(Clock, "Clock", field<&Clock::tick>("tick", required))
ZL_JSON_RECORD(Determinism, "Determinism", field<&Determinism::seed>("seed", required),
               field<&Determinism::streams>("streams", required),
               field<&Determinism::ids>("ids", required))
ZL_JSON_RECORD(ServiceInstance, "ServiceInstance", field<&ServiceInstance::kind>("kind", required),
               field<&ServiceInstance::seed>("seed", required),
               field<&ServiceInstance::state>("state", required))
ZL_JSON_RECORD(ReplyTarget, "ReplyTarget", field<&ReplyTarget::service>("service", required),
               field<&ReplyTarget::token>("token", required))
ZL_JSON_RECORD(PendingHttp, "PendingHttp", field<&PendingHttp::id>("id", required),
               field<&PendingHttp::machine>("machine", required),
               field<&PendingHttp::actor>("actor", required),
               field<&PendingHttp::request>("request", required),
               field<&PendingHttp::resolved>("resolved", required),
               field<&PendingHttp::reply>("reply"))

namespace task {
ZL_JSON_RECORD(Delivery, "Delivery", field<&Delivery::pending>("pending", required),
               field<&Delivery::result>("result", required))
ZL_JSON_RECORD(Callback, "Callback", field<&Callback::service>("service", required),
               field<&Callback::actor>("actor", required),
               field<&Callback::source>("source", required),
               field<&Callback::token>("token", required),
               field<&Callback::result>("result", required))
}  // namespace task

ZL_JSON_RECORD(Scheduled, "Scheduled", field<&Scheduled::due>("due", required),
               field<&Scheduled::phase>("phase", required),
               field<&Scheduled::sequence>("sequence", required),
               field<&Scheduled::value>("value", required))
ZL_JSON_RECORD(Scheduler, "Scheduler", field<&Scheduler::next_sequence>("next_sequence", required),
               field<&Scheduler::queue>("queue", required))
ZL_JSON_RECORD(EventRecord, "EventRecord", field<&EventRecord::sequence>("sequence", required),
               field<&EventRecord::tick>("tick", required),
               field<&EventRecord::kind>("kind", required), field<&EventRecord::machine>("machine"),
               field<&EventRecord::actor>("actor"), field<&EventRecord::data>("data", required))
ZL_JSON_RECORD(State, "State", field<&State::clock>("clock", required),
               field<&State::determinism>("determinism", required),
               field<&State::computers>("computers", required),
               field<&State::network>("network", required),
               field<&State::services>("services", required),
               field<&State::scheduler>("scheduler", required),
               field<&State::responses>("responses", required),
               field<&State::events>("events", required))

ZL_JSON_RECORD(Snapshot, "Snapshot", field<&Snapshot::version>("version", required),
               field<&Snapshot::engine>("engine", required),
               field<&Snapshot::definition>("definition", required),
               field<&Snapshot::baseline>("baseline"),
               field<&Snapshot::modules>("modules", required),
               field<&Snapshot::state>("state", required),
               field<&Snapshot::external_pending>("external_pending", required))

bool json_read(json::Reader& r, Snapshot& out) { return json::read_record(r, out); }
void json_write(json::Writer& w, const Snapshot& snapshot) { json::write_record(w, snapshot); }

}  // namespace zl::kernel

// ---- tagged variants ------------------------------------------------------------

namespace zl::json {

bool Codec<protocol::HttpExchange>::read(Reader& r, protocol::HttpExchange& out) {
  std::string tag;
  if (!kernel::open_variant(r, tag, expecting())) return false;
  if (tag == "Ok") {
    protocol::HttpResponse response;
    if (!Codec<protocol::HttpResponse>::read(r, response)) return false;
    out = std::move(response);
  } else if (tag == "Err") {
    kernel::ErrorForm error;
    if (!read_record(r, error)) return false;
    const std::optional<ErrorCode> code = error_code_from_string(error.code);
    if (!code) return r.fail("unknown error code `" + error.code + "`");
    out = std::unexpected(SimError{*code, std::move(error.message), std::move(error.reason)});
  } else {
    return r.fail(unknown_variant_message(tag, {"Ok", "Err"}));
  }
  return kernel::close_variant(r);
}

void Codec<protocol::HttpExchange>::write(Writer& w, const protocol::HttpExchange& v) {
  w.begin_object();
  if (v) {
    w.key("Ok");
    Codec<protocol::HttpResponse>::write(w, *v);
  } else {
    w.key("Err");
    write_record(w, kernel::ErrorForm{std::string(v.error().code_text()), v.error().message,
                                      v.error().reason});
  }
  w.end_object();
}

// Tagged by a `kind` member that may come anywhere in the object, so the
// object is taken whole first and its members read from it.
bool Codec<protocol::ServiceEffectResult>::read(Reader& r, protocol::ServiceEffectResult& out) {
  if (r.peek() != '{') return r.invalid_type(expecting());
  Json object;
  if (!r.read_value(object)) return false;
  auto kind = object.find("kind");
  if (kind == object.end()) return r.fail("missing field `kind`");
  if (!kind->is_string()) return r.fail("invalid type: expected the variant name as a string");
  const std::string tag = kind->get<std::string>();
  object.erase("kind");
  if (tag == "http") {
    auto result = object.find("result");
    if (result == object.end()) return r.fail("missing field `result`");
    auto exchange = read_json<protocol::HttpExchange>(*result);
    if (!exchange) return r.fail(exchange.error().message);
    out = protocol::effect_result::Http{std::move(*exchange)};
  } else if (tag == "timer") {
    auto data = object.find("data");
    if (data == object.end()) return r.fail("missing field `data`");
    out = protocol::effect_result::Timer{std::move(*data)};
  } else {
    return r.fail(unknown_variant_message(tag, {"http", "timer"}));
  }
  return true;
}

void Codec<protocol::ServiceEffectResult>::write(Writer& w,
                                                 const protocol::ServiceEffectResult& v) {
  w.begin_object();
  if (const auto* http = std::get_if<protocol::effect_result::Http>(&v)) {
    w.key("kind");
    w.string("http");
    w.key("result");
    Codec<protocol::HttpExchange>::write(w, http->result);
  } else {
    const Json& data = std::get<protocol::effect_result::Timer>(v).data;
    if (w.sorted_keys()) {
      w.key("data");
      w.value(data);
    }
    w.key("kind");
    w.string("timer");
    if (!w.sorted_keys()) {
      w.key("data");
      w.value(data);
    }
  }
  w.end_object();
}

bool Codec<kernel::Task>::read(Reader& r, kernel::Task& out) {
  std::string tag;
  if (!kernel::open_variant(r, tag, expecting())) return false;
  if (tag == "Http") {
    kernel::task::Http http;
    if (!Codec<kernel::PendingHttp>::read(r, http.pending)) return false;
    out = std::move(http);
  } else if (tag == "Delivery") {
    kernel::task::Delivery delivery;
    if (!read_record(r, delivery)) return false;
    out = std::move(delivery);
  } else if (tag == "Callback") {
    kernel::task::Callback callback;
    if (!read_record(r, callback)) return false;
    out = std::move(callback);
  } else {
    return r.fail(unknown_variant_message(tag, {"Http", "Delivery", "Callback"}));
  }
  return kernel::close_variant(r);
}

bool Codec<kernel::Journal>::read(Reader& r, kernel::Journal& out) {
  std::vector<kernel::EventRecord> records;
  if (!Codec<std::vector<kernel::EventRecord>>::read(r, records)) return false;
  out = kernel::Journal();
  for (kernel::EventRecord& record : records) out.push_back(std::move(record));
  return true;
}

void Codec<kernel::Journal>::write(Writer& w, const kernel::Journal& v) {
  w.begin_array();
  for (const kernel::EventRecord& record : v) Codec<kernel::EventRecord>::write(w, record);
  w.end_array();
}

void Codec<kernel::Task>::write(Writer& w, const kernel::Task& v) {
  w.begin_object();
  std::visit(
      [&](const auto& t) {
        using T = std::decay_t<decltype(t)>;
        if constexpr (std::is_same_v<T, kernel::task::Http>) {
          w.key("Http");
          Codec<kernel::PendingHttp>::write(w, t.pending);
        } else if constexpr (std::is_same_v<T, kernel::task::Delivery>) {
          w.key("Delivery");
          write_record(w, t);
        } else {
          w.key("Callback");
          write_record(w, t);
        }
      },
      v);
  w.end_object();
}

}  // namespace zl::json
