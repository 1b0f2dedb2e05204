#include "computer/git/wire.hpp"

#include "common/utf8.hpp"

namespace zl::git {

GitResult<std::string> remote_api_url(std::string_view url) {
  const size_t sep = url.find("://");
  if (sep == std::string_view::npos)
    return std::unexpected(std::string("remote requires HTTP URL"));
  const std::string_view scheme = url.substr(0, sep);
  if (scheme != "http" && scheme != "https") {
    return std::unexpected(std::string("unsupported remote scheme"));
  }
  const std::string_view rest = url.substr(sep + 3);
  const size_t slash = rest.find('/');
  if (slash == std::string_view::npos) {
    return std::unexpected(std::string("remote requires repository path"));
  }
  const std::string_view host = rest.substr(0, slash);
  std::string_view path = rest.substr(slash + 1);
  // Slashes first, then ".git": "x/.git" keeps the slash before ".git".
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  while (path.ends_with(".git")) path.remove_suffix(4);
  if (path.starts_with("api/git/repos/")) {
    path.remove_prefix(14);
  } else if (path.starts_with("repos/")) {
    path.remove_prefix(6);
  }
  std::string out;
  out.reserve(url.size() + 16);
  out.append(scheme).append("://").append(host).append("/api/git/repos/").append(path);
  return out;
}

GitResult<WireCommit> to_wire_commit(const Commit& commit) {
  WireCommit wire;
  wire.parents = commit.parents;
  wire.message = commit.message;
  wire.author = commit.author;
  wire.tick = commit.tick;
  for (const auto& [path, content] : commit.files) {
    if (!is_utf8(std::span<const uint8_t>(content))) {
      return std::unexpected(std::string("remote Git supports UTF-8 files"));
    }
    wire.files.emplace_hint(wire.files.end(), path, std::string(content.begin(), content.end()));
  }
  return wire;
}

Commit from_wire_commit(const WireCommit& wire) {
  Commit commit;
  commit.parents = wire.parents;
  commit.message = wire.message;
  commit.author = wire.author;
  commit.tick = wire.tick;
  for (const auto& [path, text] : wire.files) {
    commit.files.emplace_hint(commit.files.end(), path,
                              std::vector<uint8_t>(text.begin(), text.end()));
  }
  return commit;
}

}  // namespace zl::git
