#include "environment/kernel_actions.hpp"

#include <map>
#include <string>
#include <vector>

#include "common/codec.hpp"
#include "computer/computer.hpp"
#include "computer/path.hpp"
#include "computer/vfs_json.hpp"
#include "environment/action_errors.hpp"
#include "environment/action_families.hpp"
#include "environment/environment.hpp"
#include "kernel/files.hpp"
#include "kernel/run.hpp"
#include "kernel/terminal.hpp"
#include "protocol/http.hpp"
#include "protocol/serialization.hpp"

namespace zl::environment {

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

// Well-formed UTF-8 stays; each maximal ill-formed subpart becomes U+FFFD.
std::string utf8_lossy(const std::vector<uint8_t>& bytes) {
  std::string out;
  out.reserve(bytes.size());
  size_t i = 0;
  while (i < bytes.size()) {
    const uint8_t b = bytes[i];
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
      ++i;
      continue;
    }
    size_t need = 0;
    uint8_t lo = 0x80, hi = 0xBF;  // the allowed range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
      need = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      need = 2;
      if (b == 0xE0) lo = 0xA0;
      if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      need = 3;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;
    }
    size_t got = 0;
    while (got < need && i + 1 + got < bytes.size()) {
      const uint8_t c = bytes[i + 1 + got];
      if (c < lo || c > hi) break;
      lo = 0x80;
      hi = 0xBF;
      ++got;
    }
    if (need > 0 && got == need) {
      out.append(reinterpret_cast<const char*>(&bytes[i]), need + 1);
    } else {
      out.append("\xEF\xBF\xBD");
    }
    i += 1 + got;
  }
  return out;
}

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
  const std::string path = ZL_TRY(desktop_extensions::string_argument(envelope.payload, "path"));
  const std::string content =
      ZL_TRY(desktop_extensions::string_argument(envelope.payload, "content"));
  ZL_TRY(kernel::write_file(world.kernel, envelope.machine, actor, path,
                            std::vector<uint8_t>(content.begin(), content.end())));
  return Json();
}

Result<Json> filesystem_read(EnvironmentWorld& world, const ActionEnvelope& envelope) {
  const std::string path = ZL_TRY(desktop_extensions::string_argument(envelope.payload, "path"));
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
  const std::string path = ZL_TRY(desktop_extensions::string_argument(envelope.payload, "path"));
  const std::string absolute = computer::normalize_path(computer->cwd, path);
  if (auto access = computer->vfs.check_access(absolute, computer->user, true, false, true);
      !access)
    return std::unexpected(desktop_extensions::directory_access_denied(access.error()));
  auto names = computer->vfs.read_dir(absolute);
  if (!names) return std::unexpected(desktop_extensions::directory_not_found(names.error()));
  return Json(std::move(*names));
}

Result<Json> filesystem_stat(EnvironmentWorld& world, const ActionEnvelope& envelope) {
  const computer::Computer* computer =
      ZL_TRY(kernel::find_computer(world.kernel, envelope.machine));
  const std::string path = ZL_TRY(desktop_extensions::string_argument(envelope.payload, "path"));
  const std::string absolute = computer::normalize_path(computer->cwd, path);
  auto meta = computer->vfs.metadata(absolute, true);
  if (!meta) return std::unexpected(desktop_extensions::path_not_found(meta.error()));
  return json::to_json(*meta);
}

Result<Json> terminal_execute(EnvironmentWorld& world, std::string_view session,
                              std::string_view actor, const ActionEnvelope& envelope) {
  const std::string command =
      ZL_TRY(desktop_extensions::string_argument(envelope.payload, "command"));
  shell::ExecResult result =
      ZL_TRY(kernel::run_terminal(world.kernel, envelope.machine, actor, command));
  ZL_TRY(desktop_extensions::launch_application(world, session, envelope.machine, actor, result));
  Json value = kernel::exec_result_to_value(result);
  MachineSession* machine =
      ZL_TRY(desktop_extensions::require_machine(world, session, envelope.machine));
  machine->terminal = value;
  return value;
}

}  // namespace zl::environment
