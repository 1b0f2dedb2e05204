#include "computer/git/identity.hpp"

#include "common/codec.hpp"
#include "common/error.hpp"
#include "common/digest.hpp"
#include "computer/git/wire.hpp"
#include "computer/git/worktree.hpp"
#include "computer/shell/exec.hpp"

namespace zl::git {

std::string wire_commit_id(const WireCommit& wire) { return to_hex(sha256(wire.serialize())); }

GitResult<std::string> commit_id(const Commit& commit) {
  const WireCommit wire = ZL_TRY(to_wire_commit(commit));
  return wire_commit_id(wire);
}

GitResult<std::string> push_body(const Repository& repository) {
  std::map<std::string, WireCommit> objects;
  std::map<std::string, std::string> refs;
  for (const auto& [id, commit] : repository.commits) {
    objects.emplace_hint(objects.end(), id, ZL_TRY(to_wire_commit(commit)));
  }
  for (const auto& [name, id] : repository.refs) {
    if (name.find('/') == std::string::npos) refs.emplace("refs/heads/" + name, id);
  }
  // The service reads every object with its member names sorted, so the
  // commits are written that way here rather than in their identity order.
  json::Writer w;
  w.set_sorted_keys(true);
  w.begin_object();
  w.key("force");
  w.boolean(false);
  w.key("objects");
  json::Codec<std::map<std::string, WireCommit>>::write(w, objects);
  w.key("refs");
  json::Codec<std::map<std::string, std::string>>::write(w, refs);
  w.end_object();
  return w.take();
}

GitResult<Repository> fetch_remote(std::string_view url, shell::KernelHost& host) {
  const std::string api = ZL_TRY(remote_api_url(url));
  protocol::HttpRequest request;
  request.method = "GET";
  request.url = api;
  const protocol::HttpResponse response = ZL_TRY(host.request_text(request));
  if (response.status >= 400) {
    return std::unexpected("remote HTTP " + std::to_string(response.status));
  }
  auto record = json::read_text<Remote>(
      std::string_view(reinterpret_cast<const char*>(response.body.data()), response.body.size()));
  if (!record) return std::unexpected(record.error().display());

  Repository out;
  for (const auto& [id, wire] : record->objects) {
    if (wire_commit_id(wire) != id)
      return std::unexpected(std::string("remote object hash mismatch"));
    for (const auto& [path, text] : wire.files) {
      if (!is_safe_tree_path(path)) return std::unexpected(std::string("unsafe remote tree path"));
    }
    out.commits.emplace_hint(out.commits.end(), id, from_wire_commit(wire));
  }
  constexpr std::string_view k_heads = "refs/heads/";
  for (const auto& [name, id] : record->refs) {
    if (!out.commits.contains(id)) {
      return std::unexpected(std::string("remote ref has missing object"));
    }
    if (name.starts_with(k_heads)) out.refs.insert_or_assign(name.substr(k_heads.size()), id);
  }
  return out;
}

}  // namespace zl::git
