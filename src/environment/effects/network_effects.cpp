#include "environment/effects/network_effects.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <utility>

#include "applications/file_tabs.hpp"
#include "applications/window_delivery.hpp"
#include "common/utf8.hpp"
#include "environment/core/action_errors.hpp"
#include "environment/core/world.hpp"
#include "environment/desktop/applications.hpp"
#include "environment/desktop/browser_actions.hpp"
#include "environment/effects/file_effects.hpp"
#include "kernel/files.hpp"
#include "kernel/run.hpp"

namespace zl::environment::effects {
namespace {

constexpr size_t k_max_download_name = 96;

bool letter_or_digit(UChar32 c) {
  if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC)) return true;
  const int8_t type = u_charType(c);
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

// The characters of `text` that are letters, digits or one of `extra`, at
// most `limit` of them; ill-formed bytes are dropped like any other.
std::string keep_characters(std::string_view text, std::string_view extra, size_t limit) {
  std::string out;
  size_t kept = 0;
  int32_t i = 0;
  const auto length = static_cast<int32_t>(text.size());
  while (i < length && kept < limit) {
    const int32_t start = i;
    UChar32 c = 0;
    U8_NEXT(text.data(), i, length, c);
    if (c < 0) continue;
    const bool ascii_extra = c < 0x80 && extra.find(static_cast<char>(c)) != std::string_view::npos;
    if (!ascii_extra && !letter_or_digit(c)) continue;
    out.append(text.substr(static_cast<size_t>(start), static_cast<size_t>(i - start)));
    ++kept;
  }
  return out;
}

std::string_view trim_trailing_slashes(std::string_view path) {
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  return path;
}

}  // namespace

std::string download_file_name(std::string_view url) {
  std::string_view u = url.substr(0, std::min(url.find_first_of("?#"), url.size()));
  u = trim_trailing_slashes(u);
  const size_t slash = u.rfind('/');
  const std::string_view segment = slash == std::string_view::npos ? u : u.substr(slash + 1);
  std::string name = keep_characters(segment, "-._", k_max_download_name);
  if (!name.empty() && name.front() != '.') return name;

  std::string_view rest = url;
  while (rest.starts_with("http://")) rest.remove_prefix(7);
  while (rest.starts_with("https://")) rest.remove_prefix(8);
  const std::string_view host = rest.substr(0, std::min(rest.find('/'), rest.size()));
  name = keep_characters(host, "-.", std::string_view::npos);
  if (name.empty()) name = "download";
  return name + ".page";
}

Result<void> carry_out(EffectRun& run, applications::effect::ServiceRequest effect) {
  const ActorSession* session = ZL_TRY(find_session(run.world, run.session));
  if (!desktop::has_family(*session, "browser.v1"))
    return fail(ErrorCode::denied, "network application interaction is not permitted");
  protocol::HttpRequest request{
      effect.method, effect.url, {{"content-type", "application/json"}}, std::move(effect.body)};
  auto answer =
      kernel::request_and_wait(run.world.kernel, run.machine, run.actor, std::move(request));
  if (!answer) {
    const std::string message = environment::action_error(std::move(answer.error())).message;
    MachineSession* ms = ZL_TRY(run.machine_session());
    return window_answer(
        applications::deliver_request_failure(ms->desktop, effect.window, effect.request, message));
  }
  const std::string text = utf8_lossy(answer->body);
  MachineSession* ms = ZL_TRY(run.machine_session());
  return run.follow_up(applications::deliver_service_reply(ms->desktop, effect.window,
                                                           effect.request, answer->status, text));
}

Result<void> carry_out(EffectRun& run, applications::effect::DownloadUrl effect) {
  const ActorSession* session = ZL_TRY(find_session(run.world, run.session));
  if (!desktop::has_family(*session, "browser.v1"))
    return fail(ErrorCode::denied, "network access is not permitted");
  protocol::HttpResponse response = ZL_TRY(kernel::request_and_wait(
      run.world.kernel, run.machine, run.actor, protocol::HttpRequest{"GET", effect.url, {}, {}}));
  const std::string name = download_file_name(effect.url);

  MachineSession* ms = ZL_TRY(run.machine_session());
  const std::string folder =
      std::string(trim_trailing_slashes(applications::file_manager_dir(ms->desktop))) +
      "/Downloads";
  ZL_TRY(kernel::make_dir(run.world.kernel, run.machine, run.actor, folder));
  const std::string path = folder + "/" + name;
  ZL_TRY(kernel::write_file(run.world.kernel, run.machine, run.actor, path, response.body));
  ms = ZL_TRY(run.machine_session());
  ms->desktop.record_download(name, path, effect.url, response.body.size());
  return {};
}

Result<void> carry_out(EffectRun& run, applications::effect::OpenUrl effect) {
  const ActionEnvelope envelope{"browser.v1", "navigate", run.machine,
                                Json{{"url", std::move(effect.url)}}};
  ZL_TRY(desktop::browser_action(run, envelope));
  return {};
}

Result<void> carry_out(EffectRun& run, applications::effect::LaunchApp effect) {
  const ActionEnvelope envelope{
      "application.v1", "launch", run.machine,
      Json{{"kind", std::move(effect.kind)}, {"argument", std::move(effect.argument)}}};
  ZL_TRY(run_nested_action(run, envelope));
  return {};
}

}  // namespace zl::environment::effects
