#pragma once
// ".gitignore" rules applied to a working-tree snapshot.

#include "computer/git/repository.hpp"

namespace zl::git {

// The snapshot without the untracked paths that its ignore files ignore;
// paths in the index or the HEAD tree always stay. Cannot fail.
Tree ignore_filter(Tree snapshot, const Tree& index, const Tree& head_tree);

}  // namespace zl::git
