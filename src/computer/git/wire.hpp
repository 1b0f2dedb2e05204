#pragma once
// Remote addresses and the exchange form of commits.

#include <string>
#include <string_view>

#include "computer/git/repository.hpp"

namespace zl::git {

// The base address of a repository's interface on a hosting service:
// scheme "://" host "/api/git/repos/" name. Fails with "remote requires HTTP
// URL", "unsupported remote scheme" or "remote requires repository path".
GitResult<std::string> remote_api_url(std::string_view url);

// The commit with its contents as text; fails with "remote Git supports UTF-8
// files" when a content is not valid UTF-8.
GitResult<WireCommit> to_wire_commit(const Commit& commit);

// The way back: each text's UTF-8 bytes.
Commit from_wire_commit(const WireCommit& wire);

}  // namespace zl::git
