#include "environment/actions/kernel_actions.hpp"

#include <map>
#include <string>
#include <vector>

#include "common/codec.hpp"
#include "common/utf8.hpp"
#include "computer/computer.hpp"
#include "computer/path.hpp"
#include "computer/vfs_json.hpp"
#include "environment/actions/families.hpp"
#include "environment/core/action_errors.hpp"
#include "environment/core/world.hpp"
#include "environment/desktop/terminal_open.hpp"
#include "kernel/files.hpp"
#include "kernel/run.hpp"
#include "kernel/terminal.hpp"
#include "protocol/http.hpp"
#include "protocol/serialization.hpp"

namespace zl::environment::actions {

namespace {

// The request as an agent writes it: headers and body may be left out.
struct RequestPayload {
  std::string method;
  std::string url;
  std::map<std::string, std::string> headers;
  std::vector<uint8_t> body;
};
ZL_JSON_RECORD(RequestPayload, "HttpRequest", field<&RequestPayload::method>("method", required),
               field<&RequestPayload::url>("url", required),
               field<&RequestPayload::headers>("headers"), field<&RequestPayload::body>("body"))

}  // namespace

Result<Json> http_request(EnvironmentWorld& world, std::string_view actor,
                          const ActionEnvelope& envelope) {
  auto read = json::read_json<RequestPayload>(envelope.payload);
  if (!read) return std::unexpected(protocol::serialization_error(read.error()));
  protocol::HttpRequest request{std::move(read->method), std::move(read->url),
                                std::move(read->headers), std::move(read->body)};
  const protocol::HttpResponse response =
      ZL_TRY(kernel::request_and_wait(world.kernel, envelope.machine, actor, std::move(request)));
  return json::to_json(response);
}

Result<Json> filesystem_write(EnvironmentWorld& world, std::string_view actor,
                              const ActionEnvelope& envelope) {
  const std::string path = ZL_TRY(environment::string_argument(envelope.payload, "path"));
  const std::string content = ZL_TRY(environment::string_argument(envelope.payload, "content"));
  ZL_TRY(kernel::write_file(world.kernel, envelope.machine, actor, path,
                            std::vector<uint8_t>(content.begin(), content.end())));
  return Json();
}

Result<Json> filesystem_read(EnvironmentWorld& world, const ActionEnvelope& envelope) {
  const std::string path = ZL_TRY(environment::string_argument(envelope.payload, "path"));
  const std::vector<uint8_t> bytes =
      ZL_TRY(kernel::read_file(world.kernel, envelope.machine, path));
  Json out = Json::object();
  out["content"] = utf8_lossy(bytes);
  out["bytes"] = bytes;
  return out;
}

Result<Json> filesystem_list(EnvironmentWorld& world, const ActionEnvelope& envelope) {
  const computer::Computer* computer =
      ZL_TRY(kernel::find_computer(world.kernel, envelope.machine));
  const std::string path = ZL_TRY(environment::string_argument(envelope.payload, "path"));
  const std::string absolute = computer::normalize_path(computer->cwd, path);
  if (auto access = computer->vfs.check_access(absolute, computer->user, true, false, true);
      !access)
    return std::unexpected(environment::directory_access_denied(access.error()));
  auto names = computer->vfs.read_dir(absolute);
  if (!names) return std::unexpected(environment::directory_not_found(names.error()));
  return Json(std::move(*names));
}

Result<Json> filesystem_stat(EnvironmentWorld& world, const ActionEnvelope& envelope) {
  const computer::Computer* computer =
      ZL_TRY(kernel::find_computer(world.kernel, envelope.machine));
  const std::string path = ZL_TRY(environment::string_argument(envelope.payload, "path"));
  const std::string absolute = computer::normalize_path(computer->cwd, path);
  auto meta = computer->vfs.metadata(absolute, true);
  if (!meta) return std::unexpected(environment::path_not_found(meta.error()));
  return json::to_json(*meta);
}

Result<Json> terminal_execute(const ActionContext& ctx, const ActionEnvelope& envelope) {
  const std::string command = ZL_TRY(environment::string_argument(envelope.payload, "command"));
  zl::shell::ExecResult result =
      ZL_TRY(kernel::run_terminal(ctx.world.kernel, ctx.machine, ctx.actor, command));
  ZL_TRY(desktop::launch_application(ctx, result));
  Json value = kernel::exec_result_to_value(result);
  MachineSession* machine = ZL_TRY(ctx.machine_session());
  machine->terminal = value;
  return value;
}

}  // namespace zl::environment::actions
