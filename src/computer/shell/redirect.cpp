// Redirection operators and the routing of a finished command's two output
// texts to streams or files. Commands never write redirection files
// themselves: they answer text, and the files are written here afterwards.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/utf8.hpp"
#include "computer/path.hpp"
#include "computer/shell/execute.hpp"

namespace zl::shell {

namespace {

struct PendingFileWrite {
  const std::string* path = nullptr;
  bool append = false;
  std::string bytes;
};

computer::VfsResult<void> write_one(computer::Computer& machine, const PendingFileWrite& w,
                                    uint64_t now) {
  computer::Bytes bytes(w.bytes.begin(), w.bytes.end());
  if (w.append && machine.vfs.resolve(*w.path, true)) {
    if (auto ok = machine.vfs.check_access(*w.path, machine.user, false, true, false); !ok) {
      return ok;
    }
    return machine.vfs.append_file(*w.path, bytes, machine.user, now);
  }
  // Appending to a missing file, or replacing: the write creates it.
  return machine.vfs.write_file(*w.path, std::move(bytes), machine.user, now);
}

bool is_default(const RedirectTargets& targets) {
  const auto* out = std::get_if<RedirectTarget::Stream>(&targets.stdout.value);
  const auto* err = std::get_if<RedirectTarget::Stream>(&targets.stderr.value);
  return out && err && *out == RedirectTarget::Stream::Stdout &&
         *err == RedirectTarget::Stream::Stderr;
}

}  // namespace

bool is_duplication(std::string_view op) {
  return op.size() >= 2 && (op.ends_with("&1") || op.ends_with("&2"));
}

void apply_duplication(RedirectTargets& targets, std::string_view op) {
  RedirectTarget& destination =
      op.size() > 2 && op.front() == '2' ? targets.stderr : targets.stdout;
  const RedirectTarget& source = op.ends_with("&2") ? targets.stderr : targets.stdout;
  if (&destination != &source) destination = source;
}

void apply_output_redirection(RedirectTargets& targets, std::string_view op, std::string path) {
  const bool append = op.size() >= 2 && op.ends_with(">>");
  RedirectTarget target{RedirectTarget::File{std::move(path), append}};
  if (op.starts_with('2')) {
    targets.stderr = std::move(target);
  } else if (op.starts_with('&')) {
    targets.stdout = target;
    targets.stderr = std::move(target);
  } else {
    targets.stdout = std::move(target);
  }
}

std::expected<std::string, computer::VfsError> read_input_file(const computer::Computer& machine,
                                                               std::string_view target) {
  const std::string path = computer::normalize_path(machine.cwd, target);
  if (auto ok = machine.vfs.check_access(path, machine.user, true, false, false); !ok) {
    return std::unexpected(std::move(ok.error()));
  }
  auto bytes = machine.vfs.read_file(path);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  return utf8_lossy(std::span<const uint8_t>(bytes->data(), bytes->size()));
}

void write_redirected_output(computer::Computer& machine, ExecResult& result,
                             const RedirectTargets& targets, uint64_t now) {
  if (is_default(targets)) return;  // both texts would land where they are
  std::string texts[2] = {std::move(result.stdout), std::move(result.stderr)};
  result.stdout.clear();
  result.stderr.clear();
  // At most one pending write per stream.
  PendingFileWrite pending[2];
  size_t pending_count = 0;
  const RedirectTarget* order[2] = {&targets.stdout, &targets.stderr};
  for (size_t i = 0; i < 2; ++i) {
    std::string& text = texts[i];
    if (const auto* stream = std::get_if<RedirectTarget::Stream>(&order[i]->value)) {
      (*stream == RedirectTarget::Stream::Stdout ? result.stdout : result.stderr) += text;
      continue;
    }
    const auto& file = std::get<RedirectTarget::File>(order[i]->value);
    if (file.path == "/dev/null") continue;
    PendingFileWrite* same = nullptr;
    for (size_t p = 0; p < pending_count; ++p) {
      if (*pending[p].path == file.path && pending[p].append == file.append) same = &pending[p];
    }
    if (same) {
      same->bytes += text;
    } else {
      pending[pending_count++] = PendingFileWrite{&file.path, file.append, std::move(text)};
    }
  }
  for (size_t p = 0; p < pending_count; ++p) {
    if (auto ok = write_one(machine, pending[p], now); !ok) {
      result.stderr += ok.error().display();
      result.stderr += '\n';
      result.exit_code = 1;
    }
  }
}

}  // namespace zl::shell
