#pragma once
// Revision texts: a base (empty or "HEAD" for the current branch, a ref name,
// or an identifier prefix of at least 4 bytes) with an optional "~N" or
// trailing "^" suffix that walks back along first parents.

#include <optional>
#include <string>
#include <string_view>

#include "computer/git/repository.hpp"

namespace zl::git {

// The commit identifier the text names, or no commit (before the first
// commit). Errors: "invalid revision", "unknown revision <text>",
// "ambiguous revision <base>", "<text> is before the first commit",
// "missing commit object".
GitResult<std::optional<std::string>> resolve_revision(const Repository& repository,
                                                       std::string_view revision);

// A copy of the resolved commit's files; empty for no commit.
GitResult<Tree> revision_tree(const Repository& repository, std::string_view revision);

}  // namespace zl::git
