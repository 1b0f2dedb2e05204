#include "computer/git/revisions.hpp"

#include <map>

#include "common/decimal.hpp"
#include "common/error.hpp"

namespace zl::git {

GitResult<std::optional<std::string>> resolve_revision(const Repository& repository,
                                                       std::string_view revision) {
  std::string_view base = revision;
  uint64_t count = 0;
  if (const size_t tilde = revision.find('~'); tilde != std::string_view::npos) {
    base = revision.substr(0, tilde);
    // The count after "~": an optional "+", then digits only, within 64 bits.
    const auto parsed = parse_decimal(revision.substr(tilde + 1));
    if (!parsed) return std::unexpected(std::string("invalid revision"));
    count = *parsed;
  } else {
    while (!base.empty() && base.back() == '^') {
      base.remove_suffix(1);
      ++count;
    }
  }

  std::optional<std::string> point;
  if (base.empty() || base == "HEAD") {
    if (const auto it = repository.refs.find(repository.branch); it != repository.refs.end()) {
      point = it->second;
    }
  } else if (const auto it = repository.refs.find(std::string(base)); it != repository.refs.end()) {
    point = it->second;
  } else {
    const std::string unknown = "unknown revision " + std::string(revision);
    if (base.size() < 4) return std::unexpected(unknown);
    for (auto at = repository.commits.lower_bound(std::string(base));
         at != repository.commits.end() && at->first.starts_with(base); ++at) {
      if (point) return std::unexpected("ambiguous revision " + std::string(base));
      point = at->first;
    }
    if (!point) return std::unexpected(unknown);
  }

  // A stored history may loop back on itself (a state file is not checked
  // for that), and a count may be near 2^64: once the walk revisits a commit
  // it skips whole turns of the loop instead of stepping through them.
  std::map<std::string, uint64_t> seen_at;
  for (uint64_t step = 0; step < count; ++step) {
    if (!point) return std::unexpected(std::string(revision) + " is before the first commit");
    const auto it = repository.commits.find(*point);
    if (it == repository.commits.end())
      return std::unexpected(std::string("missing commit object"));
    if (const auto [seen, fresh] = seen_at.try_emplace(*point, step); !fresh) {
      const uint64_t turn = step - seen->second;
      step += (count - step) / turn * turn;
      seen_at.clear();
      if (step == count) break;
    }
    if (it->second.parents.empty()) {
      point.reset();
    } else {
      point = it->second.parents.front();
    }
  }
  return point;
}

GitResult<Tree> revision_tree(const Repository& repository, std::string_view revision) {
  const std::optional<std::string> id = ZL_TRY(resolve_revision(repository, revision));
  if (!id) return Tree{};
  const auto it = repository.commits.find(*id);
  if (it == repository.commits.end()) return std::unexpected(std::string("missing commit object"));
  return it->second.files;
}

}  // namespace zl::git
