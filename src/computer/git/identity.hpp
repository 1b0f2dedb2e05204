#pragma once
// Commit identifiers and the exchange of commits with a hosting service.

#include <map>
#include <string>
#include <string_view>

#include "common/codec_fwd.hpp"
#include "computer/git/repository.hpp"

namespace zl::shell {
class KernelHost;
}

namespace zl::git {

// A service's record of a repository: full ref names ("refs/heads/<branch>")
// and every commit in exchange form by identifier.
struct Remote {
  std::map<std::string, std::string> refs;
  std::map<std::string, WireCommit> objects;
  bool operator==(const Remote&) const = default;
};
ZL_JSON_DECLARE(Remote);

// 64 lower-case hexadecimal digits of the SHA-256 of the identity text.
std::string wire_commit_id(const WireCommit& wire);
// The same for a stored commit; fails with "remote Git supports UTF-8 files".
GitResult<std::string> commit_id(const Commit& commit);

// The body of a push: {"force":false,"objects":{...},"refs":{...}}, every
// object's members in ascending name order; only refs without "/" are sent,
// as "refs/heads/<name>". Fails with "remote Git supports UTF-8 files".
GitResult<std::string> push_body(const Repository& repository);

// Downloads a remote's record with one GET of its interface address, checks
// every object's identifier, its paths and the refs, and returns it as a
// repository (branch "main", the commits, the "refs/heads/" refs by bare name,
// everything else empty).
GitResult<Repository> fetch_remote(std::string_view url, shell::KernelHost& host);

}  // namespace zl::git
