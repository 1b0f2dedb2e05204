// curl and its two other names: one request through the kernel, the answer
// printed or written to a file.

#include <string>

#include "common/ascii.hpp"
#include "common/utf8.hpp"
#include "computer/path.hpp"
#include "computer/shell/dispatch.hpp"
#include "computer/shell/helpers.hpp"
#include "computer/shell/support.hpp"
#include "computer/white_space.hpp"

namespace zl::shell {

namespace {

// The first character of a text (U+FFFD for a byte that starts none).
char32_t first_char(std::string_view text) {
  const auto b = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = b(0);
  if (lead < 0x80) return lead;
  const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || text.size() < length || !is_utf8(text.substr(0, length))) return U'\uFFFD';
  char32_t c = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) c = (c << 6) | (b(i) & 0x3F);
  return c;
}

CommandOutcome http_command(const CommandCall& call) {
  protocol::HttpRequest request;
  request.method = "GET";
  std::optional<std::string_view> url;
  std::optional<std::string_view> output;
  const auto ops = call.operands;
  for (size_t i = 0; i < ops.size(); ++i) {
    const std::string& op = ops[i];
    // An option that takes a value takes the next operand, whatever it is.
    const auto value = [&]() -> const std::string* {
      return i + 1 < ops.size() ? &ops[++i] : nullptr;
    };
    if (op == "-X" || op == "--request") {
      const std::string* method = value();
      if (method == nullptr) return CommandOutcome::finished(failure_result("missing method"));
      request.method = *method;
    } else if (op == "-d" || op == "--data" || op == "--data-raw") {
      const std::string* data = value();
      if (data == nullptr) return CommandOutcome::finished(failure_result("missing data"));
      request.body.assign(data->begin(), data->end());
      if (request.method == "GET") request.method = "POST";
    } else if (op == "-H" || op == "--header") {
      const std::string* header = value();
      if (header == nullptr) return CommandOutcome::finished(failure_result("missing header"));
      const size_t colon = header->find(':');
      if (colon == std::string::npos) {
        return CommandOutcome::finished(failure_result("invalid header"));
      }
      const std::string_view text = *header;
      request.headers.insert_or_assign(
          ascii_lower(computer::trim_white_space(text.substr(0, colon))),
          std::string(computer::trim_white_space(text.substr(colon + 1))));
    } else if (op == "-o" || op == "--output") {
      const std::string* path = value();
      if (path == nullptr) return CommandOutcome::finished(failure_result("missing output path"));
      output = *path;
    } else if (op == "-f" || op == "--fail" || op == "-s" || op == "--silent" || op == "-S" ||
               op == "--show-error") {
      // Accepted; the fail form is looked for among all operands below.
    } else if (op == "-" || !op.starts_with('-')) {
      url = op;
    } else if (op.starts_with("--")) {
      return CommandOutcome::finished(unrecognized_option_error(call.lname, strip_dashes(op)));
    } else {
      return CommandOutcome::finished(
          invalid_option_error(call.lname, first_char(std::string_view(op).substr(1))));
    }
  }
  if (!url) return CommandOutcome::finished(failure_result("missing URL"));
  request.url = std::string(*url);

  auto response = call.host.request_text(request);
  if (!response) return CommandOutcome::finished(failure_result(std::move(response.error())));

  if (has_fail_option(ops) && response->status >= 400) {
    return CommandOutcome::finished(failure_result("HTTP " + std::to_string(response->status)));
  }
  if (output) {
    // Written as the machine's user: the file system's permission checks apply.
    computer::Computer& machine = call.machine;
    const std::string path = computer::normalize_path(machine.cwd, *output);
    if (auto written =
            machine.vfs.write_file(path, std::move(response->body), machine.user, call.now);
        !written) {
      return CommandOutcome::finished(vfs_error_result(written.error()));
    }
    return CommandOutcome::output({});
  }
  return CommandOutcome::output(utf8_lossy(std::span<const uint8_t>(response->body)));
}

constexpr CommandEntry k_rows[] = {
    {"curl", http_command},
    {"invoke-webrequest", http_command},
    {"wget", http_command},
};

}  // namespace

std::span<const CommandEntry> http_commands() { return k_rows; }

}  // namespace zl::shell
