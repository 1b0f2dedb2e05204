#include "computer/git/repository.hpp"

#include "common/codec.hpp"
#include "computer/computer.hpp"

namespace zl::git {

std::string state_dir(std::string_view root) { return std::string(root) + "/.git"; }
std::string state_file(std::string_view root) { return std::string(root) + "/.git/state.json"; }

GitResult<std::string> find_repository(const computer::Computer& machine, std::string_view start) {
  std::string dir(start);
  for (;;) {
    const std::string file = state_file(dir);
    if (machine.vfs.check_access(file, machine.user, true, false, false) &&
        machine.vfs.read_file(file)) {
      return dir;
    }
    if (dir == "/") return std::unexpected(std::string("not a git repository"));
    const size_t slash = dir.rfind('/');
    dir = (slash == std::string::npos || slash == 0) ? std::string("/") : dir.substr(0, slash);
  }
}

GitResult<Repository> load_repository(std::string_view bytes) {
  auto read = json::read_text<Repository>(bytes);
  if (!read) return std::unexpected(read.error().display());
  return std::move(*read);
}

GitResult<Repository> load_repository(std::span<const uint8_t> bytes) {
  return load_repository(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string write_repository(const Repository& repository) { return json::write_text(repository); }

GitResult<void> save_repository(computer::Computer& machine, std::string_view root,
                                const Repository& repository, uint64_t time) {
  if (auto made = machine.vfs.create_dir_all(state_dir(root), machine.user, time); !made) {
    return std::unexpected(made.error().display());
  }
  const std::string text = write_repository(repository);
  auto written = machine.vfs.write_file(state_file(root), computer::Bytes(text.begin(), text.end()),
                                        machine.user, time);
  if (!written) return std::unexpected(written.error().display());
  return {};
}

}  // namespace zl::git
