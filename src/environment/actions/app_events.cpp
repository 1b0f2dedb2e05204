#include "environment/actions/app_events.hpp"

#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "common/codec.hpp"
#include "environment/actions/interpreter.hpp"
#include "environment/core/action_errors.hpp"
#include "environment/core/world.hpp"
#include "environment/desktop/app_instances.hpp"
#include "kernel/files.hpp"
#include "kernel/journal.hpp"
#include "kernel/run.hpp"
#include "protocol/serialization.hpp"

namespace zl::environment::actions {
namespace {

// The JSON form of an event: its own record for objects; arrays are read
// here so that a longer array is refused by its length.
struct EventForm {
  applications::AppEvent event;
};

struct EventFields {
  std::string kind;
  std::optional<std::string> target;
  Json data;
};
ZL_JSON_RECORD(EventFields, "AppEvent", field<&EventFields::kind>("kind", json::required),
               field<&EventFields::target>("target"), field<&EventFields::data>("data"))

bool json_read(json::Reader& r, EventForm& out) {
  EventFields fields;
  if (r.peek() != '[') {
    if (!json::read_record(r, fields)) return false;
    out.event = {std::move(fields.kind), std::move(fields.target), std::move(fields.data)};
    return true;
  }
  if (!r.enter()) return false;
  r.bump();
  bool first = true, has = false;
  size_t count = 0;
  for (; count < 3; ++count) {
    if (!r.seq_has_next(first, has)) return false;
    if (!has) break;
    bool read = false;
    if (count == 0) read = json::Codec<std::string>::read(r, fields.kind);
    if (count == 1) read = json::Codec<std::optional<std::string>>::read(r, fields.target);
    if (count == 2) read = json::Codec<Json>::read(r, fields.data);
    if (!read) return false;
  }
  if (count == 0) {
    if (!r.seq_end()) return false;
    r.leave();
    return r.fail("invalid length 0, expected struct AppEvent with 3 elements");
  }
  if (count == 3) {
    if (!r.seq_has_next(first, has)) return false;
    while (has) {
      if (!r.skip_value()) return false;
      ++count;
      if (!r.seq_has_next(first, has)) return false;
    }
  }
  if (!r.seq_end()) return false;
  r.leave();
  if (count > 3)
    return r.fail("invalid length " + std::to_string(count) + ", expected fewer elements in array");
  out.event = {std::move(fields.kind), std::move(fields.target), std::move(fields.data)};
  return true;
}
void json_write(json::Writer& w, const EventForm& v) {
  w.begin_object();
  w.key("data");
  json::Codec<Json>::write(w, v.event.data);
  w.key("kind");
  json::Codec<std::string>::write(w, v.event.kind);
  w.key("target");
  json::Codec<std::optional<std::string>>::write(w, v.event.target);
  w.end_object();
}
std::string_view json_expecting(const EventForm*) { return "struct AppEvent"; }

std::optional<std::string> active_instance(const ActionContext& ctx) {
  const MachineSession* ms = ctx.find_machine_session();
  if (ms == nullptr) return std::nullopt;
  return ms->active_app;
}

Json byte_array(const std::vector<uint8_t>& bytes) {
  Json out = Json::array();
  for (uint8_t b : bytes) out.push_back(b);
  return out;
}

// One delivered call: its coordinates and the effects waiting.
struct Delivery {
  const ActionContext& ctx;
  const std::string& instance;
  std::deque<applications::ModuleEffect> queue;

  Result<void> deliver(const applications::AppEvent& event) {
    const applications::AppContext context =
        desktop::application_context(ctx.world, ctx.actor, ctx.machine, instance);
    MachineSession* ms = ZL_TRY(ctx.machine_session());
    std::vector<applications::ModuleEffect> effects = ZL_TRY(applications::dispatch_app_event(
        ms->registered, ctx.world.registry.applications, instance, context, event));
    for (applications::ModuleEffect& effect : effects) queue.push_back(std::move(effect));
    return {};
  }

  // Carries the effect out; answers the data of its result event, or none
  // for effects the instance hears nothing of.
  Result<std::optional<Json>> carry_out(applications::ModuleEffect effect) {
    namespace me = applications::module_effect;
    if (auto* call = std::get_if<me::HttpCall>(&effect)) {
      const protocol::HttpResponse response = ZL_TRY(kernel::request_and_wait(
          ctx.world.kernel, ctx.machine, ctx.actor, std::move(call->request)));
      Json answer = Json::object();
      answer["status"] = response.status;
      answer["headers"] = response.headers;
      answer["body"] = byte_array(response.body);
      return Json{{"operation", "http"}, {"response", std::move(answer)}};
    }
    if (auto* read = std::get_if<me::ReadFile>(&effect)) {
      const std::vector<uint8_t> bytes =
          ZL_TRY(kernel::read_file(ctx.world.kernel, ctx.machine, read->path));
      return Json{{"operation", "read_file"}, {"path", read->path}, {"bytes", byte_array(bytes)}};
    }
    if (auto* write = std::get_if<me::WriteFile>(&effect)) {
      ZL_TRY(
          kernel::write_file(ctx.world.kernel, ctx.machine, ctx.actor, write->path, write->bytes));
      return Json{{"operation", "write_file"}, {"path", write->path}};
    }
    if (auto* launch = std::get_if<me::Launch>(&effect)) {
      const ActionEnvelope envelope{"application.v1", "launch", ctx.machine,
                                    Json{{"kind", launch->kind}}};
      ZL_TRY(run_action(ctx, envelope));
      return std::nullopt;
    }
    auto& append = std::get<me::JournalAppend>(effect);
    kernel::journal_append(ctx.world.kernel, append.kind, ctx.machine, ctx.actor,
                           std::move(append.data));
    return std::nullopt;
  }
};

}  // namespace

Result<applications::AppEvent> read_app_event(const Json& value) {
  auto form = json::read_json<EventForm>(value);
  if (!form) return std::unexpected(protocol::serialization_error(form.error()));
  return std::move(form->event);
}

Result<Json> apply_application_effects(const ActionContext& ctx, const Json& payload) {
  std::optional<std::string> instance;
  if (payload.is_object()) {
    if (const auto given = payload.find("instance"); given != payload.end() && given->is_string())
      instance = given->get<std::string>();
  }
  if (!instance) instance = active_instance(ctx);
  if (!instance) return fail(ErrorCode::invalid, "application instance required");

  const bool wrapped = payload.is_object() && payload.contains("event");
  const applications::AppEvent event = ZL_TRY(read_app_event(wrapped ? payload["event"] : payload));

  Delivery delivery{ctx, *instance, {}};
  ZL_TRY(delivery.deliver(event));
  uint64_t count = 0;
  while (!delivery.queue.empty()) {
    applications::ModuleEffect effect = std::move(delivery.queue.front());
    delivery.queue.pop_front();
    if (++count > k_module_effect_budget)
      return fail(ErrorCode::invalid, "application effect budget exceeded");
    const std::optional<Json> result = ZL_TRY(delivery.carry_out(std::move(effect)));
    if (result)
      ZL_TRY(delivery.deliver(applications::AppEvent{"effect_result", std::nullopt, *result}));
  }

  const applications::AppContext context =
      desktop::application_context(ctx.world, ctx.actor, ctx.machine, *instance);
  MachineSession* ms = ZL_TRY(ctx.machine_session());
  Json page = ZL_TRY(applications::instance_page(ms->registered, ctx.world.registry.applications,
                                                 *instance, context));
  ms->custom_page = page;
  return page;
}

}  // namespace zl::environment::actions
